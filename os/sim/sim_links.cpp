// Links and files decided on by their handle on the simulated machine: junctions and
// symbolic links, another process's moves, the swap a test fires between the launcher's
// check and its use, OpenItself and what its handle tells, deletes by handle, and the
// random source.
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

std::string FullOrThrow(const SimState& s, const std::string& path) {
  return Canonical(s.codePage, NormalizedOrThrow(s, path));
}

void MakeLink(SimState& s, const std::string& path, const std::string& target, bool folder) {
  const std::string full = FullOrThrow(s, path);
  if (FindNode(s, full)) throw std::invalid_argument("SimMachine: " + path + " exists");
  std::optional<std::string> parent = ParentPath(s.codePage, full);
  std::shared_ptr<FileNode> above = parent ? FindNode(s, *parent) : nullptr;
  if (!above || !above->directory) throw std::invalid_argument("SimMachine: no folder for " + path);
  auto node = std::make_shared<FileNode>();
  node->path = full;
  node->directory = folder;
  // Every link carries the reparse-point attribute; only a folder link also carries the directory
  // attribute.
  node->attributes = kFileAttributeReparsePoint | (folder ? kFileAttributeDirectory : 0);
  node->linkTarget = FullOrThrow(s, target);
  // Links belong to another user's SID, and FactsOf reports that owner for a handle opened on the
  // link.
  node->owner = kSimOtherUserSid;
  // Keyed by FileKey, so later lookups match the path under the current code page's case folding.
  s.files[FileKey(s, full)] = node;
  s.linksMade = true;
  FilesChanged(s);
}

// Whether every handle open on `node` lets others delete (and so rename) it.
bool DeleteShared(const SimState& s, const std::shared_ptr<FileNode>& node) {
  // Scans every open handle. A single file handle on this node that lacks share-delete is enough
  // to refuse. With no handles open on the node, the answer is true.
  for (const auto& entry : s.handles) {
    const HandleRec& h = entry.second;
    if (h.kind == Kind::kFile && h.file->node == node && !(h.file->share & kFileShareDelete))
      return false;
  }
  return true;
}

// Returns the open-file record behind a file handle. For an unknown or non-file handle it sets the
// invalid-handle error and returns null, so callers just return false.
OpenFileRec* HeldFile(SimState& s, Handle held) {
  HandleRec* rec = FindHandle(s, held);
  if (rec == nullptr || rec->kind != Kind::kFile) {
    SetError(s, kErrorInvalidHandle);
    return nullptr;
  }
  return rec->file.get();
}

}  // namespace

// --- Configuration ----------------------------------------------------------------------

void SimMachine::MakeJunction(const std::string& path, const std::string& target) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // A junction is always a folder link.
  MakeLink(*state_, path, target, true);
}

void SimMachine::MakeSymbolicLink(const std::string& path, const std::string& target) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // The link becomes a folder link only if its target exists now and is a folder. A link to a
  // missing target is made as a file link.
  std::shared_ptr<FileNode> to = FindNode(s, FullOrThrow(s, target));
  MakeLink(s, path, target, to && to->directory);
}

// Moves a file or a whole folder tree as another process would. It returns false when the source
// is missing, when the target already exists, or when any handle on the source or on anything
// under it refuses share-delete.
bool SimMachine::MoveElsewhere(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  const std::string source = FullOrThrow(s, from), target = FullOrThrow(s, to);
  const std::string key = FileKey(s, source), targetKey = FileKey(s, target);
  if (!FindNode(s, source) || FindNode(s, target)) return false;
  std::vector<std::pair<std::string, std::shared_ptr<FileNode>>> moving;
  // Keys are sorted, so every key that starts with the source key follows lower_bound, and the
  // loop stops at the first one that does not.
  for (auto it = s.files.lower_bound(key);
       it != s.files.end() && it->first.compare(0, key.size(), key) == 0; ++it) {
    // Skips siblings that merely share the prefix. With the source key for C:\A, the loop keeps
    // C:\A and C:\A\x but skips C:\AB.
    if (it->first.size() > key.size() && it->first[key.size()] != '\\') continue;
    // This check runs before anything is erased, so a refused move leaves the files map unchanged.
    if (!DeleteShared(s, it->second)) return false;
    moving.emplace_back(it->first, it->second);
  }
  // Moving happens in a second pass because erasing during the scan would invalidate its
  // iterators. The path and the key are both rebuilt from the target plus the remainder after the
  // source. For example, moving C:\A to D:\B turns C:\A\x.txt into D:\B\x.txt.
  for (const auto& [oldKey, node] : moving) {
    s.files.erase(oldKey);
    node->path = target + node->path.substr(source.size());
    s.files[targetKey + oldKey.substr(key.size())] = node;
  }
  FilesChanged(s);
  return true;
}

// Arms a one-shot hook for a file key. The due flag starts false, and RunDueSwap fires the hook
// only once that flag has been set.
void SimMachine::SetSwapHook(const std::string& path, std::function<void(SimMachine&)> swap) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  s.swapKey = FileKey(s, FullOrThrow(s, path));
  s.swapHook = std::move(swap);
  s.swapDue = false;
}

// The hook is taken out under the lock but called after releasing it. The hook receives the
// machine, and any call it makes that locks the non-recursive mutex again would otherwise
// deadlock.
void SimMachine::RunDueSwap() {
  std::function<void(SimMachine&)> swap;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    SimState& s = *state_;
    if (!s.swapDue) return;
    // Hook, key and flag are cleared together, so each SetSwapHook fires at most once.
    swap = std::move(s.swapHook);
    s.swapHook = nullptr;
    s.swapKey.clear();
    s.swapDue = false;
  }
  if (swap) swap(*this);
}

void SimMachine::SetOthersMayChange(const std::string& path, bool may) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::shared_ptr<FileNode> node = FindNode(*state_, FullOrThrow(*state_, path));
  if (!node) throw std::invalid_argument("no file: " + path);
  node->othersMayChange = may;
}

void SimMachine::SetDeleteHeldAvailable(bool available) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->deleteHeldWorks = available;
}

void SimMachine::SetRandomSourceAvailable(bool available) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->randomSourceWorks = available;
}

// --- The port ---------------------------------------------------------------------------

Handle SimMachine::OpenItself(const std::string& path, bool forDelete) {
  // The due swap runs first, so the open sees the file as the swap left it.
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  if (!ResolveForCall(s, path, &full, false)) return 0;
  std::shared_ptr<FileNode> node = FindNode(s, full);
  if (!node) {
    // Finding nothing is a look too: another user may make the file right after it.
    CheckedPath(s, path);
    SetError(s, MissingError(s, full));
    return 0;
  }
  // Shares reading, and also writing when the target is a folder, so a file opened here conflicts
  // with other handles that hold write access.
  const std::uint32_t share = kFileShareRead | (node->directory ? kFileShareWrite : 0);
  // It reads (a handle without data access would take no part in sharing, and stop no
  // one), so others must share reading; it stops writers, and deleting needs every other
  // handle to share it.
  for (const auto& entry : s.handles) {
    const HandleRec& h = entry.second;
    if (h.kind != Kind::kFile || h.file->node != node) continue;
    // Any one clash refuses the open. Examples are another handle that does not share reading, a
    // writer on a file, a delete-open while some handle refuses share-delete, or another handle
    // holding delete access.
    if (!(h.file->share & kFileShareRead) ||
        ((h.file->access & kGenericWrite) && !(share & kFileShareWrite)) ||
        (forDelete && !(h.file->share & kFileShareDelete)) ||
        (h.file->deleteAccess && !(share & kFileShareDelete))) {
      SetError(s, kErrSharingViolation);
      return 0;
    }
  }
  CheckedPath(s, path);
  HandleRec rec;
  rec.kind = Kind::kFile;
  rec.file = std::make_shared<OpenFileRec>();
  rec.file->node = node;
  // A non-empty key marks the record as coming from OpenItself, which DeleteHeld requires.
  rec.file->key = FileKey(s, full);
  rec.file->access = kGenericRead;
  rec.file->share = share;
  rec.file->deleteAccess = forDelete;
  return NewHandle(s, rec);
}

// Attributes come from the node and the link count from NameCount. The owner is kNotKept on
// volumes listed as keeping no owners; otherwise it is the node's owner, or the Administrators SID
// when the node has none.
bool SimMachine::FactsOf(Handle held, HeldFacts* facts) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  OpenFileRec* open = HeldFile(s, held);
  if (open == nullptr) return false;
  const FileNode& node = *open->node;
  facts->attributes = node.attributes;
  facts->links = NameCount(s, open->node);
  facts->owner = FileOwner();
  const std::string volume =
      Fold(s.codePage, node.path.substr(0, RootLength(s.codePage, node.path)));
  if (s.volumesWithoutOwners.count(volume) != 0) {
    facts->owner.kind = FileOwner::Kind::kNotKept;
  } else {
    facts->owner.kind = FileOwner::Kind::kKnown;
    facts->owner.sid = node.owner.empty() ? kAdministratorsSid : node.owner;
  }
  return true;
}

// Checks run in order: a valid handle, delete-by-handle available, an OpenItself handle, not
// read-only, and for a folder, empty. Success only marks the record delete-on-close; the node
// stays in the files map here.
bool SimMachine::DeleteHeld(Handle held) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  OpenFileRec* open = HeldFile(s, held);
  if (open == nullptr) return false;
  if (!s.deleteHeldWorks) {
    SetError(s, kErrorNotSupported);
    return false;
  }
  if (open->key.empty()) {  // not a handle of OpenItself
    SetError(s, kErrorAccessDenied);
    return false;
  }
  if (open->node->attributes & kFileAttributeReadOnly) {
    SetError(s, kErrorAccessDenied);
    return false;
  }
  if (open->node->directory) {
    const std::string prefix = open->key + "\\";
    // The key that sorts right after the folder's own key is checked for the folder-plus-backslash
    // prefix, which would mean a child exists.
    auto next = s.files.upper_bound(open->key);
    if (next != s.files.end() && next->first.compare(0, prefix.size(), prefix) == 0) {
      SetError(s, kErrorDirNotEmpty);
      return false;
    }
  }
  open->deleteOnClose = true;
  return true;
}

// The answer is true only when others may change the node and it is not marked for private access.
bool SimMachine::OthersMayChange(Handle held, bool* mayChange) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  OpenFileRec* open = HeldFile(*state_, held);
  if (open == nullptr) return false;
  *mayChange = open->node->othersMayChange && !open->node->privateAccess;
  return true;
}

// Each step of the state yields one byte. The state lives in SimState, so successive calls
// continue the sequence, and a count of 0 returns an empty string with true.
bool SimMachine::RandomBytes(std::size_t count, std::string* bytes) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (!s.randomSourceWorks) return false;
  bytes->clear();
  while (bytes->size() < count) {  // xorshift64: different on each call, the same each test
    s.randomState ^= s.randomState << 13;
    s.randomState ^= s.randomState >> 7;
    s.randomState ^= s.randomState << 17;
    // Only the low 8 bits of each new state are kept.
    bytes->push_back(static_cast<char>(s.randomState & 0xFF));
  }
  return true;
}

}  // namespace os
