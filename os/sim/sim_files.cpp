// Files and folders of the simulated machine: attributes, copies, deletes, the current
// folder, file handles (CreateFile's dispositions, sharing, reads, writes, seeks) and
// version resources.
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

// A caller may ask for GENERIC_ALL or for the specific data rights instead of GENERIC_READ and
// GENERIC_WRITE; ReadWriteOf maps each of them onto those two bits.
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kFileReadData = 0x1, kFileWriteData = 0x2, kFileAppendData = 0x4;
// Only these bits survive SetFileAttributes. The directory and reparse-point bits are dropped from
// what the caller passes, and the directory bit is put back only on folders.
constexpr std::uint32_t kSettableAttributes =
    kFileAttributeReadOnly | kFileAttributeHidden | kFileAttributeSystem | kFileAttributeArchive |
    kFileAttributeNormal | 0x100 /* temporary */ | 0x1000 /* offline */ | 0x2000 /* not indexed */;

// Collapses an access mask to kGenericRead and kGenericWrite, so that the sharing checks and
// FileOpenedFor only compare two bits. For example, FILE_APPEND_DATA (0x4) alone yields
// kGenericWrite, and an access of 0 yields 0, so such a handle can neither read nor write.
std::uint32_t ReadWriteOf(std::uint32_t access) {
  std::uint32_t rw = 0;
  if (access & (kGenericRead | kGenericAll | kFileReadData)) rw |= kGenericRead;
  if (access & (kGenericWrite | kGenericAll | kFileWriteData | kFileAppendData))
    rw |= kGenericWrite;
  return rw;
}

// Whether a new open (access, share) can live with the node's open handles.
bool SharingAllows(SimState& s, const std::shared_ptr<FileNode>& node, std::uint32_t access,
                   std::uint32_t share, bool deleting = false) {
  // The check runs both ways against every open handle on the same node, which may have been
  // opened under another name through a hard link. The new access must be allowed by each old
  // share, and each old access by the new share. Example: a handle opened for reading with
  // FILE_SHARE_READ only makes a new write open fail at the write check.
  for (const auto& entry : s.handles) {
    const HandleRec& h = entry.second;
    if (h.kind != Kind::kFile || h.file->node != node) continue;
    const OpenFileRec& open = *h.file;
    if ((access & kGenericRead) && !(open.share & kFileShareRead)) return false;
    if ((access & kGenericWrite) && !(open.share & kFileShareWrite)) return false;
    // DeleteFile passes access 0 with every share bit set, so only an existing handle lacking
    // FILE_SHARE_DELETE can block a delete.
    if (deleting && !(open.share & kFileShareDelete)) return false;
    if ((open.access & kGenericRead) && !(share & kFileShareRead)) return false;
    if ((open.access & kGenericWrite) && !(share & kFileShareWrite)) return false;
    if (open.deleteAccess && !(share & kFileShareDelete)) return false;
  }
  return true;
}

// The folder a new file at `full` goes into, or 0 with the error set.
bool FolderForNewFile(SimState& s, const std::string& full) {
  std::optional<std::string> parent = ParentPath(s.codePage, full);
  std::shared_ptr<FileNode> folder = parent ? FindNode(s, *parent) : nullptr;
  if (folder && folder->directory) return true;
  SetError(s, MissingError(s, full));
  return false;
}

// The existing file or folder a call names, or null with the error set.
std::shared_ptr<FileNode> ExistingNode(SimState& s, const std::string& path, std::string* full,
                                       bool followLast = true) {
  // When ResolveForCall fails it returns null without setting an error here. With followLast
  // false, the last component is not followed, so a link names itself.
  if (!ResolveForCall(s, path, full, followLast)) return nullptr;
  std::shared_ptr<FileNode> node = FindNode(s, *full);
  if (!node) SetError(s, MissingError(s, *full));
  return node;
}

// An existing folder, or null with the error Windows gives for a file (ERROR_DIRECTORY).
std::shared_ptr<FileNode> ExistingFolder(SimState& s, const std::string& path, std::string* full,
                                         bool followLast = true) {
  // A file found where a folder is wanted becomes null, with ERROR_DIRECTORY replacing no earlier
  // error.
  std::shared_ptr<FileNode> node = ExistingNode(s, path, full, followLast);
  if (node && !node->directory) {
    SetError(s, kErrorDirectory);
    return nullptr;
  }
  return node;
}

// A handle of another kind, such as a datagram receiver, counts as invalid here, just like an
// unknown one.
OpenFileRec* FileOf(SimState& s, Handle h) {
  HandleRec* rec = FindHandle(s, h);
  if (rec == nullptr || rec->kind != Kind::kFile) {
    SetError(s, kErrorInvalidHandle);
    return nullptr;
  }
  return rec->file.get();
}

// The open file of `h` when it was opened for `access` (kGenericRead or kGenericWrite).
OpenFileRec* FileOpenedFor(SimState& s, Handle h, std::uint32_t access) {
  // The access compared is the one ReadWriteOf derived at open time, so a handle opened with
  // FILE_APPEND_DATA passes a kGenericWrite check.
  OpenFileRec* open = FileOf(s, h);
  if (open != nullptr && !(open->access & access)) {
    SetError(s, kErrorAccessDenied);
    return nullptr;
  }
  return open;
}

// A name against a pattern of *, ? and other characters, letter case folded.
bool Matches(const std::string& pattern, std::size_t p, const std::string& name, std::size_t n) {
  // It recurses over both strings. A '*' first tries to match nothing, then eats one character of
  // the name and tries again. Example: "a?c" matches "abc", but against "ac" the '?' meets the end
  // of the name and fails. The callers fold the pattern; the names are compared as given.
  if (p == pattern.size()) return n == name.size();
  if (pattern[p] == '*')
    return Matches(pattern, p + 1, name, n) ||
           (n < name.size() && Matches(pattern, p, name, n + 1));
  if (n == name.size()) return false;
  return (pattern[p] == '?' || pattern[p] == name[n]) && Matches(pattern, p + 1, name, n + 1);
}

// Configuration calls report a bad path by throwing, where port calls set the last error instead.
std::string FullOrThrow(SimState& s, const std::string& path) { return NormalizedOrThrow(s, path); }

}  // namespace

// --- Configuration ----------------------------------------------------------------------

void SimMachine::WriteFileText(const std::string& path, const std::string& content) {
  // PutFile is called with no check on the parent folder or on sharing; this is test setup, not
  // the port.
  std::lock_guard<std::mutex> lock(state_->mu);
  PutFile(*state_, FullOrThrow(*state_, path), content);
}

// The second name is another key in s.files mapping to the same node, so data, attributes and
// version are shared. NameCount later counts these names to refuse appending. A missing source or
// a folder throws.
void SimMachine::MakeHardLink(const std::string& existing, const std::string& link) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::shared_ptr<FileNode> node = FindNode(s, FullOrThrow(s, existing));
  if (!node || node->directory) throw std::invalid_argument("no file to link to: " + existing);
  // Any entry already at the link's name is replaced without a check.
  s.files[FileKey(s, FullOrThrow(s, link))] = node;
  FilesChanged(s);
}

// Only the attribute is set; no link target is recorded, and OpenFileToAppend refuses files
// carrying it.
void SimMachine::MakeReparsePoint(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::shared_ptr<FileNode> node = FindNode(*state_, FullOrThrow(*state_, path));
  if (!node) throw std::invalid_argument("no file: " + path);
  node->attributes |= kFileAttributeReparsePoint;
}

// A missing path or a folder gives nullopt; otherwise the raw content is returned.
std::optional<std::string> SimMachine::ReadFileText(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::shared_ptr<FileNode> node = FindNode(*state_, FullOrThrow(*state_, path));
  if (!node || node->directory) return std::nullopt;
  return node->data;
}

void SimMachine::MakeDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  MakeDirectories(*state_, FullOrThrow(*state_, path));
}

bool SimMachine::Exists(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return FindNode(*state_, FullOrThrow(*state_, path)) != nullptr;
}

// A missing file is created with the two bytes "MZ" as its content. Passing nullopt clears an
// existing version.
void SimMachine::SetFileVersion(const std::string& path,
                                const std::optional<FileVersion>& version) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string full = FullOrThrow(*state_, path);
  std::shared_ptr<FileNode> node = FindNode(*state_, full);
  if (!node) node = PutFile(*state_, full, "MZ");
  node->version = version;
}

// --- The port ---------------------------------------------------------------------------

std::uint32_t SimMachine::FileAttributes(const std::string& path) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  // followLast is false, so a link at the end reports its own attributes, not its target's.
  std::shared_ptr<FileNode> node = ExistingNode(s, path, &full, false);
  if (!node) return kInvalidFileAttributes;
  return node->attributes;
}

bool SimMachine::SetFileAttributes(const std::string& path, std::uint32_t attributes) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  std::shared_ptr<FileNode> node = ExistingNode(s, path, &full);
  if (!node) return false;
  // Example: FILE_ATTRIBUTE_NORMAL | READONLY keeps only READONLY, since NORMAL is dropped
  // whenever another bit is present. A file left with 0 becomes NORMAL, and a folder always gets
  // DIRECTORY.
  std::uint32_t value = attributes & kSettableAttributes;
  if (value & ~kFileAttributeNormal) value &= ~kFileAttributeNormal;
  if (node->directory)
    value = (value & ~kFileAttributeNormal) | kFileAttributeDirectory;
  else if (value == 0)
    value = kFileAttributeNormal;
  node->attributes = value;
  return true;
}

bool SimMachine::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string source, target;
  if (!ResolveForCall(s, from, &source) || !ResolveForCall(s, to, &target)) return false;
  std::shared_ptr<FileNode> in = FindNode(s, source);
  if (!in) {
    SetError(s, MissingError(s, source));
    return false;
  }
  if (in->directory) {
    SetError(s, kErrorAccessDenied);
    return false;
  }
  // The copy reads with FILE_SHARE_READ | FILE_SHARE_DELETE, so a handle open for writing on the
  // source makes it fail.
  if (!SharingAllows(s, in, kGenericRead, kFileShareRead | kFileShareDelete)) {
    SetError(s, kErrSharingViolation);
    return false;
  }
  std::shared_ptr<FileNode> out = FindNode(s, target);
  // Copying a file onto itself, including through a hard link to it, is refused as a sharing
  // violation.
  if (out == in) {
    SetError(s, kErrSharingViolation);
    return false;
  }
  if (out) {
    if (failIfExists) {
      SetError(s, kErrorFileExists);
      return false;
    }
    if (out->directory || (out->attributes & (kFileAttributeReadOnly | kFileAttributeHidden))) {
      SetError(s, kErrorAccessDenied);
      return false;
    }
    // With share 0, any open handle on the target blocks the overwrite.
    if (!SharingAllows(s, out, kGenericWrite, 0)) {
      SetError(s, kErrSharingViolation);
      return false;
    }
  } else {
    if (!FolderForNewFile(s, target)) return false;
    out = PutFile(s, target, std::string());
    MadeByProcess(s, *out);
  }
  // As CopyFile: the content and the attributes, read-only included. A copy of a
  // program is that program.
  out->data = in->data;
  out->attributes = in->attributes;
  out->version = in->version;
  out->program = in->program;
  out->exports = in->exports;
  return true;
}

bool SimMachine::DeleteFile(const std::string& path) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  // The folders on the way are followed; a link at the end is itself deleted.
  std::shared_ptr<FileNode> node = ExistingNode(s, path, &full, false);
  if (!node) return false;
  // Folders and read-only files are refused here, before the sharing check.
  if (node->directory || (node->attributes & kFileAttributeReadOnly)) {
    SetError(s, kErrorAccessDenied);
    return false;
  }
  if (!SharingAllows(s, node, 0, kFileShareRead | kFileShareWrite | kFileShareDelete, true)) {
    SetError(s, kErrSharingViolation);
    return false;
  }
  // Only this name's key is removed. A node reached through other hard-link names stays under
  // those names, and open handles keep the node they hold.
  s.files.erase(FileKey(s, full));
  FilesChanged(s);
  return true;
}

bool SimMachine::CreateDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  if (!ResolveForCall(s, path, &full)) return false;
  if (FindNode(s, full)) {
    SetError(s, kErrorAlreadyExists);
    return false;
  }
  // Only the last level is created: the parent must already exist, so MakeDirectories adds just
  // the new folder.
  if (!FolderForNewFile(s, full)) return false;
  MadeByProcess(s, *MakeDirectories(s, full));
  return true;
}

bool SimMachine::RemoveDirectory(const std::string& path) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  if (!ExistingFolder(s, path, &full, false)) return false;
  const std::string key = FileKey(s, full);
  // Keys are ordered, so the first key after the folder's own is tested for the folder's key
  // followed by a backslash. Example: with key "c:\a" and next key "c:\a\b", the folder is not
  // empty.
  auto next = s.files.upper_bound(key);
  if (next != s.files.end() && next->first.compare(0, key.size() + 1, key + "\\") == 0) {
    SetError(s, kErrorDirNotEmpty);
    return false;
  }
  s.files.erase(key);
  FilesChanged(s);
  return true;
}

bool SimMachine::FullPathName(const std::string& path, std::size_t bufferSize, std::string* full) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string result;
  std::uint32_t error = 0;
  if (!NormalizePath(*state_, path, &result, &error)) {
    SetError(*state_, error);
    return false;
  }
  // The buffer needs room for the terminator: a path of 10 characters needs a bufferSize of at
  // least 11. Too small a buffer returns false without setting an error.
  if (result.size() + 1 > bufferSize) return false;  // GetFullPathName answers the size needed
  if (full != nullptr) *full = result;
  return true;
}

std::string SimMachine::CurrentDirectory() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->currentDir;
}

bool SimMachine::SetCurrentDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  if (!ExistingFolder(s, path, &full)) return false;
  s.currentDir = Canonical(s.codePage, full);  // the case as given, as Windows keeps it
  return true;
}

Handle SimMachine::OpenFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                            std::uint32_t disposition) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::uint32_t rw = ReadWriteOf(access);
  // The disposition must lie between kCreateNew and kTruncateExisting, and TRUNCATE_EXISTING also
  // needs write access after ReadWriteOf.
  if (disposition < kCreateNew || disposition > kTruncateExisting ||
      (disposition == kTruncateExisting && !(rw & kGenericWrite))) {
    SetError(s, kErrorInvalidParameter);
    return 0;
  }
  std::string full;
  if (!ResolveForCall(s, path, &full)) return 0;
  std::shared_ptr<FileNode> node = FindNode(s, full);
  // Opening a folder as a file is denied, whatever the disposition.
  if (node && node->directory) {
    SetError(s, kErrorAccessDenied);
    return 0;
  }
  std::uint32_t lastError = 0;
  if (node) {
    if (disposition == kCreateNew) {
      SetError(s, kErrorFileExists);
      return 0;
    }
    bool truncates = disposition == kCreateAlways || disposition == kTruncateExisting;
    // CREATE_ALWAYS over a hidden or system file needs those attributes asked for again.
    if (((rw & kGenericWrite) || truncates) && (node->attributes & kFileAttributeReadOnly)) {
      SetError(s, kErrorAccessDenied);
      return 0;
    }
    if (disposition == kCreateAlways &&
        (node->attributes & (kFileAttributeHidden | kFileAttributeSystem))) {
      SetError(s, kErrorAccessDenied);
      return 0;
    }
    if (!SharingAllows(s, node, rw, share)) {
      SetError(s, kErrSharingViolation);
      return 0;
    }
    if (truncates) node->data.clear();
    // CREATE_ALWAYS replaces the old attributes with archive alone.
    if (disposition == kCreateAlways) node->attributes = kFileAttributeArchive;
    // Success over an existing file with CREATE_ALWAYS or OPEN_ALWAYS still leaves
    // ERROR_ALREADY_EXISTS as the last error, set at the end. A newly made file leaves 0.
    if (disposition == kCreateAlways || disposition == kOpenAlways) lastError = kErrorAlreadyExists;
  } else {
    if (disposition == kOpenExisting || disposition == kTruncateExisting) {
      SetError(s, MissingError(s, full));
      return 0;
    }
    if (!FolderForNewFile(s, full)) return 0;
    node = PutFile(s, full, std::string());
    MadeByProcess(s, *node);
  }
  HandleRec rec;
  rec.kind = Kind::kFile;
  rec.file = std::make_shared<OpenFileRec>();
  rec.file->node = node;
  // The key is that of the name opened, which may differ from node->path when hard links exist.
  rec.file->key = FileKey(s, full);
  rec.file->access = rw;
  rec.file->share = share;
  SetError(s, lastError);
  return NewHandle(s, rec);
}

Handle SimMachine::OpenFileToAppend(const std::string& path, std::uint32_t share) {
  {
    // The link itself is opened, not what it leads to, so that it is refused below.
    std::lock_guard<std::mutex> lock(state_->mu);
    SimState& s = *state_;
    std::string full;
    std::shared_ptr<FileNode> link =
        ResolveForCall(s, path, &full, false) ? FindNode(s, full) : nullptr;
    if (link && !link->linkTarget.empty()) {
      SetError(s, kErrorCantAccessFile);
      return 0;
    }
  }
  // The first lock is released before this call because OpenFile takes the same non-recursive
  // mutex itself.
  Handle file = OpenFile(path, kGenericWrite, share, kOpenAlways);
  if (file == 0) return 0;
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  OpenFileRec* open = FileOf(s, file);
  // A reparse point, or a file with more than one name, is refused after the open. The handle just
  // made is erased so that nothing stays open.
  if ((open->node->attributes & kFileAttributeReparsePoint) != 0 || NameCount(s, open->node) > 1) {
    s.handles.erase(file);
    SetError(s, kErrorCantAccessFile);
    return 0;
  }
  // The position starts at the end, so the first write appends to the existing content.
  open->position = static_cast<std::int64_t>(open->node->data.size());
  return file;
}

bool SimMachine::ReadFile(Handle file, std::size_t maxBytes, std::string* data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = FileOpenedFor(*state_, file, kGenericRead);
  if (open == nullptr) return false;
  const std::string& content = open->node->data;
  std::string chunk;
  // At or past the end, the read returns an empty chunk and still succeeds. Example: with 10
  // bytes, position 8 and maxBytes 5, two bytes come back and the position becomes 10.
  if (open->position < static_cast<std::int64_t>(content.size()))
    chunk = content.substr(static_cast<std::size_t>(open->position), maxBytes);
  open->position += static_cast<std::int64_t>(chunk.size());
  if (data != nullptr) *data = chunk;
  return true;
}

bool SimMachine::WriteFile(Handle file, const std::string& data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = FileOpenedFor(*state_, file, kGenericWrite);
  if (open == nullptr) return false;
  // An empty writesFailTo means no write fails. Otherwise it is compared with the folded last
  // component of the node's path.
  const std::string& failing = state_->writesFailTo;
  if (!failing.empty() &&
      Fold(state_->codePage, LastComponent(state_->codePage, open->node->path)) == failing) {
    SetError(*state_, kErrDiskFull);
    return false;
  }
  std::string& content = open->node->data;
  auto position = static_cast<std::size_t>(open->position);
  // Writing past the end fills the gap with zero bytes. Example: with a size of 4, position 6 and
  // data "ab", the size becomes 8 and bytes 4 and 5 are zero.
  if (content.size() < position + data.size()) content.resize(position + data.size(), '\0');
  content.replace(position, data.size(), data);
  open->position += static_cast<std::int64_t>(data.size());
  return true;
}

std::int64_t SimMachine::SeekFile(Handle file, std::int64_t offset, int origin) {
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = FileOf(*state_, file);
  if (open == nullptr) return -1;
  std::int64_t base = 0;
  // Origins 0, 1 and 2 count from the start, the current position and the end. Example: with a
  // size of 10, offset -3 from the end gives 7; a position past the end is allowed.
  switch (origin) {
    case 0:
      base = 0;
      break;
    case 1:
      base = open->position;
      break;
    case 2:
      base = static_cast<std::int64_t>(open->node->data.size());
      break;
    default:
      SetError(*state_, kErrorInvalidParameter);
      return -1;
  }
  if (base + offset < 0) {
    SetError(*state_, kErrNegativeSeek);
    return -1;
  }
  open->position = base + offset;
  return open->position;
}

std::int64_t SimMachine::FileSize(Handle file) {
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = FileOf(*state_, file);
  return open == nullptr ? -1 : static_cast<std::int64_t>(open->node->data.size());
}

bool SimMachine::TruncateFile(Handle file) {
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = FileOpenedFor(*state_, file, kGenericWrite);
  if (open == nullptr) return false;
  // All content is dropped, not just what follows the position, and the position returns to 0.
  open->node->data.clear();
  open->position = 0;
  return true;
}

bool SimMachine::ListFolder(const std::string& pattern, std::vector<std::string>* names) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  names->clear();
  // The folder is a path; only the last part holds wildcards.
  std::size_t slash = pattern.find_last_of('\\');
  std::string full;
  // A pattern with no backslash fails without setting an error here. The folder part keeps its
  // trailing backslash when resolved.
  if (slash == std::string::npos || !ResolveForCall(s, pattern.substr(0, slash + 1), &full))
    return false;
  std::optional<std::string> parent = Canonical(s.codePage, full);
  std::shared_ptr<FileNode> folder = FindNode(s, *parent);
  if (!folder || !folder->directory) {
    SetError(s, kErrorPathNotFound);
    return false;
  }
  const std::string wanted = Fold(s.codePage, pattern.substr(slash + 1));
  std::string prefix = FileKey(s, *parent);
  if (prefix.back() != '\\') prefix += '\\';  // a drive's root ends with its backslash
  // Keys are ordered, so every entry under the folder follows the prefix in one run. Example: for
  // "C:\dir\*.txt", the entry "a.txt" matches, while anything in "sub\" is skipped as deeper than
  // one level.
  for (auto it = s.files.lower_bound(prefix);
       it != s.files.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string rest = it->first.substr(prefix.size());
    if (rest.find('\\') != std::string::npos || !Matches(wanted, 0, rest, 0)) continue;
    // The name listed is the last component of the node's own path, in the case it was made with.
    names->push_back(LastComponent(s.codePage, it->second->path));
  }
  return true;
}

std::optional<FileVersion> SimMachine::FileVersionOf(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  if (!ResolveForCall(s, path, &full)) return std::nullopt;
  std::shared_ptr<FileNode> node = FindNode(s, full);
  if (!node || node->directory) {
    // A folder is denied, and a missing path gets MissingError. An existing file without a version
    // returns nullopt with no error set here.
    SetError(s, node ? kErrorAccessDenied : MissingError(s, full));
    return std::nullopt;
  }
  return node->version;
}

}  // namespace os
