// Owners and private access lists of the simulated machine's files, and the user the
// launcher runs as.
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

// Keeps file owners, per-volume "owners not kept" flags and private access lists in the shared
// state, and reads them back for the launcher. Set-up calls throw std::invalid_argument for a
// missing file or bad path. OwnerOf follows links as a by-name read does, marks the path checked
// so an armed swap becomes due, and answers kNotKept on volumes listed in volumesWithoutOwners,
// otherwise the stored owner or Administrators when none was set. The private creators make the
// object through the ordinary file calls, then attach SYSTEM, Administrators and the current user.
std::string FullOrThrow(const SimState& s, const std::string& path) {
  return NormalizedOrThrow(s, path);
}

std::string VolumeKey(const SimState& s, const std::string& full) {
  // The folded root, so "D:\\x\\y" gives "d:\\".
  return Fold(s.codePage, full.substr(0, RootLength(s.codePage, full)));
}

std::vector<std::string> PrivateList(const SimState& s) {
  return {kSystemSid, kAdministratorsSid, s.user.sid};
}

}  // namespace

// --- Configuration ----------------------------------------------------------------------

void SimMachine::SetCurrentUser(const ProcessUser& user) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->user = user;
}

void SimMachine::SetFileOwner(const std::string& path, const std::string& sid) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::shared_ptr<FileNode> node = FindNode(*state_, FullOrThrow(*state_, path));
  if (!node) throw std::invalid_argument("no file: " + path);
  node->owner = sid;
}

void SimMachine::SetVolumeKeepsOwners(const std::string& root, bool keeps) {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::string key = VolumeKey(*state_, FullOrThrow(*state_, root));
  if (keeps)
    state_->volumesWithoutOwners.erase(key);
  else
    state_->volumesWithoutOwners.insert(key);
}

void SimMachine::SetWritesFail(const std::string& fileName) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Stores only the folded file name; the match against writes is made elsewhere.
  state_->writesFailTo = Fold(state_->codePage, fileName);
}

std::optional<std::vector<std::string>> SimMachine::PrivateAccess(const std::string& path) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  std::shared_ptr<FileNode> node = FindNode(*state_, FullOrThrow(*state_, path));
  return node ? node->privateAccess : std::nullopt;
}

// --- The port ---------------------------------------------------------------------------

FileOwner SimMachine::OwnerOf(const std::string& path) {
  // Runs before taking the lock, so a swap made due by an earlier check happens before this read.
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  FileOwner owner;
  std::string full;
  // By name, as GetNamedSecurityInfo reads it: through a link to what it leads to.
  if (!ResolveForCall(s, path, &full)) return owner;
  CheckedPath(s, path);
  std::shared_ptr<FileNode> node = FindNode(s, full);
  if (!node) {
    SetError(s, MissingError(s, full));
    return owner;
  }
  if (s.volumesWithoutOwners.count(VolumeKey(s, full)) != 0) {
    owner.kind = FileOwner::Kind::kNotKept;
    return owner;
  }
  owner.kind = FileOwner::Kind::kKnown;
  owner.sid = node->owner.empty() ? kAdministratorsSid : node->owner;
  return owner;
}

ProcessUser SimMachine::CurrentUser() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->user;
}

bool SimMachine::CreatePrivateDirectory(const std::string& path) {
  // CreateDirectory takes the lock itself, so it is taken here only once it returns; the list then
  // uses the user current at that moment.
  if (!CreateDirectory(path)) return false;
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::shared_ptr<FileNode> node = FindNode(s, FullOrThrow(s, path));
  node->privateAccess = PrivateList(s);
  return true;
}

Handle SimMachine::CreatePrivateFile(const std::string& path) {
  // kCreateNew fails for an existing file, so only a file made here gets the private list.
  Handle file = OpenFile(path, kGenericWrite, kFileShareRead | kFileShareWrite, kCreateNew);
  if (file == 0) return 0;
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  FindNode(s, FullOrThrow(s, path))->privateAccess = PrivateList(s);
  return file;
}

}  // namespace os
