// setup.inf's [Upgrade] GUIDLL, whose "%s" takes the language folder.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/upgrade_plugin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One machine is made once and kept for every input.
  static fuzz::ScopedFuzzMachine* sim = new fuzz::ScopedFuzzMachine;
  // The first text is written as setup.inf's GUIDLL value. The second is the language folder that
  // its "%s" takes.
  auto parts = fuzz::Split(data, size, 2);
  (*sim)->WriteFileText("D:\\setup.inf", "[Upgrade]\r\nGUIDLL=" + parts[0] + "\r\n");
  std::string name = install::PluginLibraryName("D:\\setup.inf", parts[1]);
  fuzz::Require(name.size() <= 259 + 259 * parts[1].size());
  return 0;
}
