// Trailing backslashes of a path in the Japanese code page, where a backslash byte can be
// the trail byte of a double-byte character.
#include <cstdint>
#include <string>
#include <vector>

#include "core/setup_log.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "fw/paths.h"

namespace {

// The reference: the characters read from the front, then every trailing one-byte
// backslash taken away. A double-byte character whose second byte is 0x5C stays.
std::size_t ReferenceLength(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size();) {
    starts.push_back(i);
    bool lead = os::sys().IsDbcsLeadByte(static_cast<std::uint8_t>(text[i]));
    i += (lead && i + 1 < text.size()) ? 2 : 1;
  }
  std::size_t end = text.size();
  while (!starts.empty() && starts.back() == end - 1 && text[end - 1] == '\\') {
    starts.pop_back();
    --end;
  }
  return end;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScopedFuzzMachine* sim = [] {
    auto* machine = new fuzz::ScopedFuzzMachine;
    (*machine)->SetCodePage(932);
    return machine;
  }();
  (void)sim;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string path = input;
  std::size_t length = fw::StripTrailingBackslashes(path);
  fuzz::Require(length == path.size() && input.compare(0, length, path) == 0);
  fuzz::Require(length == ReferenceLength(input));
  // Only backslashes are taken away.
  fuzz::Require(input.find_first_not_of('\\', length) == std::string::npos);
  std::string again = path;
  fuzz::Require(fw::StripTrailingBackslashes(again) == length);

  std::string added = input;
  fw::AddTrailingBackslash(added);
  fuzz::Require(added.empty() == path.empty());
  if (!added.empty()) fuzz::Require(added == path + '\\');
  return 0;
}
