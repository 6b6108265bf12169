// The simulated machine's private-profile reader over any file bytes: the INI files every
// other test writes are read by it. Its reading in place answers as the sections that
// setupsim's checker builds do.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "os/sim/profile_text.h"

namespace {

constexpr const char* kIni = "D:\\setup.inf";

// A section and key of the file itself, so the fuzzer reaches lookups that hit.
void FirstNames(const std::string& bytes, std::string* section, std::string* key) {
  std::size_t open = bytes.find('[');
  std::size_t close = bytes.find(']', open == std::string::npos ? 0 : open);
  if (open != std::string::npos && close != std::string::npos)
    *section = bytes.substr(open + 1, close - open - 1);
  std::size_t equals = bytes.find('=', close == std::string::npos ? 0 : close);
  if (equals != std::string::npos) {
    std::size_t start = bytes.find_last_of("\r\n", equals);
    start = start == std::string::npos ? 0 : start + 1;
    *key = bytes.substr(start, equals - start);
  }
}

// The answer of the sections ParseProfile builds.
std::optional<std::string> FromSections(const std::vector<os::sim::ProfileSection>& sections,
                                        const std::string& section, const std::string& key,
                                        std::uint32_t codePage) {
  using namespace os::sim;
  const ProfileSection* found = FindProfileSection(sections, section, codePage);
  const ProfileKey* k = found ? FindProfileKey(*found, key, codePage) : nullptr;
  return k ? k->value : std::nullopt;
}

// One machine per code page, made once: changing a machine's code page re-keys its files.
fuzz::FuzzMachine& MachineFor(std::uint32_t codePage) {
  static fuzz::FuzzMachine* machines[2] = {nullptr, nullptr};
  fuzz::FuzzMachine*& sim = machines[codePage == 932 ? 1 : 0];
  if (sim == nullptr) {
    sim = new fuzz::FuzzMachine;
    sim->SetCodePage(codePage);
  }
  return *sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint32_t codePage = size > 0 && (data[0] & 1) ? 932 : 1252;
  fuzz::FuzzMachine* sim = &MachineFor(codePage);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  sim->WriteFileText(kIni, bytes);
  std::string section = "Setup", key = "LogFile";
  FirstNames(bytes, &section, &key);
  const std::vector<os::sim::ProfileSection> sections =
      os::sim::ParseProfile(os::sim::DecodeProfile(bytes, codePage));
  for (const auto& [s, k] : {std::pair{section, key}, std::pair{std::string(), std::string()}})
    fuzz::Require(os::sim::LookUpProfile(bytes, s, k, codePage) ==
                  FromSections(sections, s, k, codePage));
  for (std::size_t buffer : {std::size_t{1}, std::size_t{2}, std::size_t{260}, std::size_t{520}}) {
    std::string value = sim->ProfileString(kIni, section, key, "'default'", buffer);
    fuzz::Require(value.size() < buffer);
    fuzz::Require(sim->ProfileString(kIni, "", "", "", buffer).size() < buffer);
  }
  sim->ProfileInt(kIni, section, key, -7);
  sim->ProfileInt(kIni, "Setup", "MultiLanguage", 0);
  return 0;
}
