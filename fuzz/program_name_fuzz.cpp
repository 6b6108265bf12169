// The program name skipped from a full command line whatever bytes its folder's name holds:
// the input's first text names the launcher's folder, the rest are the options, and
// skipping the program name must leave exactly the options, in either code page, quoted
// or not.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "fw/application.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A machine per code page, made once: the skipping asks the system for lead bytes only.
void UseCodePage(std::uint32_t codePage) {
  static fuzz::FuzzMachine* machines[2] = {nullptr, nullptr};
  fuzz::FuzzMachine*& sim = machines[codePage == 932 ? 1 : 0];
  if (sim == nullptr) {
    sim = new fuzz::FuzzMachine;
    sim->SetCodePage(codePage);
  }
  os::SetSystem(sim);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts = fuzz::Split(data, size, 2);
  std::string folder = parts[0];
  folder.erase(std::remove(folder.begin(), folder.end(), '"'), folder.end());
  const std::string& options = parts[1];
  std::size_t first = options.find_first_not_of(" \t");
  const std::string expected = first == std::string::npos ? "" : options.substr(first);
  const std::string program = "C:\\" + folder + "\\setup.exe";
  for (std::uint32_t codePage : {1252u, 932u}) {
    UseCodePage(codePage);
    fuzz::Require(fw::ProgramArguments("\"" + program + "\" " + options) == expected);
    if (std::none_of(folder.begin(), folder.end(), IsBlank))
      fuzz::Require(fw::ProgramArguments(program + " " + options) == expected);
  }
  return 0;
}
