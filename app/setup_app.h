// The launcher's application object: its start-up sequence, its exit and the members that
// live as long as the application.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/ctl3d.h"
#include "core/run_options.h"
#include "fw/application.h"
#include "os/system.h"

namespace app {

class CSetupApp : public fw::Application {
 public:
  CSetupApp();
  ~CSetupApp() override;

  int InitInstance() override;
  int ExitInstance() override;
  long ProcessWndProcException() override { return 0; }

  // Command line and the installer log setting.
  void ParseCommandLine();
  int ReadMsiLogSetting();
  // Captions every application message box with the setup title.
  void SetAppTitle();

  // Admission checks.
  int CheckSingleInstance();
  int CheckPlatform();
  int CheckBlockRules();

  // The user's choices, handed to the decision step; 0 when the user cancelled.
  int ChooseDatabase();
  int ChooseLanguage();
  // The dialog font.
  void CreateDialogFont();

  // Component setups before the product.
  int UpdateInstallerEngine();
  int RunMsmSetup();
  int CallBeforeUpgrade(int flag, const std::string* icfPath);

  // Shared components.
  int InstallSharedComponents();

  os::Handle m_hDialogFont = 0;
  os::Handle m_hInstanceMutex = 0;
  os::Handle m_hWorkerThread = 0;
  std::unique_ptr<CCtl3dLoader> m_pCtl3d;
  std::string m_strSetupTitle;
  std::string m_strWindowsDir;
  std::string m_strDrive;
  std::string m_strDir;
  std::string m_strProductName;

 private:
  // What the run was given, read once; the decision step makes the plan from it.
  RunOptions m_options;
  // The steps of start-up that are the application's own.
  struct PathFit {
    bool launcher = true;  // setup.exe's full path fits its buffer
    bool temp = true;      // the TEMP folder's path fits its buffer
  };
  PathFit LocateLauncher();
  int UseIcfFile();
  void ReadSetupSettings();
  void TitleWithProductName();
  void ReportInstallerLogPath();
  int SettleLanguage();
  int ShowMainWindow();
  int AskUpgradePlugin();
  int ChoosePackage();
  int StartInstallWorker();
};

// Ends a run whose own path or TEMP path does not fit its buffer (launcherPath: the full
// path of setup.exe when that is the one; empty for TEMP): a log line, a box in
// interactive runs, the failure status; answers 0.
int StopForPathTooLong(const std::string& launcherPath);
std::uint32_t EnablePrivilege(const std::string& name, int enable);

}  // namespace app
