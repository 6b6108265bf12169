// The fuzzing machine's profile reads: the machine's own (os/sim/sim_profile.cpp), with the
// file found and the index of its text kept, so that a catalogue read hundreds of times an
// input costs a lookup in a table each time instead of finding the file and reading it.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "fuzz/support/fuzz_machine.h"
#include "os/sim/profile_text.h"
#include "os/sim/sim_state.h"

namespace fuzz {

using namespace os::sim;

namespace {

// The file or folder a profile name names, or nullptr. A bare name (the Windows
// folder's) or a path from a drive's root names the same file whatever the current folder,
// so the last two such names are kept per thread with what they depend on and the file they
// found, until a name is next added to or taken from the machine's files: a catalogue is
// read hundreds of times in a row, now and then between reads of another file, and making
// a path full, folding it and finding it cost more than the read.
const FileNode* ProfileFile(const SimState& s, const std::string& file) {
  struct Kept {
    std::string file, windowsDir;
    std::uint32_t codePage = 0;
    std::uint64_t filesRevision = 0;  // 0: nothing kept
    const FileNode* node = nullptr;
  };
  thread_local Kept kept[2];  // the one used last first
  for (Kept& k : kept) {
    if (k.filesRevision != s.filesRevision || k.codePage != s.codePage || k.file != file ||
        k.windowsDir != s.windowsDir)
      continue;
    if (&k != kept) std::swap(kept[0], kept[1]);
    return kept[0].node;
  }
  const FileNode* node = FindProfileFile(s, file);
  if (IsFixedProfileName(file) && s.filesRevision != 0) {
    std::swap(kept[0], kept[1]);
    kept[0] = Kept{file, s.windowsDir, s.codePage, s.filesRevision, node};
  }
  return node;
}

// The value of `key` in the file's bytes. A file is read in place the first time; read
// again at once, it is most likely a catalogue read key after key, hundreds of times, so
// an index of it is made and kept per thread with the bytes and code page it comes from,
// and finding a key in it costs far less than reading the text again. Both answer alike
// (os/sim/profile_text.h). A file read once is not worth the index's allocations.
std::optional<std::string> LookUpInBytes(const std::string& bytes, const std::string& section,
                                         const std::string& key, std::uint32_t codePage) {
  struct Last {
    std::string bytes;
    std::uint32_t codePage = 0;
    std::size_t reads = 0;                      // in a row, this one included
    std::unique_ptr<const ProfileIndex> index;  // none until kReadsBeforeIndex
  };
  constexpr std::size_t kReadsBeforeIndex = 2;
  constexpr std::uint64_t kMostIndexed = std::uint64_t{1} << 32;  // ProfileIndex's bound
  thread_local Last last;
  if (last.codePage != codePage || last.bytes != bytes) last = Last{bytes, codePage, 0, nullptr};
  if (++last.reads < kReadsBeforeIndex || std::uint64_t{bytes.size()} >= kMostIndexed)
    return LookUpProfile(bytes, section, key, codePage);
  if (!last.index)
    last.index = std::make_unique<const ProfileIndex>(DecodeProfile(bytes, codePage), codePage);
  return last.index->LookUp(section, key);
}

// The value of the key, or nullopt when the file, the section or the key's value is missing.
std::optional<std::string> LookUp(const SimState& s, const std::string& file,
                                  const std::string& section, const std::string& key) {
  if (file.empty()) return std::nullopt;
  const FileNode* found = ProfileFile(s, file);
  if (!found || found->directory) return std::nullopt;
  return LookUpInBytes(found->data, section, key, s.codePage);
}

std::string ReadProfileString(const SimState& s, const std::string& file,
                              const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  return ProfileAnswer(LookUp(s, file, section, key), defaultValue, bufferSize);
}

}  // namespace

std::string FuzzMachine::ProfileString(const std::string& file, const std::string& section,
                                       const std::string& key, const std::string& defaultValue,
                                       std::size_t bufferSize) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return ReadProfileString(*state_, file, section, key, defaultValue, bufferSize);
}

std::int32_t FuzzMachine::ProfileInt(const std::string& file, const std::string& section,
                                     const std::string& key, std::int32_t defaultValue) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return ProfileIntValue(ReadProfileString(*state_, file, section, key, "", 30), defaultValue);
}

}  // namespace fuzz
