#include "install/restart.h"

#include "cls/kelm_registry.h"
#include "cls/msi_version.h"
#include "core/catalogue.h"
#include "core/outcome.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/trusted_files.h"
#include "core/unseen.h"
#include "fw/application.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/process.h"
#include "fw/registry.h"
#include "fw/system_text.h"
#include "fw/text.h"
#include "install/msiexec_command.h"
#include "install/process_runner.h"
#include "medium/medium.h"
#include "os/system.h"

namespace install {

namespace {

constexpr std::uint32_t kRebootAndForce = os::kEwxReboot | os::kEwxForce;
constexpr const char* kShutdownPrivilege = "SeShutdownPrivilege";
constexpr const char* kRunOnceKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// A question no one can see is answered No at once: no restart is started, and the exit
// code says that one is due.
bool AnsweredYes(const std::string& text) {
  if (app::NoOneSees()) {
    app::WriteSetupLog(
        "PromptRestart - not asked, the window station is not visible; no restart: %s", text);
    return false;
  }
  return fw::AppMessageBox(text, os::kMbYesNo | os::kMbIconWarning) == os::kIdYes;
}

// A component setup's program, beside the launcher unless given as a full path.
struct ComponentPath {
  std::string full;
  std::string folder;
};
ComponentPath ResolveComponent(const std::string& name) {
  const app::RunPlan& c = app::Plan();
  ComponentPath path;
  std::string given = fw::InFolder(c.setupDir, name);
  if (!os::sys().FullPathName(given, fw::kPathBuffer, &path.full)) path.full = given;
  fw::PathParts parts = fw::SplitPath(path.full);
  path.folder = parts.drive + parts.dir;
  return path;
}

// Starts a component setup (the program by its full path) detached, from its own folder;
// waits for it without serving messages. False when it cannot be started.
bool RunComponentSetup(const std::string& program, const std::string& commandLine,
                       const std::string& folder, cls::StatusCode startedStatus,
                       std::uint32_t* exitCode) {
  return StartDetached(
      {program, commandLine, folder}, fw::Wait::UntilEnd(), exitCode, [startedStatus] {
        app::ReportToHost(startedStatus, cls::kLevelProgress, app::HostForm::kShort);
      });
}

// Asks Windows to restart. A request Windows takes is remembered: the exit code then tells
// the deployment tool that the machine is going down.
void AskWindowsToRestart() {
  if (os::sys().ExitWindows(kRebootAndForce)) app::RecordRestartStarted();
}

}  // namespace

std::uint32_t RestartWindows() {
  os::System& sys = os::sys();
  sys.AdjustPrivilege(kShutdownPrivilege, true);
  AskWindowsToRestart();
  return sys.AdjustPrivilege(kShutdownPrivilege, false);
}

void PromptRestart(int messageNumber) {
  // A restart already under way is not asked about again.
  if (app::Result().restartStarted) return;
  std::string text = app::GetMessageText(messageNumber);
  if (app::Plan().quiet() || fw::EqualsNoCase(text, app::kMissingText) || !AnsweredYes(text))
    return;
  if (os::sys().Version().platformId == os::kPlatformNt)
    RestartWindows();
  else
    AskWindowsToRestart();
}

int TakeRebootRequest() {
  cls::CKelmRegistry registry(1, nullptr);
  fw::RegistryKey key(os::kHkeyLocalMachine, cls::CKelmRegistry::m_sTessmarkKey, os::kKeyAllAccess);
  std::optional<std::string> data = key.Query("reboot", 4);
  if (!data) return 0;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < data->size() && i < 4; ++i)
    value |= std::uint32_t(static_cast<std::uint8_t>((*data)[i])) << (8 * i);
  os::sys().RegDeleteValue(key.get(), "reboot");
  return value == 1 ? 1 : 0;
}

int UpdateInstallerEngine() {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  if (cls::IsMsiVersionOK(0)) return 0;
  std::string program = sys.ProfileString(c.setupInfPath, app::kSectionComponents,
                                          app::kKeyMsiSetup, "", fw::kPathBuffer);
  if (program.empty()) return 0;
  if (!RunEngineSetup(program)) return 0;
  fw::RegistryKey runOnce(os::kHkeyLocalMachine, kRunOnceKey, os::kKeyAllAccess);
  if (runOnce.Query("setup", fw::kPathBuffer)) sys.RegDeleteValue(runOnce.get(), "setup");
  app::RecordRestartDue();
  return 1;
}

int RunEngineSetup(std::string program) {
  const app::RunPlan& c = app::Plan();
  ComponentPath path = ResolveComponent(program);
  // Held from its check until it ends; an absent one is not started, as one that could not
  // start: another user could put a program there first.
  bool absent = false;
  const fw::HeldFile held = app::HoldToHandOver("the engine setup", path.full, &absent);
  if (!absent && !held.Passes()) return 0;
  std::uint32_t code = 0;
  // An engine setup that could not even start has updated nothing: no restart is due.
  if (absent || !RunComponentSetup(path.full, QuotedProgram(path.full) + " /Q", path.folder,
                                   cls::kStatusEngineSetupStarted, &code)) {
    app::WriteSetupLog("RunEngineSetup - Failed to launch %s", path.full);
    return 0;
  }
  app::RecordInstallerExitCode(code);
  const app::InstallerResult meaning = app::MeaningOfInstallerCode(code);
  if (meaning.restartUnderWay) {
    app::RecordRestartStarted();
  } else if (code != 0) {
    // A restart that is due is sent in the failure form with the system's text, as master
    // setups have always read an engine update that needs one.
    std::string text = fw::SystemErrorText(code).value_or("");
    if (!c.quiet() && meaning.restartDue &&
        AnsweredYes(app::GetMessageText(app::kMsgRestartBeforeInstall)))
      AskWindowsToRestart();
    app::ReportToHost(cls::kStatusFailed, cls::kLevelError, app::HostForm::kText, text);
  }
  return meaning.installed ? 1 : 0;
}

int RunMsmSetup() {
  const app::RunPlan& c = app::Plan();
  std::string package = os::sys().ProfileString(c.setupInfPath, app::kSectionComponents,
                                                app::kKeyMsmSetup, "", fw::kPathBuffer);
  if (package.empty()) return 0;
  ComponentPath path = ResolveComponent(package);
  // Held from its check until the installer ends, as the product's package is. An absent
  // one is not handed over: the run goes on as after the installer's own failure to open it
  // (1619), without the installer.
  bool absent = false;
  const fw::HeldFile held = app::HoldToHandOver("the component package", path.full, &absent);
  if (!absent && !held.Passes()) return 0;
  const std::string command = ComponentPackageCommandLine(path.full);
  std::uint32_t code = app::kExitPackageOpenFailed;
  if (!absent && !RunComponentSetup(SystemProgramPath("msiexec.exe"), command, path.folder,
                                    cls::kStatusComponentSetupStarted, &code))
    return 0;
  const app::InstallerResult meaning = app::MeaningOfInstallerCode(code);
  if (!meaning.installed)
    app::ReportToHost(cls::kStatusFailed, cls::kLevelError, app::HostForm::kText,
                      fw::SystemErrorText(code).value_or(""));
  // Restarting already (1641) or due (3010): the product waits for the restart either way.
  if (!meaning.restartDue) return 0;
  if (meaning.restartUnderWay) app::RecordRestartStarted();
  app::ReportToHost(cls::kStatusComponentRestartNeeded, cls::kLevelDone, app::HostForm::kShort);
  return 1;
}

}  // namespace install
