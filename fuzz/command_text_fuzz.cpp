// A medium's command text (pre- and post-install commands, component setups): what it
// starts is a full path found from the launcher's folder, whatever the current folder is,
// and that path leads its command line.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "fw/paths.h"
#include "install/process_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScopedFuzzMachine* sim = [] {
    auto* machine = new fuzz::ScopedFuzzMachine;
    (*machine)->SetModuleFileName("D:\\media\\setup.exe");
    (*machine)->MakeDirectory("C:\\cur");
    return machine;
  }();
  const std::string command(reinterpret_cast<const char*>(data), size);
  if (command.find('\0') != std::string::npos) return 0;

  install::ResolvedCommand first, second;
  (*sim)->SetCurrentDirectory("C:\\");
  bool resolved = install::ResolveCommand(command, &first);
  (*sim)->SetCurrentDirectory("C:\\cur");
  fuzz::Require(install::ResolveCommand(command, &second) == resolved);
  if (!resolved) return 0;
  fuzz::Require(first.program == second.program && first.commandLine == second.commandLine);
  fuzz::Require(fw::IsRootedPath(first.program));
  fuzz::Require(first.commandLine.rfind(install::QuotedProgram(first.program), 0) == 0);
  return 0;
}
