// What a run is to do, and what came of it. Start-up reads its options once
// (run_options.h); the decision step (the Decide... functions below, core/run_plan.cpp) turns
// them, with what it asks the machine and the user's answers, into the plan; the steps that
// act read the plan and record what happened in the outcome through core/outcome.h. Neither
// can be written from outside core: every folder above sees them through const references.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/outcome.h"
#include "fw/owner_rule.h"

namespace app {

struct RunOptions;

// How the run meets its user. /passive is unattended as /q is; a master setup pushes the
// install and is unattended too.
enum class RunMode : std::uint8_t { kFull, kPassive, kQuiet, kMasterSetup };
const char* RunModeName(RunMode mode);

struct RunPlan {
  std::string setupDir;      // the program's drive and folder, with a trailing backslash
  std::string setupInfPath;  // setupDir + "setup.inf"
  std::string setupResPath;  // setupDir + "setupres.ini"
  std::string setupIcfPath;  // the install configuration file in use
  std::string systemLanguage = "1033";
  std::string language;
  std::string chosenLanguage;
  std::string dbFolder;
  std::string dbResFolder;
  std::string packageFile;
  std::string masterHost;
  std::string productCode;
  std::string commandLine;
  std::string extraMsiArgs;
  std::string msiLogPath;  // LogFile's: the launcher writes its Parameter: lines into it
  // The file the user's own /l switch gives the installer (a full path): the launcher
  // neither writes into it nor hands it over again; the texts that send someone to the
  // installer's log name it.
  std::string userLogPath;
  std::int32_t multiLanguage = 1;
  RunMode mode = RunMode::kFull;
  // Statuses go to a status host (masterHost) as well as, in a master setup, to the master.
  std::int32_t remoteStatus = 0;
  std::int32_t msiLogRequested = 0;
  std::int32_t minorPackage = 0;
  std::int32_t localized = 0;
  std::int32_t baseProduct = 0;

  // No one answers questions: /q, /passive and a master setup.
  bool quiet() const { return mode != RunMode::kFull; }
  bool masterSetup() const { return mode == RunMode::kMasterSetup; }
};

struct RunOutcome {
  // A restart is due: the plug-in or an installer asked for one.
  std::int32_t rebootNeeded = 0;
  // A restart is under way: the launcher asked Windows and Windows took it, or an installer
  // started it (1641). Nothing more is asked, and the exit code says so.
  std::int32_t restartStarted = 0;
  std::uint32_t exitCode = 0;  // the last installer's own (product or engine setup)
  Ending ending = Ending::kUnfinished;
  bool endingReported = false;  // a status that tells how the run ended went out
};

const RunPlan& Plan();
const RunOutcome& Result();
// Back to the initial plan and outcome, for a fresh run (setupsim's runs, tests).
void ResetRun();

// The decision step. Each field of the plan is written by one of these, and nowhere else.

// The launcher's own folder (setupDir, setupInfPath); not called when its path did not fit
// its buffer.
void DecideLauncherFolder(const std::string& setupDir);
// Run mode, status destination, product code, base product, LOCALIZED, the installer's
// arguments and log request, from the options; the master's configuration file as ICFPATH
// names it. Asks the machine whether an unquoted ICFPATH names a file.
void DecideRunMode(const RunOptions& options);
// The installer log LogFile names (msiLogPath), when its folders are safe and the log
// could be started with the masked command line; 0 when the installer gets no such log.
int DecideInstallerLog(const std::string& logFile, const std::string& maskedArguments);
// The configuration file in use for a run that is neither a master setup nor one with a
// status host: `path` (TEMP's copy).
void DecideConfigurationFile(const std::string& path);
// The catalogue's path, the medium's CmdLine and MultiLanguage, the system language and the
// language a run starts with.
void DecideSettings(const RunOptions& options);
// An unattended run's language on a multi-language medium: the configuration file's
// LanguageID (ApplyQuietLanguageRule), or with LOCALIZED=1 the start language when its
// folder and transform pass, else 1033.
void DecideUnattendedLanguage();
// The configuration file's LanguageID, "1033" without one. A value that is no language
// number is ignored with a setup-log line: it would reach the installer's command line and
// the plug-in's file name.
void ApplyQuietLanguageRule();
// The language the user chose in the dialog (empty: none listed, the language stays).
void DecideChosenLanguage(const std::string& chosen);
// The database dialog's answer: its package and folder.
void DecideDatabase(const std::string& package, const std::string& folder);
// No database folder (yet): the dialog is not needed, or has not answered.
void DecideNoDatabaseFolder();
// The package: the database dialog's, else setup.inf's full package, else its minor
// update; false when the medium names none.
bool DecidePackage(const RunOptions& options);
// Where the installer is started from: a mapped network drive in setupDir becomes its
// \\server\share form.
void DecideNetworkSetupDir();
// The transform of the plan's language as the installer opens it: "TRANSFORMS=<id>.mst"
// is a bare name, found beside the package.
std::string LanguageTransformPath(const std::string& packagePath);
// The language's transform as the installer opens it, beside the package: one that, or a
// language folder that, another user added is not applied and the run takes 1033. When the
// command line hands the transform over (`applied`) it is held, and the caller keeps it
// until the installer ends; an absent one (`*absent`) is not to be handed over, for another
// user could put one there first. The language folder, the installer's COPYPATH, is held in
// `*folderHeld` from its check until the installer ends.
fw::HeldFile DecideLanguageTransform(const std::string& packagePath, bool applied, bool* absent,
                                     fw::HeldFile* folderHeld);

// The plan's fields in words, in a fixed order, as setupsim shows the plan the launcher made.
struct PlanField {
  const char* name;
  std::string value;  // empty: none
};
std::vector<PlanField> PlanFields(const RunPlan& plan);

}  // namespace app
