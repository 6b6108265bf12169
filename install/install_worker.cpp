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

// A file that the installer was to open and that is not there was not handed over: the run
// ends as the installer's own failure to open it would (its code, its failure status and
// text), without the installer.
void EndWithoutInstaller(WorkerRun& run, app::Ending ending, const std::string& what) {
  app::WriteSetupLog("InstallWorker - the Windows Installer is not started: %s",
                     what + " is not there and was not handed over.");
  app::RecordEnding(ending);
  run.resultCode = app::OutcomeOf(ending).exitCode;
  app::RecordInstallerExitCode(run.resultCode);
  HandleInstallResult(run);
}

}  // namespace

std::uint32_t InstallWorker(void*) {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  WorkerRun run;

  app::DecideNetworkSetupDir();
  run.packagePath = PackagePath();
  const int format = ChooseCommandFormat();
  const bool applied = FormatAppliesTransform(format);
  bool transformAbsent = false;
  fw::HeldFile languageFolder;
  const fw::HeldFile transform =
      app::DecideLanguageTransform(run.packagePath, applied, &transformAbsent, &languageFolder);
  std::string copyPath = CopyPath();
  if (c.masterSetup() && !c.minorPackage) AddBaseProductPath();
  std::string commandLine = ComposeCommandLine(format, run.packagePath, copyPath);

  // The package is opened and judged first, and held (others may read it, nobody may
  // write, rename or delete it) until the installer ends: its custom actions run as the
  // installer's service, so one that another user added or replaced is never handed over,
  // and neither is an absent one, which another user could create before the installer
  // opens it.
  bool packageAbsent = false;
  const fw::HeldFile package = app::HoldToHandOver("the package", run.packagePath, &packageAbsent);
  if (packageAbsent || transformAbsent) {
    EndWithoutInstaller(
        run, packageAbsent ? app::Ending::kPackageAbsent : app::Ending::kTransformAbsent,
        (packageAbsent ? "the package " : "the language transform ") +
            (packageAbsent ? run.packagePath : app::LanguageTransformPath(run.packagePath)));
    CompleteInstall(run);
    return run.resultCode;
  }
  bool started = false;
  const fw::HeldFile& refused = !package.Passes() ? package : transform;
  if (!package.Passes() || (applied && !transform.Passes())) {
    sys.SetLastError(refused.owner().error != 0 ? refused.owner().error : os::kErrorAccessDenied);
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
