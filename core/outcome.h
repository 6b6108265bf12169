// How a run of the launcher ends, and the exit code each ending gives the deployment tool
// that started it. A deployment tool reads nothing but the exit code, so every ending has
// one that tells the truth: the Windows Installer's own code where one fits, otherwise a
// code of the launcher's own. The launcher, setupsim and docs/deployment.md use this one
// table.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Every way a run ends. Append only: setupsim, the setup log and the deployment guide name
// them, and administrators keep lists of their codes.
enum class Ending : std::uint8_t {
  kUnfinished,              // no ending was recorded: counts as a failure
  kInstallerRan,            // the product's installer ran: its own exit code
  kInstallerNotStarted,     // msiexec.exe could not be started
  kCommandLineTooLong,      // the msiexec.exe command line exceeds what Windows accepts
  kNoMedium,                // no setup.inf beside setup.exe
  kConfigurationNotCopied,  // setup.icf could not be copied to the TEMP folder
  kAnotherSetupRunning,     // another setup of the product holds the single-instance guard
  kPlatformRefused,         // SystemVersion does not admit this Windows
  kBlockRule,               // a block rule found an installed version
  kUserCancelled,           // the language or database dialog was cancelled
  kMainWindowFailed,        // the main window could not be created
  kPluginRefused,           // the upgrade plug-in's BeforeUpgrade said no
  kRestartBeforeInstall,    // a component package needs a restart before the product
  kNoPackage,               // setup.inf names no package
  kWorkerNotStarted,        // the install worker thread could not be started
  kSharedComponentFailed,   // a shared component failed its check after its installer
  kPathTooLong,             // setup.exe's or TEMP's path does not fit its 260-byte buffer
  kNoOneToAnswer,           // someone must answer, on a window station no one sees
  kForeignConfiguration,    // setup.icf in TEMP was made by another user
  kPackageAbsent,           // the product's package is not there: not handed over
  kTransformAbsent,         // the language transform to apply is not there: not handed over
};

// Exit codes the launcher gives. The Windows Installer's own where one fits...
enum : std::uint32_t {
  kExitSuccess = 0,
  kExitUserCancelled = 1602,        // ERROR_INSTALL_USEREXIT
  kExitFailure = 1603,              // ERROR_INSTALL_FAILURE
  kExitSourceAbsent = 1612,         // ERROR_INSTALL_SOURCE_ABSENT
  kExitAlreadyRunning = 1618,       // ERROR_INSTALL_ALREADY_RUNNING
  kExitPackageInvalid = 1620,       // ERROR_INSTALL_PACKAGE_INVALID
  kExitPlatformUnsupported = 1633,  // ERROR_INSTALL_PLATFORM_UNSUPPORTED
  kExitPackageOpenFailed = 1619,    // ERROR_INSTALL_PACKAGE_OPEN_FAILED
  kExitTransformFailure = 1624,     // ERROR_INSTALL_TRANSFORM_FAILURE
  kExitProductVersion = 1638,       // ERROR_PRODUCT_VERSION
  kExitInvalidCommandLine = 1639,   // ERROR_INVALID_COMMAND_LINE
  kExitRebootInitiated = 1641,      // ERROR_SUCCESS_REBOOT_INITIATED
  kExitRebootRequired = 3010,       // ERROR_SUCCESS_REBOOT_REQUIRED
  // ...and the launcher's own. Bit 29 marks codes an application defines; no system error
  // and no installer code has it, so these are never mistaken for an installer's.
  kExitPluginRefused = 0x20000001,         // 536870913
  kExitRestartBeforeInstall = 0x20000002,  // 536870914
  kExitNoOneToAnswer = 0x20000003,         // 536870915
  kExitForeignConfiguration = 0x20000004,  // 536870916
};

// What a deployment tool is to make of an exit code: the return-code lists an
// administrator fills in.
enum class CodeKind { kSuccess, kSoftReboot, kHardReboot, kRetry, kFailure };

struct Outcome {
  Ending ending;
  std::uint32_t exitCode;  // kInstallerRan: none of its own, the installer's counts
  const char* what;        // the ending in words, for the setup log and setupsim
};

const Outcome& OutcomeOf(Ending ending);
// Every ending, in the order of the enumeration.
const Outcome* OutcomesBegin();
const Outcome* OutcomesEnd();

CodeKind KindOf(std::uint32_t exitCode);

// What an installer's exit code means to the launcher. The product's installer, the
// component package and the engine setup all ask this one rule, so that the status, the
// restart question and the exit code agree about every code.
struct InstallerResult {
  bool installed;        // its work is done: 0, 3010 and 1641
  bool restartDue;       // Windows must restart to complete it: 3010 and 1641
  bool restartUnderWay;  // the installer has started that restart itself (1641): nothing to
                         // ask, and the run's exit code says that the machine is going down
};
InstallerResult MeaningOfInstallerCode(std::uint32_t exitCode);
const char* KindName(CodeKind kind);

// The exit code of a run: the ending's, or the installer's own when it ran. A restart the
// launcher started makes a success 1641; one that is due but was not started makes the
// installer's 0 a 3010. The installer's own 3010 and 1641 stand, and a failure is never
// hidden behind a restart.
std::uint32_t ExitCodeFor(Ending ending, std::uint32_t installerCode, bool restartDue,
                          bool restartStarted);

// The writers of the run's outcome (run_plan.h's RunOutcome), one per field.
// How the run ends.
void RecordEnding(Ending ending);
// Records how the run ends; answers 0, for start-up to return.
int StopWith(Ending ending);
// The exit code of the last installer that ran (the product's, or the engine setup's).
void RecordInstallerExitCode(std::uint32_t exitCode);
// Windows must restart to complete the install: the plug-in or an installer asked.
void RecordRestartDue();
// A restart is under way: Windows took the launcher's request, or an installer started it.
void RecordRestartStarted();
// A status that tells how the run ended went out.
void RecordEndingReported();
// The run's exit code from its outcome, with one setup-log line that names the
// ending and the code. Called once, as the process ends.
std::uint32_t FinishRun();
// That line's text (without its time stamp).
std::string DescribeEnding(std::uint32_t exitCode);

}  // namespace app
