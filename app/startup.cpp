// The start-up sequence: has the run's plan made, runs every check and preparation step
// in order, stopping at the first refusal, and hands over to the install worker.
#include "app/setup_app.h"
#include "checks/platform.h"
#include "components/identity_component.h"
#include "core/catalogue.h"
#include "core/cmdline.h"
#include "core/icf_copy.h"
#include "core/outcome.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/trusted_files.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/private_files.h"
#include "fw/text.h"
#include "install/install_worker.h"
#include "install/pre_post_commands.h"
#include "install/restart.h"
#include "medium/medium.h"
#include "setup_version.h"
#include "ui/database_dialog.h"
#include "ui/dialog_font.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
#include "ui/strings.h"
#include "ui/wait_box.h"

namespace app {

namespace {

using fw::kPathBuffer;

// The run mode in words, for the setup log.
std::string RunMode() {
  const RunPlan& c = Plan();
  std::string mode = RunModeName(c.mode);
  if (c.remoteStatus) mode += ", status host \"" + c.masterHost + "\"";
  if (!os::sys().WindowStationVisible()) mode += ", window station not visible";
  return mode;
}

// The first line of a run: what ran where, how, with which arguments and language.
void LogRunStart(const std::string& arguments) {
  const RunPlan& c = Plan();
  os::OsVersion v = os::sys().Version();
  std::string windows = std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                        std::to_string(v.build) + (v.csdVersion.empty() ? "" : " " + v.csdVersion);
  WriteSetupLog("Setup starts - %s", std::string("setup.exe ") + SETUP_VERSION_TEXT +
                                         " on Windows " + windows + "; " + RunMode() +
                                         "; arguments: " + MaskSecrets(arguments) + "; language " +
                                         c.language);
}

// A choice that was not made: the user cancelled it, or, on a window station no one sees,
// the dialog was refused at once.
Ending NoChoiceEnding() { return NoOneSees() ? Ending::kNoOneToAnswer : Ending::kUserCancelled; }

// A refusal that the master setup or status host hears about as a plain failure.
int StopAndReport(Ending ending) {
  ReportFailure("");
  return StopWith(ending);
}

// A run without a quiet switch where no one sees the screen: its dialogs, the plug-in's
// and the installer's full interface would wait for an answer no one can give, holding
// the product's guard. It ends before anything runs, and says how to run it unattended.
int StopForNoOneToAnswer() {
  WriteSetupLog("InitInstance - %s",
                "the setup was started without /q on a window station that is not visible: no "
                "one can answer its dialogs or the installer's; run it with /q (or /qn).");
  ReportFailure(
      "Setup cannot continue: no one can answer on this window station; run the setup with /q.");
  return StopWith(Ending::kNoOneToAnswer);
}

}  // namespace

CSetupApp::CSetupApp() { ui::SetWaitBoxFont(0); }

CSetupApp::~CSetupApp() { ui::SetWaitBoxFont(0); }

void CSetupApp::SetAppTitle() { m_pszAppName = m_strSetupTitle; }

std::uint32_t EnablePrivilege(const std::string& name, int enable) {
  // Non-zero when the last error afterwards is 0: a privilege the token lacks leaves
  // ERROR_NOT_ALL_ASSIGNED behind although the call itself succeeds.
  return os::sys().AdjustPrivilege(name, enable != 0) == os::kErrorSuccess ? 1 : 0;
}

int StopForPathTooLong(const std::string& launcherPath) {
  const char* what = launcherPath.empty() ? "the TEMP folder" : "the folder of setup.exe";
  if (!launcherPath.empty())
    WriteSetupLog("InitInstance - the path of setup.exe is longer than 259 characters: %s",
                  launcherPath);
  // The catalogue lies in the folder that cannot be named: the text is the launcher's own.
  const std::string text =
      std::string("Setup cannot continue: the path of ") + what + " is longer than 259 characters.";
  if (!Plan().quiet()) InformUser("InitInstance", text, os::kMbOk | os::kMbIconError);
  ReportFailure(text);
  return StopWith(Ending::kPathTooLong);
}

int CSetupApp::InitInstance() {
  const RunPlan& c = Plan();
  m_pCtl3d = std::make_unique<CCtl3dLoader>(true);

  const PathFit fit = LocateLauncher();
  ParseCommandLine();
  if (!fit.launcher) return StopForPathTooLong(os::sys().ModuleFileName());
  if (!fit.temp) return StopForPathTooLong("");
  if (!c.quiet() && NoOneSees()) return StopForNoOneToAnswer();
  // A killed run leaves its private folder (its setup.icf copy, the identity component's
  // response file) behind, passwords and all.
  fw::RemoveLeftoverPrivateFolders(
      {kSetupIcfName, components::kResponseWorkingCopyName, components::kResponseFileName});
  if (!UseIcfFile()) return 0;
  ReadSetupSettings();
  LogRunStart(m_lpCmdLine);
  CreateDialogFont();
  TitleWithProductName();
  ReportInstallerLogPath();
  // A setup log that went elsewhere before the command line named who follows the run.
  ReportSetupLogElsewhere();

  if (CheckSingleInstance()) return StopWith(Ending::kAnotherSetupRunning);
  if (!CheckPlatform()) return StopWith(Ending::kPlatformRefused);
  if (!CheckBlockRules()) return StopWith(Ending::kBlockRule);
  if (!ChooseDatabase()) return StopAndReport(NoChoiceEnding());
  const std::string startLanguage = c.language;
  if (!SettleLanguage()) return StopAndReport(NoChoiceEnding());
  if (c.language != startLanguage) WriteSetupLog("SettleLanguage - language %s", c.language);
  if (!ShowMainWindow()) return StopAndReport(Ending::kMainWindowFailed);

  // Only asked for: a token that may not hold the privilege installs all the same.
  if (checks::IsOsVersionAtLeast(4, 0, 0)) EnablePrivilege("SeDebugPrivilege", 1);
  // A failed engine update is logged and reported; the product's installer still runs.
  if (!c.masterSetup()) UpdateInstallerEngine();
  // Always 1: a command that fails is the medium's matter, not a reason to stop.
  install::RunPreInstallCommands();
  // Its checks end the process themselves; a missing Ingres node does not stop the product.
  if (IcfAsksForSharedComponents(c.setupIcfPath)) InstallSharedComponents();
  if (!AskUpgradePlugin()) return StopAndReport(Ending::kPluginRefused);
  if (!c.masterSetup() && RunMsmSetup()) {
    install::PromptRestart(kMsgRestartBeforeInstall);
    return StopWith(Ending::kRestartBeforeInstall);
  }
  if (!ChoosePackage()) return 0;
  if (!StartInstallWorker()) return StopAndReport(Ending::kWorkerNotStarted);
  return 1;
}

// The Windows folder, and the launcher's own folder with its setup.inf. A path cut at its
// 260-byte buffer names another folder: a parent's setup.inf, or a log and a configuration
// copy beside someone else's files. Such a run reads nothing.
CSetupApp::PathFit CSetupApp::LocateLauncher() {
  os::System& sys = os::sys();
  m_strWindowsDir = fw::CutToBuffer(sys.WindowsDirectory(), kPathBuffer) + "\\";
  const std::string module = sys.ModuleFileName();
  PathFit fit;
  fit.launcher = module.size() < kPathBuffer;
  fit.temp = sys.TempPath().size() < kPathBuffer;
  fw::PathParts self = fw::SplitPath(fw::CutToBuffer(module, kPathBuffer));
  m_strDrive = self.drive;
  m_strDir = self.dir;
  if (fit.launcher) DecideLauncherFolder(m_strDrive + m_strDir);
  return fit;
}

// The install configuration file in use: the medium's for a status host, the master's for
// a pushed install, otherwise setup.icf in TEMP, which the user's answers may go into and
// where the medium's programs and the package's custom actions read them. 0 when the run
// ends: the copy failed, or another user's file lies where the readers look, which is
// neither used nor replaced by a copy elsewhere that they would not find.
int CSetupApp::UseIcfFile() {
  const RunPlan& c = Plan();
  if (c.remoteStatus) {
    DecideConfigurationFile(c.setupDir + kSetupIcfName);
  } else if (!c.masterSetup()) {
    DecideConfigurationFile(fw::CutToBuffer(os::sys().TempPath(), kPathBuffer) + kSetupIcfName);
    switch (PrepareIcfCopy(c.setupIcfPath)) {
      case IcfPreparation::kReady:
        break;
      case IcfPreparation::kNotCopied:
        return StopWith(Ending::kConfigurationNotCopied);
      case IcfPreparation::kOtherOwner:
        InformUser("UseIcfFile",
                   "Setup cannot continue: " + c.setupIcfPath +
                       " was made by another user. Remove it, or have an administrator remove "
                       "it, and run the setup again.",
                   os::kMbOk | os::kMbIconError);
        return StopWith(Ending::kForeignConfiguration);
    }
  }
  return 1;
}

void CSetupApp::ReadSetupSettings() {
  DeleteStaleSetupExeLog();
  ReadMediumOptions(Plan().setupInfPath, &m_options);
  DecideSettings(m_options);
}

void CSetupApp::TitleWithProductName() {
  ProductNameResult product = ResolveProductName();
  if (product.lookedUp) m_strProductName = product.name;
  if (product.name.empty()) return;
  m_strSetupTitle = fw::FormatText(GetMessageText(kMsgSetupTitle), {product.name});
  SetAppTitle();
}

// A master setup learns where the installer writes its log.
void CSetupApp::ReportInstallerLogPath() {
  const RunPlan& c = Plan();
  if (c.msiLogRequested)
    ReportToMaster(cls::kStatusInstallerLog, cls::kLevelProgress, "\"" + InstallerLogPath() + "\"");
}

// The language of a multi-language medium: the user's choice, or in a quiet run the
// medium's localized folder or the quiet rule. 0 when the user cancelled.
int CSetupApp::SettleLanguage() {
  const RunPlan& c = Plan();
  if (!c.multiLanguage) return 1;
  if (!c.quiet()) return ChooseLanguage();
  DecideUnattendedLanguage();
  return 1;
}

// The database of a SAP agent medium that offers the choice. It is asked where the
// language is asked, in interactive runs of a multi-language medium, and first.
int CSetupApp::ChooseDatabase() {
  const RunPlan& c = Plan();
  if (!c.multiLanguage || c.quiet() || !ui::HasDatabaseChoice()) return 1;
  ui::DatabaseChoice choice;
  if (!ui::ChooseDatabase(&choice)) return 0;
  DecideDatabase(choice.package, choice.folder);
  return 1;
}

int CSetupApp::ChooseLanguage() {
  std::string language;
  if (!ui::ChooseLanguage(&language)) return 0;
  DecideChosenLanguage(language);
  return 1;
}

int CSetupApp::ShowMainWindow() {
  auto* window = new ui::CMainWnd();
  if (!window->CreateMainWindow(m_strSetupTitle)) {
    window->DestroyFrame();
    return 0;
  }
  m_pMainWnd = window;
  window->PaintNow();
  return 1;
}

// The plug-in's before-upgrade call: a pushed install of a base product hands it the
// master's configuration file. Its restart request is kept; any other answer but 0 stops.
int CSetupApp::AskUpgradePlugin() {
  const RunPlan& c = Plan();
  int answer = (c.masterSetup() && c.baseProduct) ? CallBeforeUpgrade(1, &c.setupIcfPath)
                                                  : CallBeforeUpgrade(c.quiet() ? 1 : 0, nullptr);
  if (answer == os::kMsiRebootRequired) {
    RecordRestartDue();
  } else if (answer != 0) {
    WriteSetupLog("CallBeforeUpgrade - the upgrade plug-in answered %s; the setup ends.",
                  std::to_string(answer));
    return 0;
  }
  return 1;
}

// The package of the install: the database dialog's, else setup.inf's full package, else
// its minor-update package.
int CSetupApp::ChoosePackage() {
  const RunPlan& c = Plan();
  if (DecidePackage(m_options)) return 1;
  // A medium that names no package is told to the interactive user; an unattended run
  // must not wait on a box that nobody answers, and a folder that is no medium at all (no
  // setup.inf) ends silently.
  bool medium = fw::FileExists(c.setupInfPath);
  if (medium)
    WriteSetupLog("ChoosePackage - refused: setup.inf names no package (%s)", "MSIPKG, MINORPKG");
  if (!c.quiet() && medium) InformUser("ChoosePackage", ui::kStringSetupCannotContinue, os::kMbOk);
  return StopAndReport(medium ? Ending::kNoPackage : Ending::kNoMedium);
}

int CSetupApp::StartInstallWorker() {
  m_hWorkerThread =
      fw::BeginThread([] { return install::InstallWorker(nullptr); }, os::kThreadPriorityHighest);
  return m_hWorkerThread != 0 ? 1 : 0;
}

int CSetupApp::ExitInstance() {
  os::System& sys = os::sys();
  if (m_pCtl3d) {
    m_pCtl3d->Unload();
    m_pCtl3d.reset();
  }
  if (m_hInstanceMutex != 0) {
    sys.CloseHandle(m_hInstanceMutex);
    m_hInstanceMutex = 0;
  }
  ui::SetWaitBoxFont(0);
  ui::DeleteDialogFont(m_hDialogFont);
  m_hDialogFont = 0;
  if (m_hWorkerThread != 0) {
    sys.CloseHandle(m_hWorkerThread);
    m_hWorkerThread = 0;
  }
  // Every way out; one that waits for a restart to run the setup again keeps a copy that
  // was in TEMP before the run.
  RemoveIcfCopy(Result().ending == Ending::kRestartBeforeInstall);
  return static_cast<int>(FinishRun());
}

}  // namespace app
