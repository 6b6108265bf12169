#include "install/pre_post_commands.h"

#include "core/run_plan.h"
#include "fw/buffers.h"
#include "fw/text.h"
#include "install/process_runner.h"
#include "medium/medium.h"
#include "os/system.h"

namespace install {

namespace {

constexpr std::size_t kValueBuffer = fw::kPathBuffer;

// Runs Command1, Command2, ... of the section, each with its message, up to the first
// index whose command is missing or empty.
int RunCommandList(const std::string& section) {
  os::System& sys = os::sys();
  const std::string& inf = app::Plan().setupInfPath;
  for (int n = 1;; ++n) {
    std::string index = fw::ToDecimal(n);
    std::string command =
        sys.ProfileString(inf, section, app::kKeyCommand + index, "", kValueBuffer);
    if (command.empty()) break;
    std::string message =
        sys.ProfileString(inf, section, app::kKeyMessage + index, "", kValueBuffer);
    RunCommandAndWait(command, message);
  }
  return 1;
}

}  // namespace

int RunPreInstallCommands() { return RunCommandList(app::kSectionPreInstall); }

int RunPostInstallCommands() { return RunCommandList(app::kSectionPostInstall); }

}  // namespace install
