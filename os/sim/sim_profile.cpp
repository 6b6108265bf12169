// Private-profile (INI) reads as GetPrivateProfileString and GetPrivateProfileInt do
// them, from the simulated files (how the text is read: os/sim/profile_text.h):
//   - a file name without a folder is looked for in the Windows folder, any other is made
//     full against the current folder; a missing file answers the default;
//   - the default loses its trailing blanks and, as a value does, enclosing quotes; the
//     result is cut to bufferSize - 1 bytes;
//   - ProfileInt reads at most 29 characters and converts them as RtlCharToInteger with
//     base 0 does ("+"/"-", "0x" hex, "0o" octal, "0b" binary, leading digits only,
//     modulo 2^32); an empty or missing value answers the default.
#include <memory>
#include <string>
#include <utility>

#include "os/sim/profile_text.h"
#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

// A name without a folder or drive: the Windows folder's file of that name.
bool IsBareName(const std::string& file) {
  return file.find_first_of("\\/") == std::string::npos && !(file.size() >= 2 && file[1] == ':');
}

std::string ProfileFilePath(const SimState& s, const std::string& file) {
  if (IsBareName(file)) return s.windowsDir + "\\" + file;
  std::string full;
  std::uint32_t error = 0;
  return NormalizePath(s, file, &full, &error) ? full : std::string();
}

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
  std::string path = ProfileFilePath(s, file);
  auto found = path.empty() ? s.files.end() : s.files.find(FileKey(s, path));
  const FileNode* node = found == s.files.end() ? nullptr : found->second.get();
  const bool fixed = IsBareName(file) ||
                     (file.size() >= 3 && ((file[0] | 0x20) >= 'a' && (file[0] | 0x20) <= 'z') &&
                      file[1] == ':' && (file[2] == '\\' || file[2] == '/'));
  if (fixed && s.filesRevision != 0) {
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
  std::optional<std::string> value = LookUp(s, file, section, key);
  std::string_view text =
      value ? std::string_view(*value)
            : std::string_view(defaultValue).substr(0, defaultValue.find_last_not_of(' ') + 1);
  text = StripProfileQuotes(text);
  return std::string(text.substr(0, bufferSize - 1));  // what the buffer holds
}

}  // namespace

std::string SimMachine::ProfileString(const std::string& file, const std::string& section,
                                      const std::string& key, const std::string& defaultValue,
                                      std::size_t bufferSize) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return ReadProfileString(*state_, file, section, key, defaultValue, bufferSize);
}

std::int32_t SimMachine::ProfileInt(const std::string& file, const std::string& section,
                                    const std::string& key, std::int32_t defaultValue) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return sim::ProfileIntValue(ReadProfileString(*state_, file, section, key, "", 30), defaultValue);
}

}  // namespace os
