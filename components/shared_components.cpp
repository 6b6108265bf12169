// The management database install and the order of the shared components.
#include "components/shared_components.h"

#include "cls/setup_icf.h"
#include "components/heartbeat.h"
#include "components/identity_component.h"
#include "components/ingres_vnode.h"
#include "components/registry_files.h"
#include "core/cmdline.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "install/process_runner.h"
#include "medium/medium.h"

namespace components {

namespace {

constexpr const char* kSection = app::kSectionPreInstallScc;
constexpr int kMaxKdbConversions = 3;

// The installer command of setup.inf, or empty when there is none to run.
std::string ReadKdbCommandFormat() {
  std::string format = os::sys().ProfileString(app::Plan().setupInfPath, kSection,
                                               app::kKeyCommandKdb, "", kPathBuffer);
  // A trial format with empty arguments checks the value; an empty value means nothing is to run.
  if (format.empty() || KdbCommandLine(format, "", "", "")) return format;
  app::WriteMsiLogLine("Setup.exe: Command_KDB is not a command format and is not run: " + format);
  return std::string();
}

std::string ReadKdbMessage() {
  return os::sys().ProfileString(app::Plan().setupInfPath, kSection, app::kKeyMessageKdb, "",
                                 kPathBuffer);
}

// Runs the installer and checks that the system's II_SYSTEM names the folder it was to
// install into; a mismatch ends the setup.
void RunKdbInstaller(const std::string& format, const std::string& folder,
                     const std::string& responseName, const std::string& logPrefix,
                     const std::string& mismatchLine) {
  std::string message = ReadKdbMessage();
  // The "%s" conversions take the folder, the configuration path and the response name, in that
  // order.
  std::string commandLine =
      KdbCommandLine(format, folder, app::Plan().setupIcfPath, responseName).value_or("");
  app::WriteMsiLogLine(logPrefix + commandLine);
  install::RunCommandInDirAndWait(commandLine, nullptr, message);
  std::string location;
  // A missing II_SYSTEM, or one naming another folder (compared without regard to case), ends the
  // process here.
  if (!ReadRegistryString(os::kHkeyLocalMachine, kSystemEnvironmentKey, "II_SYSTEM", &location) ||
      !fw::SamePathNoCase(location, folder)) {
    app::WriteMsiLogLine(mismatchLine);
    EndSetupProcess();
  }
}

std::string IngresFolderOrEnd() {
  std::string folder = IngresFolder();
  if (folder.empty()) {
    app::WriteMsiLogLine("Setup.exe: Can not find ProgramFilesDir");
    EndSetupProcess();
  }
  return folder;
}

void InstallLocalDatabase() {
  app::WriteMsiLogLine("Setup.exe: Install KDB");
  std::string format = ReadKdbCommandFormat();
  if (format.empty()) return;
  std::string folder;
  // The Ingres installation's own II_SYSTEM comes first; only without it is the Program Files
  // folder used, and an unknown Program Files ends the setup.
  if (!ReadRegistryString(os::kHkeyLocalMachine, kIngresInstallationKey, "II_SYSTEM", &folder))
    folder = IngresFolderOrEnd();
  RunKdbInstaller(format, folder, "scc.rsp", "Setup.exe: KDB Install command: ",
                  "Setup.exe: KDB Install location does not match II_SYSTEM");
  app::WriteMsiLogLine("Setup.exe: Install Ingres KDB completed!");
}

// 1, or the virtual node's result when Ingres Net was installed.
int InstallIngresNet(const cls::CSetupIcf& icf) {
  std::optional<std::string> hostName = os::sys().HostName(kPathBuffer);
  if (!hostName) app::WriteMsiLogLine("Setup.exe: Using existing KDB. Can not get local host name");
  // The database host is this computer, so no Ingres Net is needed; a host name that cannot be
  // read is compared as empty.
  if (fw::EqualsNoCase(icf.KDBHost(), hostName.value_or(""))) return 1;

  app::WriteMsiLogLine("Setup.exe: Install Ingres NET");
  std::string format = ReadKdbCommandFormat();
  // No valid command: nothing is installed, and the result stays 1.
  if (format.empty()) return 1;
  std::string folder = IngresFolderOrEnd();
  RunKdbInstaller(format, folder, "ingresnet.rsp", "Setup.exe: Ingres Net Install command: ",
                  "Setup.exe: Ingres NET Install location does not match II_SYSTEM");
  app::WriteMsiLogLine("Setup.exe: Install Ingres NET completed!");
  // The virtual node's 1 or 0 becomes the result of the whole install.
  return CreateIngresVnode();
}

}  // namespace

std::optional<std::string> KdbCommandLine(const std::string& format, const std::string& folder,
                                          const std::string& icfPath,
                                          const std::string& responseName) {
  fw::FormatShape shape = fw::InspectFormat(format);
  // "%s %s %s" passes; four conversions, or any one like "%d", gives nullopt.
  if (shape.conversions > kMaxKdbConversions || !shape.onlyStrings) return std::nullopt;
  return fw::FormatText(format, {folder, icfPath, responseName});
}

int InstallSharedComponents(const std::string& launcherCommandLine) {
  // Started before anything is logged or installed; the destructor stops it too, and
  // EndSetupProcess stops it on fatal paths.
  CHeartbeat heartbeat;
  heartbeat.Start();
  int result = 1;
  // Secrets are masked before the command line reaches the log.
  app::WriteMsiLogLine(app::MaskSecrets(launcherCommandLine));
  cls::CSetupIcf icf(app::Plan().setupIcfPath);
  // Only the exact text "YES" installs the local database; any other value takes the Ingres Net
  // path.
  if (icf.LocalKDB() == "YES")
    InstallLocalDatabase();
  else
    result = InstallIngresNet(icf);
  // The result is ignored: a failed install ends the process inside InstallIdentityComponent.
  if (icf.LocaleKSM() == "YES") InstallIdentityComponent();
  heartbeat.Stop();
  return result;
}

}  // namespace components
