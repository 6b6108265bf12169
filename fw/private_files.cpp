#include "fw/private_files.h"

#include <algorithm>

#include "fw/buffers.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "fw/registry.h"
#include "fw/text.h"

namespace fw {

namespace {

constexpr std::uint32_t kFolderAttempts = 100;
constexpr std::size_t kCopyPiece = 64 * 1024;
constexpr std::size_t kNameRandomBytes = 8;
constexpr std::uint32_t kRecordNameBuffer = 1024;
constexpr std::uint32_t kRecordDataBuffer = 16;

std::string TempFolder() {
  std::string temp = CutToBuffer(os::sys().TempPath(), kPathBuffer);
  AddTrailingBackslash(temp);
  return temp;
}

// The folders private folders are made in: TEMP, and where TEMP keeps no owners (FAT,
// exFAT, some network storage: a folder there gets no access list at all) the system's
// TEMP, which the elevated account shares and which lies on the system's own volume.
std::vector<std::string> PrivateRoots() {
  std::string system = CutToBuffer(os::sys().WindowsDirectory(), kPathBuffer);
  AddTrailingBackslash(system);
  return {TempFolder(), system + "Temp\\"};
}

// Whether the volume of a folder just made keeps owners (and so its access list).
bool KeepsOwners(const std::string& folder) {
  os::System& sys = os::sys();
  os::Handle held = sys.OpenItself(folder, false);
  os::HeldFacts facts;
  const bool read = held != 0 && sys.FactsOf(held, &facts);
  if (held != 0) sys.CloseHandle(held);
  return read && facts.owner.kind != os::FileOwner::Kind::kNotKept;
}

// "_SETUP." and hexadecimal digits: the launcher's own folders, not _SETUP.LOG or another
// program's.
bool IsPrivateFolderName(const std::string& name) {
  const std::string prefix = kPrivateFolderPrefix;
  if (name.size() <= prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix))
    return false;
  return name.find_first_not_of("0123456789ABCDEFabcdef", prefix.size()) == std::string::npos;
}

// A name no one can foretell, so that no one can plant a link or folder in its place
// first: random bytes from the system. Windows 2000 has no random source the launcher can
// reach; there the tick count and the attempt make it, which only CREATE_NEW's refusal of
// a taken name protects.
std::string NewName(const std::string& prefix, std::uint32_t attempt) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string bytes;
  if (!os::sys().RandomBytes(kNameRandomBytes, &bytes)) {
    const std::uint32_t seed = os::sys().TickCount() + attempt;
    bytes.clear();
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<char>(seed >> shift));
  }
  std::string name = prefix;
  for (unsigned char byte : bytes) {
    name += kHex[byte >> 4];
    name += kHex[byte & 0xF];
  }
  return name;
}

// The launcher's record of the private folders it made, in the running user's registry:
// the start of a later run removes only what is named there, so no folder of another
// program and no folder someone else made is ever taken for a killed run's.
void RecordFolder(const std::string& folder) {
  os::System& sys = os::sys();
  os::RegKey key = 0;
  if (sys.RegCreateKey(os::kHkeyCurrentUser, kPrivateFolderRecordKey, os::kKeyWrite, &key) != 0)
    return;  // unrecorded, a killed run's folder stays
  sys.RegSetValue(key, folder, os::kRegSz, std::string(1, '\0'));
  sys.RegCloseKey(key);
}

std::vector<std::string> RecordedFolders(os::RegKey key) {
  std::vector<std::string> folders;
  std::string name, data;
  std::uint32_t type = 0;
  for (std::uint32_t index = 0; os::sys().RegEnumValue(key, index, kRecordNameBuffer,
                                                       kRecordDataBuffer, &name, &type, &data) == 0;
       ++index)
    folders.push_back(name);
  return folders;
}

// Whether a folder's owner is this user, SYSTEM or Administrators (who own what an
// elevated administrator makes): another user's are theirs to remove.
bool OwnedByThisRun(const HeldFile& folder) {
  const OwnerCheck& owner = folder.owner();
  const std::string& sid = owner.owner;
  return owner.verdict == OwnerVerdict::kTrusted &&
         (sid == os::sys().CurrentUser().sid || sid == os::kSystemSid ||
          sid == os::kAdministratorsSid);
}

// Removes the named files of a recorded folder, then the folder once empty, each through
// a handle opened on the file itself: a junction or link is never followed, a file with
// other names is left, and the folder, held open while its files go, cannot be swapped for
// another. True when the folder is gone.
bool RemoveRecordedFolder(const std::string& folder, const std::vector<std::string>& fileNames) {
  HeldFile held(folder, true);
  if (!held.Passes() || !OwnedByThisRun(held) ||
      !(os::sys().FileAttributes(folder) & os::kFileAttributeDirectory))
    return false;
  for (const std::string& name : fileNames) {
    HeldFile file(folder + "\\" + name, true);
    if (file.Passes()) file.DeleteOnClose();
  }
  const bool removed = held.DeleteOnClose();
  held.Close();
  return removed && os::sys().FileAttributes(folder) == os::kInvalidFileAttributes;
}

}  // namespace

std::string MakePrivateTempFolder() {
  os::System& sys = os::sys();
  for (const std::string& root : PrivateRoots()) {
    // No secret goes where a junction among the folders leads it; they are held while the
    // folder is made, so none is swapped for one meanwhile.
    const FoldersOnTheWay folders(root + kPrivateFolderPrefix);
    if (!folders.link().empty()) continue;
    for (std::uint32_t attempt = 0; attempt < kFolderAttempts; ++attempt) {
      std::string folder = root + NewName(kPrivateFolderPrefix, attempt);
      if (!sys.CreatePrivateDirectory(folder)) continue;
      if (!KeepsOwners(folder)) {  // no secret where no access list keeps others out
        sys.RemoveDirectory(folder);
        break;
      }
      RecordFolder(folder);
      return folder + "\\";
    }
  }
  return std::string();
}

std::string MakePrivateTempFile(const std::string& prefix, const std::string& suffix) {
  os::System& sys = os::sys();
  const std::string temp = TempFolder();
  // Held while the file is made, as for a private folder.
  const FoldersOnTheWay folders(temp + prefix);
  if (!folders.link().empty()) return std::string();
  for (std::uint32_t attempt = 0; attempt < kFolderAttempts; ++attempt) {
    const std::string path = temp + NewName(prefix, attempt) + suffix;
    if (path.size() >= kPathBuffer) return std::string();
    if (os::Handle file = sys.CreatePrivateFile(path)) {
      sys.CloseHandle(file);
      return path;
    }
  }
  return std::string();
}

bool WriteAll(os::Handle file, std::initializer_list<std::string> pieces) {
  for (const std::string& piece : pieces)
    if (!os::sys().WriteFile(file, piece)) return false;
  return true;
}

bool CopyToPrivateFile(const std::string& source, const std::string& target) {
  os::System& sys = os::sys();
  os::Handle in = sys.OpenFile(source, os::kGenericRead, os::kFileShareRead, os::kOpenExisting);
  if (in == 0) return false;
  os::Handle out = sys.CreatePrivateFile(target);
  bool whole = out != 0;
  std::string piece;
  while (whole) {
    if (!sys.ReadFile(in, kCopyPiece, &piece)) whole = false;
    if (!whole || piece.empty()) break;
    whole = sys.WriteFile(out, piece);
  }
  sys.CloseHandle(in);
  if (out == 0) return false;
  sys.CloseHandle(out);
  if (!whole) sys.DeleteFile(target);
  return whole;
}

void RemoveLeftoverPrivateFolders(const std::vector<std::string>& fileNames) {
  os::System& sys = os::sys();
  RegistryKey record(os::kHkeyCurrentUser, kPrivateFolderRecordKey,
                     os::kKeyRead | os::kKeySetValue);
  if (!record) return;
  const std::vector<std::string> roots = PrivateRoots();
  for (const std::string& folder : RecordedFolders(record.get())) {
    // Only a folder of the launcher's name in one of its roots; a record that names
    // anything else is not the launcher's and goes.
    bool ours = false;
    for (const std::string& root : roots)
      ours = ours ||
             (folder.size() > root.size() && EqualsNoCase(folder.substr(0, root.size()), root) &&
              IsPrivateFolderName(folder.substr(root.size())));
    bool gone = !ours;
    if (ours && sys.FileAttributes(folder) == os::kInvalidFileAttributes) {
      const std::uint32_t error = sys.LastError();
      gone = error == os::kErrorFileNotFound || error == os::kErrorPathNotFound;
    } else if (ours) {
      gone = RemoveRecordedFolder(folder, fileNames);
    }
    if (gone) sys.RegDeleteValue(record.get(), folder);
  }
}

}  // namespace fw
