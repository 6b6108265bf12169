// setupsim's option parser over any arguments, and the simulated machine built from what
// it accepts: an option it takes must never crash the machine's set-up (a registry value
// it cannot hold, a program path no program can live at are refused as usage errors), one
// it refuses must say why.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "os/system.h"
#include "os/ui_port.h"
#include "tools/setupsim/machine_setup.h"
#include "tools/setupsim/plan_port.h"
#include "tools/setupsim/scenario.h"

namespace {

// An empty medium folder, made once: the set-up reads the folder it is given.
const std::string& EmptyMedium() {
  static const std::string folder = [] {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / "setupsim_options_fuzz_medium";
    std::filesystem::create_directories(path);
    return path.string();
  }();
  return folder;
}

// One machine, made once and put back after each input: making a machine costs several
// times what setting one up does, and an input that leaves the folders and keys it made
// allocated would be run again by libFuzzer to look for a leak.
fuzz::FuzzMachine& Machine() {
  static fuzz::FuzzMachine* machine = nullptr;
  if (machine == nullptr) {
    machine = new fuzz::FuzzMachine;
    machine->Checkpoint();
  }
  return *machine;
}

// setupsim's port over that machine.
setupsim::PlanPort& Port() {
  static setupsim::PlanPort* port = new setupsim::PlanPort(Machine());
  return *port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args = fuzz::Split(data, size, 16);
  while (!args.empty() && args.back().empty()) args.pop_back();
  std::string error;
  std::optional<setupsim::Scenario> scenario = setupsim::ParseOptions(args, &error);
  if (!scenario) {
    fuzz::Require(!error.empty());
    return 0;
  }
  fuzz::Require(!scenario->mediumFolder.empty());
  scenario->mediumFolder = EmptyMedium();
  setupsim::PlanPort& port = Port();
  std::string prepareError;
  // setupsim makes its port the launcher's ports before setting the machine up (the name of
  // the guard against a second setup is read through them), and so does this.
  os::SetSystem(&port);
  os::SetUi(&port);
  const bool prepared = setupsim::PrepareMachine(*scenario, port, &prepareError);
  os::SetSystem(nullptr);
  os::SetUi(nullptr);
  Machine().Reset();
  port.ClearEvents();
  // What the parse cannot judge alone (a program's path, paths that do not fit together)
  // is refused here, and says why.
  fuzz::Require(prepared || !prepareError.empty());
  return 0;
}
