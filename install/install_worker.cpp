#include "install/install_worker.h"

#include <algorithm>
#include <vector>

#include "core/cmdline.h"
#include "core/outcome.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/trusted_files.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/process.h"
#include "fw/system_text.h"
#include "fw/text.h"
#include "install/after_install.h"
#include "install/install_result.h"
#include "install/msiexec_command.h"
#include "install/process_runner.h"
#include "medium/medium.h"
#include "os/system.h"

namespace install {

namespace {

using fw::kPathBuffer;

// The system's own words for why the installer could not be started; the last error is
// left as it was.
void LogStartError(std::uint32_t error) {
  os::System& sys = os::sys();
  std::string text = fw::TrimRight(fw::SystemErrorText(error).value_or(""));
  app::WriteSetupLog("InstallWorker - msiexec.exe could not be started: system error %s",
                     std::to_string(error) + (text.empty() ? "" : " (" + text + ")"));
  sys.SetLastError(error);
}

// Master setups of the base product put the product folder on PATH before the installer
// starts, so that msiexec.exe inherits it.
void AddBaseProductPath() {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  std::string descriptor = sys.ProfileString(c.setupDir + app::kSetupInfName, app::kSectionSetup,
                                             app::kKeyProductDescriptor, "", kPathBuffer);
  if (descriptor != "NorvaleTB") return;
  std::string productPath =
      sys.ProfileString(c.setupIcfPath, app::kSectionBase, app::kKeyProductPath, "", kPathBuffer);
  if (!productPath.empty()) AddProductPathToPath(productPath);
}

}  // namespace

std::uint32_t InstallWorker(void*) {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  WorkerRun run;

  app::DecideNetworkSetupDir();
  run.packagePath = PackagePath();
  const fw::HeldFile transform = app::DecideLanguageTransform(run.packagePath);
  std::string copyPath = CopyPath();
  if (c.masterSetup() && !c.minorPackage) AddBaseProductPath();
  std::string commandLine = ComposeCommandLine(ChooseCommandFormat(), run.packagePath, copyPath);

  // The package is opened and judged first, and held (others may read it, nobody may
  // write, rename or delete it) until the installer ends: its custom actions run as the
  // installer's service, so one that another user added or replaced is never handed over.
  // A missing one is still handed over, for the installer to report as it always has.
  bool packageMissing = false;
  const fw::HeldFile package =
      app::HoldTrustedUnlessMissing("the package", run.packagePath, &packageMissing);
  bool started = false;
  if (!packageMissing && !package.Passes()) {
    sys.SetLastError(package.owner().error != 0 ? package.owner().error : os::kErrorAccessDenied);
    app::RecordEnding(app::Ending::kInstallerNotStarted);
  } else if (commandLine.size() > kMaxCommandLine) {
    app::WriteSetupLog(
        "InstallWorker - the Windows Installer command line is %s characters long, more than "
        "Windows accepts; the installer is not started.",
        std::to_string(commandLine.size()));
    sys.SetLastError(os::kErrorFilenameExcedRange);
    app::RecordEnding(app::Ending::kCommandLineTooLong);
  } else {
    app::WriteSetupLog("InstallWorker - starting %s", app::MaskSecrets(commandLine));
    const DetachedStart installer{SystemProgramPath("msiexec.exe"), commandLine, c.setupDir};
    started = StartDetached(installer, fw::Wait::UntilEnd(), &run.resultCode, [] {
      app::RecordEnding(app::Ending::kInstallerRan);
      app::ReportToHost(cls::kStatusInstallerStarted, cls::kLevelProgress, app::HostForm::kShort);
    });
    if (!started) {
      LogStartError(sys.LastError());
      app::RecordEnding(app::Ending::kInstallerNotStarted);
    }
  }

  if (!started) {
    run.resultCode = sys.LastError();
    HandleStartFailure(run);
  } else {
    app::RecordInstallerExitCode(run.resultCode);
    HandleInstallResult(run);
  }
  CompleteInstall(run);
  return run.resultCode;
}

}  // namespace install
