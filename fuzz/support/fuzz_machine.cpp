// The fuzzing machine's Checkpoint and Reset: the machine saved whole and put back. A
// reset first compares the large parts (files, registry key by key, environment, derived
// registry values) with the saved ones and copies only what differs, so that a fuzz target
// can reset its machine per input at little cost; the rest of the state is small and simply
// assigned.
#include "fuzz/support/fuzz_machine.h"

#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os::sim {

struct SimSnapshot {
  SimData rest;  // with the parts below left empty
  std::map<std::string, std::shared_ptr<const FileNode>> files;
  RegNode hklm, hkcu;
  std::map<std::string, EnvEntry> env;
  std::map<std::string, std::string> derivedRegistry;
  std::uint32_t lastError = 0;  // of the thread that took the checkpoint
};

}  // namespace os::sim

namespace fuzz {

using namespace os::sim;
using os::FileVersion;

namespace {

using FileMap = std::map<std::string, std::shared_ptr<FileNode>>;

bool SameValues(const std::vector<RegValueRec>& a, const std::vector<RegValueRec>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].data != b[i].data) return false;
  return true;
}

// Back to the saved key: the subkeys the run added go, those it removed come back as
// copies, and what it changed is put back; what it left alone is not copied.
void RestoreKey(RegNode& live, const RegNode& saved) {
  if (live.name != saved.name) live.name = saved.name;
  if (!SameValues(live.values, saved.values)) live.values = saved.values;
  if (live.acl != saved.acl) live.acl = saved.acl;
  live.aclUnreadable = saved.aclUnreadable;
  auto l = live.subkeys.begin();
  auto s = saved.subkeys.begin();
  while (l != live.subkeys.end() || s != saved.subkeys.end()) {
    if (s == saved.subkeys.end() || (l != live.subkeys.end() && l->first < s->first)) {
      l = live.subkeys.erase(l);
    } else if (l == live.subkeys.end() || s->first < l->first) {
      live.subkeys.emplace_hint(l, s->first, std::make_unique<RegNode>(*s->second));
      ++s;
    } else {
      RestoreKey(*l->second, *s->second);
      ++l;
      ++s;
    }
  }
}

bool SameVersion(const std::optional<FileVersion>& a, const std::optional<FileVersion>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->major == b->major && a->minor == b->minor && a->build == b->build &&
                a->revision == b->revision);
}

bool SameFile(const FileNode& a, const FileNode& b) {
  return a.path == b.path && a.directory == b.directory && a.attributes == b.attributes &&
         a.data == b.data && SameVersion(a.version, b.version) && a.program == b.program &&
         a.exports == b.exports;
}

bool SameEnv(const std::map<std::string, EnvEntry>& a, const std::map<std::string, EnvEntry>& b) {
  if (a.size() != b.size()) return false;
  for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
    if (x->first != y->first || x->second.name != y->second.name ||
        x->second.value != y->second.value)
      return false;
  return true;
}

// Fresh copies of the saved files; names that shared a file (hard links) share its copy.
void RebuildFiles(FileMap& live,
                  const std::map<std::string, std::shared_ptr<const FileNode>>& saved) {
  live.clear();
  std::map<const FileNode*, std::shared_ptr<FileNode>> copies;
  for (const auto& [key, node] : saved) {
    std::shared_ptr<FileNode>& copy = copies[node.get()];
    if (!copy) copy = std::make_shared<FileNode>(*node);
    live.emplace_hint(live.end(), key, copy);
  }
}

// Back to the saved files: what the run added goes, what it removed comes back as a copy,
// what it changed is overwritten in place. With hard links (a file held by more than its
// one name) in either, everything is copied afresh instead. Answers whether a name came or
// went (every file is then a new one).
bool RestoreFiles(FileMap& live,
                  const std::map<std::string, std::shared_ptr<const FileNode>>& saved) {
  bool namesChanged = false;
  for (const auto& entry : saved)
    if (entry.second.use_count() > 1) return RebuildFiles(live, saved), true;
  for (const auto& entry : live)
    if (entry.second.use_count() > 1) return RebuildFiles(live, saved), true;
  auto l = live.begin();
  auto s = saved.begin();
  while (l != live.end() || s != saved.end()) {
    if (s == saved.end() || (l != live.end() && l->first < s->first)) {
      l = live.erase(l);
      namesChanged = true;
    } else if (l == live.end() || s->first < l->first) {
      live.emplace_hint(l, s->first, std::make_shared<FileNode>(*s->second));
      namesChanged = true;
      ++s;
    } else {
      if (!SameFile(*l->second, *s->second)) *l->second = *s->second;
      ++l;
      ++s;
    }
  }
  return namesChanged;
}

template <typename Record>
void CopyRecords(std::map<std::string, std::shared_ptr<Record>>& records) {
  for (auto& entry : records) entry.second = std::make_shared<Record>(*entry.second);
}

}  // namespace

FuzzMachine::FuzzMachine() = default;
FuzzMachine::~FuzzMachine() = default;

ScopedFuzzMachine::ScopedFuzzMachine()
    : machine_(std::make_unique<FuzzMachine>()),
      previous_(os::CurrentSystem()),
      previousUi_(os::CurrentUi()) {
  os::SetSystem(machine_.get());
  os::SetUi(machine_.get());
}

ScopedFuzzMachine::~ScopedFuzzMachine() {
  machine_.reset();  // joins the machine's threads while it is still the port
  os::SetSystem(previous_);
  os::SetUi(previousUi_);
}

void FuzzMachine::Checkpoint() {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  bool running = false;
  for (const auto& t : s.threads) running = running || (t->started && !t->finished);
  if (!s.handles.empty() || !s.regKeys.empty() || !s.loaded.empty() || !s.windows.empty() ||
      !s.waiters.empty() || running)
    throw std::logic_error("FuzzMachine::Checkpoint: the machine is not at rest");
  DeriveRegistryIfDue(s);
  auto saved = std::make_shared<SimSnapshot>();
  saved->rest = static_cast<const SimData&>(s);
  std::map<const FileNode*, std::shared_ptr<const FileNode>> copies;
  for (const auto& [key, node] : saved->rest.files) {
    std::shared_ptr<const FileNode>& copy = copies[node.get()];
    if (!copy) copy = std::make_shared<const FileNode>(*node);
    saved->files.emplace_hint(saved->files.end(), key, copy);
  }
  saved->rest.files.clear();
  saved->hklm = std::move(saved->rest.hklm);
  saved->hkcu = std::move(saved->rest.hkcu);
  saved->rest.hklm = RegNode();
  saved->rest.hkcu = RegNode();
  saved->env.swap(saved->rest.env);
  saved->derivedRegistry.swap(saved->rest.derivedRegistry);
  CopyRecords(saved->rest.mailslots);
  CopyRecords(saved->rest.mutexes);
  saved->lastError = Self(s).lastError;
  checkpoint_ = saved;
}

void FuzzMachine::Reset() {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (!checkpoint_) throw std::logic_error("FuzzMachine::Reset: no checkpoint");
  const SimSnapshot& saved = *checkpoint_;
  SimData& live = s;
  // The large parts are set aside, the rest assigned, then the large parts mended.
  FileMap files = std::move(live.files);
  RegNode hklm = std::move(live.hklm), hkcu = std::move(live.hkcu);
  std::map<std::string, EnvEntry> env = std::move(live.env);
  std::map<std::string, std::string> derived = std::move(live.derivedRegistry);
  const std::uint64_t filesRevision = live.filesRevision;
  live = saved.rest;
  CopyRecords(live.mailslots);  // records change in use: each run gets its own
  CopyRecords(live.mutexes);

  live.files = std::move(files);
  // A reset that brings back or takes away a name makes a new revision; one that does not
  // keeps the revision the files had (not the saved one, which came back with the rest).
  live.filesRevision = filesRevision;
  if (RestoreFiles(live.files, saved.files)) FilesChanged(s);
  live.hklm = std::move(hklm);
  RestoreKey(live.hklm, saved.hklm);
  live.hkcu = std::move(hkcu);
  RestoreKey(live.hkcu, saved.hkcu);
  live.env = std::move(env);
  if (!SameEnv(live.env, saved.env)) live.env = saved.env;
  live.derivedRegistry = std::move(derived);
  if (live.derivedRegistry != saved.derivedRegistry) live.derivedRegistry = saved.derivedRegistry;
  Self(s).lastError = saved.lastError;
}

}  // namespace fuzz
