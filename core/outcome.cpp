/*
 * Keeps the table that gives each Ending its exit code and its words, sorts exit codes into the
 * kinds a deployment tool acts on, and writes the run's outcome fields in Ctx(). During the run
 * the Record* writers and StopWith fill those fields. At the end FinishRun reads them back through
 * Result(), derives the exit code with ExitCodeFor, writes one setup-log line built by
 * DescribeEnding, and then hands over to ReportEndingIfUntold.
 */
#include "core/outcome.h"

#include "core/setup_context.h"
#include "core/setup_log.h"
#include "core/status_report.h"

namespace app {

namespace {

// In the order of Ending.
constexpr Outcome kOutcomes[] = {
    {Ending::kUnfinished, kExitFailure, "the setup ended before it finished"},
    {Ending::kInstallerRan, kExitSuccess, "the Windows Installer ran"},
    {Ending::kInstallerNotStarted, kExitFailure, "msiexec.exe could not be started"},
    {Ending::kCommandLineTooLong, kExitInvalidCommandLine,
     "the msiexec.exe command line is longer than Windows accepts"},
    {Ending::kNoMedium, kExitSourceAbsent, "no setup.inf beside setup.exe"},
    {Ending::kConfigurationNotCopied, kExitFailure,
     "setup.icf could not be copied to the TEMP folder"},
    {Ending::kAnotherSetupRunning, kExitAlreadyRunning, "another setup of the product is running"},
    {Ending::kPlatformRefused, kExitPlatformUnsupported, "the medium does not admit this platform"},
    {Ending::kBlockRule, kExitProductVersion, "a block rule found an installed version"},
    {Ending::kUserCancelled, kExitUserCancelled, "the user cancelled the setup"},
    {Ending::kMainWindowFailed, kExitFailure, "the main window could not be created"},
    {Ending::kPluginRefused, kExitPluginRefused, "the upgrade plug-in refused the install"},
    {Ending::kRestartBeforeInstall, kExitRestartBeforeInstall,
     "a component needs a restart before the product can be installed"},
    {Ending::kNoPackage, kExitPackageInvalid, "setup.inf names no package"},
    {Ending::kWorkerNotStarted, kExitFailure, "the install worker could not be started"},
    {Ending::kSharedComponentFailed, kExitFailure, "a shared component failed its check"},
    {Ending::kPathTooLong, kExitFailure,
     "the path of setup.exe or of the TEMP folder is longer than 259 characters"},
    {Ending::kNoOneToAnswer, kExitNoOneToAnswer,
     "the run needs someone to answer and the window station is not visible (run with /q)"},
    {Ending::kForeignConfiguration, kExitForeignConfiguration,
     "another user made the setup.icf in the TEMP folder"},
    // The codes the installer itself gives when it cannot open the file, so that a
    // deployment tool and a master setup read these runs as they always have.
    {Ending::kPackageAbsent, kExitPackageOpenFailed,
     "the package is not there and was not handed to the Windows Installer"},
    {Ending::kTransformAbsent, kExitTransformFailure,
     "the language transform is not there and was not handed to the Windows Installer"},
};

constexpr std::size_t kOutcomeCount = sizeof kOutcomes / sizeof kOutcomes[0];
// Ties the table's length to the last enumerator, so an Ending appended without its row does not
// compile. The rows must also stay in the enumeration's order, because OutcomeOf indexes the table
// by the enumerator's value.
static_assert(kOutcomeCount == static_cast<std::size_t>(Ending::kTransformAbsent) + 1,
              "one outcome per ending, in the order of the enumeration");

}  // namespace

const Outcome& OutcomeOf(Ending ending) {
  std::size_t index = static_cast<std::size_t>(ending);
  // A value past the table falls back to row 0, kUnfinished, and so gives 1603 and "the setup
  // ended before it finished".
  return kOutcomes[index < kOutcomeCount ? index : 0];
}

// The table's bounds, for walking every ending in enumeration order.
const Outcome* OutcomesBegin() { return kOutcomes; }
const Outcome* OutcomesEnd() { return kOutcomes + kOutcomeCount; }

CodeKind KindOf(std::uint32_t exitCode) {
  // Only 0 is a success. 3010 and the launcher's 0x20000002 are soft reboots, 1641 is a hard one
  // and 1618 asks for a retry. Every other code is a failure, including 1602 (cancelled) and the
  // launcher's other own codes.
  switch (exitCode) {
    case kExitSuccess:
      return CodeKind::kSuccess;
    case kExitRebootRequired:
    case kExitRestartBeforeInstall:
      return CodeKind::kSoftReboot;
    case kExitRebootInitiated:
      return CodeKind::kHardReboot;
    case kExitAlreadyRunning:
      return CodeKind::kRetry;
    default:
      return CodeKind::kFailure;
  }
}

InstallerResult MeaningOfInstallerCode(std::uint32_t exitCode) {
  const bool restartDue = exitCode == kExitRebootRequired || exitCode == kExitRebootInitiated;
  // 0 gives {true, false, false}, 3010 gives {true, true, false}, 1641 gives {true, true, true},
  // and any other code, such as 1603, gives all false.
  return {exitCode == kExitSuccess || restartDue, restartDue, exitCode == kExitRebootInitiated};
}

const char* KindName(CodeKind kind) {
  switch (kind) {
    case CodeKind::kSuccess:
      return "success";
    case CodeKind::kSoftReboot:
      return "soft reboot";
    case CodeKind::kHardReboot:
      return "hard reboot";
    case CodeKind::kRetry:
      return "retry";
    case CodeKind::kFailure:
      // kFailure leaves the switch for the shared return, so a value outside the enumeration is
      // also named "failure".
      break;
  }
  return "failure";
}

std::uint32_t ExitCodeFor(Ending ending, std::uint32_t installerCode, bool restartDue,
                          bool restartStarted) {
  bool installerRan = ending == Ending::kInstallerRan;
  std::uint32_t code = installerRan ? installerCode : OutcomeOf(ending).exitCode;
  // The installer's own 3010 and 1641 return here before the restart flags are looked at, so a
  // launcher-started restart never turns an installer's 3010 into 1641.
  if (installerRan && (code == kExitRebootRequired || code == kExitRebootInitiated)) return code;
  CodeKind kind = KindOf(code);
  // Failures and 1618 keep their code whatever the restart flags say. For example, 1603 with
  // restartStarted stays 1603.
  if (kind == CodeKind::kFailure || kind == CodeKind::kRetry) return code;
  // Reached only by success and reboot kinds. For example, kRestartBeforeInstall (0x20000002) with
  // restartStarted becomes 1641.
  if (restartStarted) return kExitRebootInitiated;
  // Only a plain 0 becomes 3010; the launcher's soft-reboot code keeps its own value.
  if (restartDue && code == kExitSuccess) return kExitRebootRequired;
  return code;
}

void RecordEnding(Ending ending) { Ctx().ending = ending; }

int StopWith(Ending ending) {
  RecordEnding(ending);
  // Answers 0 so that a start-up step can end with return StopWith(...).
  return 0;
}

void RecordInstallerExitCode(std::uint32_t exitCode) { Ctx().exitCode = exitCode; }
// Stored as 1; FinishRun reads these two flags as != 0.
void RecordRestartDue() { Ctx().rebootNeeded = 1; }
void RecordRestartStarted() { Ctx().restartStarted = 1; }
void RecordEndingReported() { Ctx().endingReported = true; }

std::string DescribeEnding(std::uint32_t exitCode) {
  const RunOutcome& c = Result();
  std::string text = OutcomeOf(c.ending).what;
  // For example: "the Windows Installer ran and returned 0, a restart is due; exit code 3010". A
  // started restart is named instead of a due one when both are set.
  if (c.ending == Ending::kInstallerRan) text += " and returned " + std::to_string(c.exitCode);
  if (c.restartStarted)
    text += ", a restart was started";
  else if (c.rebootNeeded)
    text += ", a restart is due";
  text += "; exit code " + std::to_string(exitCode);
  // Where someone who reads only the log's end, or a copy of it, finds the rest.
  const std::string& elsewhere = Ctx().setupLogElsewhere;
  // Added only when the setup log was written somewhere other than _SETUP.LOG.
  if (!elsewhere.empty()) text += "; the setup log is " + elsewhere + " (_SETUP.LOG was refused)";
  return text;
}

std::uint32_t FinishRun() {
  const RunOutcome& c = Result();
  // The code is derived first so that the log line can name it. The line is written before the
  // status call.
  std::uint32_t code =
      ExitCodeFor(c.ending, c.exitCode, c.rebootNeeded != 0, c.restartStarted != 0);
  WriteSetupLog("Setup ends - %s", DescribeEnding(code));
  ReportEndingIfUntold();
  return code;
}

}  // namespace app
