#include "install/install_result.h"

#include "core/catalogue.h"
#include "core/icf_copy.h"
#include "core/outcome.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/unseen.h"
#include "fw/application.h"
#include "fw/buffers.h"
#include "fw/system_text.h"
#include "fw/text.h"
#include "install/after_install.h"
#include "install/pre_post_commands.h"
#include "install/restart.h"
#include "install/upgrade_plugin.h"
#include "medium/medium.h"
#include "os/system.h"
#include "ui/main_window.h"

namespace install {

namespace {

constexpr std::size_t kFormattedText = 1024;
constexpr const char* kStartFailureAdvice =
    "Check that the Windows Installer is installed and that the setup files can be read, "
    "then run the setup again. The setup log %s has the details.";
constexpr const char* kUsualSetupLog = "_SETUP.LOG in the TEMP folder";
constexpr const char* kMessage10Default =
    "Installation failure.  Please check the setup log for detail.";

// The text that tells why the installer failed. An operator looks the code up, so the text
// carries it: the system's text with the number beside it ("File not found. (2)"); for a
// code the system has no text for, message 10 (which names the installer's log) followed
// by "(error <n>)", or "error <n>" alone when message 10 is empty. 1603, the installer's
// "fatal error", says nothing that its log does not: message 10 replaces it as it stands.
std::string FailureTextFor(std::uint32_t code) {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  const std::string number = std::to_string(code);
  std::optional<std::string> systemText = fw::SystemErrorText(code);
  if (code != os::kMsiFatalError && systemText)
    return fw::TrimRight(*systemText) + " (" + number + ")";
  std::string message10 =
      sys.ProfileString(c.setupResPath, c.language, std::to_string(app::kMsgInstallFailure),
                        kMessage10Default, fw::kPathBuffer);
  if (message10.empty())
    return systemText ? fw::TrimRight(*systemText) + " (" + number + ")" : "error " + number;
  return fw::CutToBuffer(
      fw::FormatText(app::CatalogueLineBreaks(message10), {app::InstallerLogPath()}) +
          (systemText ? "" : " (error " + number + ")"),
      kFormattedText);
}

void ReportOutcome(const WorkerRun& run) {
  using app::HostForm;
  if (!run.failureText.empty()) {
    app::ReportToBoth(cls::kStatusFailed, cls::kLevelError, run.failureText, HostForm::kText);
  } else if (app::Result().rebootNeeded) {
    app::Report(cls::kStatusRestartNeeded, cls::kLevelDone,
                fw::FormatText(app::GetMessageText(app::kMsgRestartReport)), HostForm::kShort);
    PromptRestart(app::kMsgRestartAfterInstall);
  } else {
    app::Report(cls::kStatusInstalled, cls::kLevelDone, "", HostForm::kShort);
  }
}

}  // namespace

void HandleInstallResult(WorkerRun& run) {
  const app::RunPlan& c = app::Plan();

  if (fw::EqualsNoCase(c.productCode, "ZODIDEZ") && run.resultCode == os::kMsiInstallInProgress &&
      WaitCheckInstallStatus(c.msiLogPath))
    run.resultCode = 0;
  const app::InstallerResult meaning = app::MeaningOfInstallerCode(run.resultCode);
  if (!meaning.installed) run.failureText = FailureTextFor(run.resultCode);

  if (IsProductInstalled()) {
    CallAfterUpgrade(c.setupInfPath, c.language, c.quiet() ? 1 : 0);
    RunPostInstallCommands();
  }

  if (AddPermissionToNTBRootReg() == 1)
    app::WriteSetupLog("Success call AddPermissionToNTBRootReg() function.%s", "");
  else
    app::WriteSetupLog("Failed call AddPermissionToNTBRootReg() function.%s", "");

  app::RemoveIcfCopy();

  if (TakeRebootRequest() || meaning.restartDue) app::RecordRestartDue();
  if (meaning.restartUnderWay) app::RecordRestartStarted();

  ReportOutcome(run);
}

void HandleStartFailure(WorkerRun& run) {
  const app::RunPlan& c = app::Plan();
  std::string message = fw::CutToBuffer(
      fw::FormatText(app::GetMessageText(app::kMsgInstallerNotStarted), {run.packagePath}),
      fw::kPathBuffer);
  std::string statusText = "\"" + message + "\"";
  // The interactive user learns why nothing was installed, and what to do about it.
  if (!c.quiet()) {
    std::string box =
        message + "\r\n\r\n" +
        fw::TrimRight(fw::SystemErrorText(run.resultCode)
                          .value_or("System error " + std::to_string(run.resultCode) + ".")) +
        "\r\n\r\n" +
        fw::FormatText(kStartFailureAdvice,
                       {app::SetupLogElsewhere().empty() ? std::string(kUsualSetupLog)
                                                         : app::SetupLogElsewhere()});
    app::InformUser("InstallWorker", box, os::kMbOk | os::kMbIconError);
  }
  cls::StatusCode code =
      app::Result().rebootNeeded ? cls::kStatusRestartNeeded : cls::kStatusFailed;
  app::ReportToBoth(code, cls::kLevelError, statusText, app::HostForm::kShort);
  if (app::Result().rebootNeeded) PromptRestart(app::kMsgRestartAfterInstall);
}

void CompleteInstall(WorkerRun&) {
  RegisterMsiServerIfMissing();
  fw::Application* app = fw::App();
  if (app == nullptr) return;
  if (app->m_pMainWnd != nullptr && app->m_pMainWnd->PostToWindow(ui::kWmSetupFinished, 0, 0))
    return;
  // No window to close: end the message loop directly, or the program never ends.
  os::sys().PostThreadMessage(app->m_nThreadID, os::kWmQuit, 0, 0);
}

}  // namespace install
