// Private-profile (INI) reads as GetPrivateProfileString and GetPrivateProfileInt do
// them, from the simulated files (how the text is read: os/sim/profile_text.h):
//   - a file name without a folder is looked for in the Windows folder, any other is made
//     full against the current folder; a missing file answers the default;
//   - the default loses its trailing blanks and, as a value does, enclosing quotes; the
//     result is cut to bufferSize - 1 bytes;
//   - ProfileInt reads at most 29 characters and converts them as RtlCharToInteger with
//     base 0 does ("+"/"-", "0x" hex, "0o" octal, "0b" binary, leading digits only,
//     modulo 2^32); an empty or missing value answers the default.
#include <optional>
#include <string>
#include <string_view>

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

// The value of the key, or nullopt when the file, the section or the key's value is missing.
std::optional<std::string> LookUp(const SimState& s, const std::string& file,
                                  const std::string& section, const std::string& key) {
  if (file.empty()) return std::nullopt;
  const FileNode* found = FindProfileFile(s, file);
  if (!found || found->directory) return std::nullopt;
  return LookUpProfile(found->data, section, key, s.codePage);
}

std::string ReadProfileString(const SimState& s, const std::string& file,
                              const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  return ProfileAnswer(LookUp(s, file, section, key), defaultValue, bufferSize);
}

}  // namespace

namespace sim {

const FileNode* FindProfileFile(const SimState& s, const std::string& file) {
  std::string path = ProfileFilePath(s, file);
  auto found = path.empty() ? s.files.end() : s.files.find(FileKey(s, path));
  return found == s.files.end() ? nullptr : found->second.get();
}

bool IsFixedProfileName(const std::string& file) {
  return IsBareName(file) ||
         (file.size() >= 3 && ((file[0] | 0x20) >= 'a' && (file[0] | 0x20) <= 'z') &&
          file[1] == ':' && (file[2] == '\\' || file[2] == '/'));
}

std::string ProfileAnswer(const std::optional<std::string>& value, const std::string& defaultValue,
                          std::size_t bufferSize) {
  std::string_view text =
      value ? std::string_view(*value)
            : std::string_view(defaultValue).substr(0, defaultValue.find_last_not_of(' ') + 1);
  text = StripProfileQuotes(text);
  return std::string(text.substr(0, bufferSize - 1));  // what the buffer holds
}

}  // namespace sim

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
