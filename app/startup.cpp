// The start-up sequence: fills the setup context, runs every check and preparation step
// in order, stopping at the first refusal, and hands over to the install worker.
#include "app/catalogue.h"
#include "app/medium.h"
#include "app/outcome.h"
#include "app/setup_app.h"
#include "app/setup_context.h"
#include "app/setup_log.h"
#include "checks/platform.h"
#include "cls/remote_mailslot.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "fw/text_file.h"
#include "install/install_worker.h"
#include "install/pre_post_commands.h"
#include "install/restart.h"
#include "ui/dialog_font.h"
#include "ui/main_window.h"
#include "ui/strings.h"

namespace app {

namespace {

constexpr std::size_t kPathBuffer = 260;
constexpr std::size_t kIcfLineBuffer = 1024;
CSetupApp* g_setupApp = nullptr;

bool FileExists(const std::string& path) {
  return os::sys().FileAttributes(path) != os::kInvalidFileAttributes;
}

}  // namespace

CSetupApp* TheApp() { return g_setupApp; }

CSetupApp::CSetupApp() { g_setupApp = this; }

CSetupApp::~CSetupApp() {
  if (g_setupApp == this) g_setupApp = nullptr;
}

std::string CSetupApp::GetSetupDir() const { return Ctx().setupDir; }

void CSetupApp::SetAppTitle() { m_pszAppName = m_strSetupTitle; }

void ReportFailure(std::string text) {
  const SetupContext& c = Ctx();
  if (c.masterSetup) {
    cls::CRemoteMailslot::SendStatus(c.masterHost, 26, 3, c.productCode, text);
  } else if (c.remoteStatus) {
    if (text.empty()) text = GetMessageText(kMsgFailureReport);
    cls::CRemoteMailslot::SendStatus(c.masterHost, 26, 3, text);
  }
}

int IsDirectory(const std::string& path) {
  std::uint32_t attributes = os::sys().FileAttributes(path);
  return attributes != os::kInvalidFileAttributes && (attributes & os::kFileAttributeDirectory);
}

std::uint32_t EnablePrivilege(const std::string& name, int enable) {
  // Non-zero when the last error afterwards is 0: a privilege the token lacks leaves
  // ERROR_NOT_ALL_ASSIGNED behind although the call itself succeeds.
  return os::sys().AdjustPrivilege(name, enable != 0) == os::kErrorSuccess ? 1 : 0;
}

int PrepareIcfCopy(const std::string& path) {
  os::System& sys = os::sys();
  if (FileExists(path)) return 1;
  std::string source = fw::LauncherFolder() + kSetupIcfName;
  if (!FileExists(source)) return 1;
  if (!sys.CopyFile(source, path, false)) return 0;
  std::uint32_t attributes = sys.FileAttributes(path);
  if (attributes != os::kInvalidFileAttributes && (attributes & os::kFileAttributeReadOnly))
    sys.SetFileAttributes(path, attributes & ~os::kFileAttributeReadOnly);
  return 1;
}

void RemoveIcfCopy() {
  const SetupContext& c = Ctx();
  if (c.remoteStatus || c.masterSetup || c.setupIcfPath.empty()) return;
  if (FileExists(c.setupIcfPath)) os::sys().DeleteFile(c.setupIcfPath);
}

int StopForPathTooLong(const std::string& launcherPath) {
  const char* what = launcherPath.empty() ? "the TEMP folder" : "the folder of setup.exe";
  if (!launcherPath.empty())
    WriteSetupLog("InitInstance - the path of setup.exe is longer than 259 characters: %s",
                  launcherPath);
  // The catalogue lies in the folder that cannot be named: the text is the launcher's own.
  const std::string text =
      std::string("Setup cannot continue: the path of ") + what + " is longer than 259 characters.";
  if (!Ctx().quiet) fw::AppMessageBox(text, os::kMbOk | os::kMbIconError);
  ReportFailure(text);
  return StopWith(Ending::kPathTooLong);
}

bool IcfAsksForSharedComponents(const std::string& icfPath) {
  fw::TextFileReader file(icfPath);
  std::string line;
  while (file.ReadString(kIcfLineBuffer - 1, &line))
    if (fw::Contains(line, kSccMarker)) return true;
  return false;
}

int CSetupApp::InitInstance() {
  os::System& sys = os::sys();
  SetupContext& c = Ctx();
  int result = 1;

  c.rebootNeeded = 0;
  m_pCtl3d = std::make_unique<CCtl3dLoader>(true);

  m_strWindowsDir = fw::CutToBuffer(sys.WindowsDirectory(), kPathBuffer) + "\\";
  // A path cut at its 260-byte buffer names another folder: a parent's setup.inf, or a log
  // and a configuration copy beside someone else's files. Such a run reads nothing.
  const std::string module = sys.ModuleFileName();
  const bool launcherPathCut = module.size() >= kPathBuffer;
  const bool tempPathCut = sys.TempPath().size() >= kPathBuffer;
  fw::PathParts self = fw::SplitPath(fw::CutToBuffer(module, kPathBuffer));
  m_strDrive = self.drive;
  m_strDir = self.dir;
  if (!launcherPathCut) {
    c.setupDir = m_strDrive + m_strDir;
    c.setupInfPath = c.setupDir + kSetupInfName;
  }

  ParseCommandLine();
  if (launcherPathCut || tempPathCut) return StopForPathTooLong(launcherPathCut ? module : "");

  if (c.remoteStatus) {
    c.setupIcfPath = c.setupDir + kSetupIcfName;
  } else if (!c.masterSetup) {
    c.setupIcfPath = fw::CutToBuffer(sys.TempPath(), kPathBuffer) + kSetupIcfName;
    if (!PrepareIcfCopy(c.setupIcfPath)) return StopWith(Ending::kConfigurationNotCopied);
  }
  c.setupResPath = c.setupDir + kSetupResName;

  DeleteStaleSetupExeLog();
  c.extraMsiArgs = sys.ProfileString(c.setupInfPath, kSectionSetup, kKeyCmdLine, "", kPathBuffer);
  c.multiLanguage =
      sys.ProfileInt(c.setupInfPath, kSectionSetup, kKeyMultiLanguage, kDefaultMultiLanguage);
  ApplySystemLanguageRule();
  c.language = c.multiLanguage ? c.systemLanguage : kFallbackLanguage;

  CreateDialogFont();

  ProductNameResult product = ResolveProductName();
  if (product.lookedUp) m_strProductName = product.name;
  if (!product.name.empty()) {
    m_strSetupTitle = fw::FormatText(GetMessageText(kMsgSetupTitle), {product.name});
    SetAppTitle();
  }

  if (c.masterSetup && c.msiLogRequested)
    cls::CRemoteMailslot::SendStatus(c.masterHost, 34, 1, c.productCode,
                                     "\"" + c.msiLogPath + "\"");

  if (CheckSingleInstance()) return StopWith(Ending::kAnotherSetupRunning);
  if (!CheckPlatform()) return StopWith(Ending::kPlatformRefused);
  if (!CheckBlockRules()) return StopWith(Ending::kBlockRule);

  if (c.multiLanguage) {
    if (c.quiet && c.localized) {
      if (!IsDirectory(c.setupDir + c.language) ||
          !FileExists(c.setupDir + c.language + kTransformExtension))
        c.language = kFallbackLanguage;
    } else if (c.quiet) {
      ApplyQuietLanguageRule();
    } else if (!ChooseLanguage()) {
      ReportFailure("");
      return StopWith(Ending::kUserCancelled);
    }
  }

  auto* window = new ui::CMainWnd();
  if (!window->CreateMainWindow()) {
    window->DestroyFrame();
    ReportFailure("");
    return StopWith(Ending::kMainWindowFailed);
  }
  m_pMainWnd = window;
  window->PaintNow();

  if (checks::IsOsVersionAtLeast(4, 0, 0)) EnablePrivilege("SeDebugPrivilege", 1);

  if (!c.masterSetup) UpdateInstallerEngine();
  install::RunPreInstallCommands();

  if (IcfAsksForSharedComponents(c.setupIcfPath)) InstallSharedComponents();

  int upgrade = (c.masterSetup && c.baseProduct) ? CallBeforeUpgrade(1, &c.setupIcfPath)
                                                 : CallBeforeUpgrade(c.quiet ? 1 : 0, nullptr);
  if (upgrade == os::kMsiRebootRequired) {
    c.rebootNeeded = 1;
  } else if (upgrade != 0) {
    WriteSetupLog("CallBeforeUpgrade - the upgrade plug-in answered %s; the setup ends.",
                  std::to_string(upgrade));
    ReportFailure("");
    return StopWith(Ending::kPluginRefused);
  }

  if (!c.masterSetup && RunMsmSetup()) {
    install::PromptRestart(kMsgRestartBeforeInstall);
    return StopWith(Ending::kRestartBeforeInstall);
  }

  if (c.packageFile.empty()) {
    std::string full =
        sys.ProfileString(c.setupInfPath, kSectionSetup, kKeyMsiPkg, "", kPathBuffer);
    std::string minor =
        sys.ProfileString(c.setupInfPath, kSectionSetup, kKeyMinorPkg, "", kPathBuffer);
    if (!full.empty()) {
      c.packageFile = full;
      c.minorPackage = 0;
    } else if (!minor.empty()) {
      c.packageFile = minor;
      c.minorPackage = 1;
    } else {
      // A medium that names no package is told to the interactive user; an unattended
      // run must not wait on a box that nobody answers, and a folder that is no medium
      // at all (no setup.inf) ends silently.
      bool medium = FileExists(c.setupInfPath);
      if (!c.quiet && medium) fw::AppMessageBox(ui::kStringSetupCannotContinue, os::kMbOk);
      result = StopWith(medium ? Ending::kNoPackage : Ending::kNoMedium);
    }
  }

  if (result) {
    m_hWorkerThread =
        fw::BeginThread([] { return install::InstallWorker(nullptr); }, os::kThreadPriorityHighest);
    if (m_hWorkerThread != 0) return 1;
    result = StopWith(Ending::kWorkerNotStarted);
  }
  ReportFailure("");
  return result;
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
  ui::DeleteDialogFont(m_hDialogFont);
  m_hDialogFont = 0;
  if (m_hWorkerThread != 0) {
    sys.CloseHandle(m_hWorkerThread);
    m_hWorkerThread = 0;
  }
  // Every way out but one that waits for a restart to run the setup again.
  if (Ctx().ending != Ending::kRestartBeforeInstall) RemoveIcfCopy();
  return static_cast<int>(FinishRun());
}

}  // namespace app
