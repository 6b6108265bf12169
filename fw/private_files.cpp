#include "fw/private_files.h"

#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/text.h"

namespace fw {

namespace {

constexpr std::uint32_t kFolderAttempts = 100;
constexpr std::size_t kCopyPiece = 64 * 1024;

std::string TempFolder() {
  std::string temp = CutToBuffer(os::sys().TempPath(), kPathBuffer);
  AddTrailingBackslash(temp);
  return temp;
}

// "_SETUP." and a number: the launcher's own folders, not _SETUP.LOG or another program's.
bool IsPrivateFolderName(const std::string& name) {
  const std::string prefix = kPrivateFolderPrefix;
  if (name.size() <= prefix.size() || !EqualsNoCase(name.substr(0, prefix.size()), prefix))
    return false;
  return name.find_first_not_of("0123456789", prefix.size()) == std::string::npos;
}

}  // namespace

std::string MakePrivateTempFolder() {
  os::System& sys = os::sys();
  const std::string temp = TempFolder();
  const std::uint32_t seed = sys.TickCount();
  for (std::uint32_t attempt = 0; attempt < kFolderAttempts; ++attempt) {
    std::string folder = temp + kPrivateFolderPrefix + ToDecimal(seed + attempt);
    if (sys.CreatePrivateDirectory(folder)) return folder + "\\";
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
  const std::string temp = TempFolder();
  std::vector<std::string> names;
  if (!sys.ListFolder(temp + kPrivateFolderPrefix + "*", &names)) return;
  const std::string user = sys.CurrentUser().sid;
  for (const std::string& name : names) {
    const std::string folder = temp + name;
    if (!IsPrivateFolderName(name) || !IsDirectory(folder)) continue;
    // Only folders of this user's or SYSTEM's runs (Administrators own what an elevated
    // administrator makes): another user's are theirs to remove.
    const os::FileOwner owner = sys.OwnerOf(folder);
    if (owner.kind != os::FileOwner::Kind::kKnown ||
        (owner.sid != user && owner.sid != os::kSystemSid && owner.sid != os::kAdministratorsSid))
      continue;
    for (const std::string& file : fileNames) {
      if (FileExists(folder + "\\" + file)) sys.DeleteFile(folder + "\\" + file);
    }
    sys.RemoveDirectory(folder);
  }
}

}  // namespace fw
