// The decision step: the one writer of every field of the run's plan.
#include "core/run_plan.h"

#include <vector>

#include "core/catalogue.h"
#include "core/cmdline.h"
#include "core/run_options.h"
#include "core/setup_context.h"
#include "core/setup_log.h"
#include "core/trusted_files.h"
#include "fw/buffers.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {

constexpr std::size_t kNetBuffer = 16384;

// A multibyte-aware search for a backslash: a trail byte with the value of a backslash
// does not count.
bool HasBackslash(const std::string& text) {
  os::System& sys = os::sys();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == '\\') return true;
  }
  return false;
}

// LogFile as a full path: a full one as it stands, one with a backslash below setup.exe's
// folder, a bare name in TEMP.
std::string LogFilePath(const std::string& value) {
  os::System& sys = os::sys();
  if (value.empty()) return value;
  if (value[0] == '\\' || (value.size() > 1 && value[1] == ':')) return value;
  if (HasBackslash(value)) {
    std::string full;
    return sys.FullPathName(Plan().setupDir + value, fw::kPathBuffer, &full) ? full : std::string();
  }
  return sys.TempPath() + value;
}

}  // namespace

const char* RunModeName(RunMode mode) {
  switch (mode) {
    case RunMode::kFull:
      return "interactive run";
    case RunMode::kPassive:
      return "passive run";
    case RunMode::kQuiet:
      return "quiet run";
    case RunMode::kMasterSetup:
      return "master setup";
  }
  return "?";
}

void DecideLauncherFolder(const std::string& setupDir) {
  SetupContext& c = Ctx();
  c.setupDir = setupDir;
  c.setupInfPath = setupDir + kSetupInfName;
}

void DecideRunMode(const RunOptions& options) {
  os::System& sys = os::sys();
  SetupContext& c = Ctx();
  const SwitchReading& switches = options.switches;
  // The installer gets the arguments without the switches only the launcher knows.
  c.commandLine = switches.installerArgs;
  if (options.baseProductWord) c.baseProduct = 1;

  if (options.masterSetupWord) {
    c.mode = RunMode::kMasterSetup;
    // A master setup names its install configuration file; an unquoted path that names no
    // file, or none at all, falls back to the one beside the program (remoteStatus).
    switch (options.icfPathForm) {
      case RunOptions::IcfPathForm::kAbsent:
        c.remoteStatus = 1;
        break;
      case RunOptions::IcfPathForm::kQuoted:
        c.setupIcfPath = options.icfPathWord;
        break;
      case RunOptions::IcfPathForm::kUnquoted:
        if (sys.FileAttributes(options.icfPathWord) == os::kInvalidFileAttributes)
          c.remoteStatus = 1;
        else
          c.setupIcfPath = options.icfPathWord;
        break;
      case RunOptions::IcfPathForm::kNoValue:
        break;
    }
    c.productCode = options.productCode;
  } else if (switches.quiet) {
    c.mode = switches.passive ? RunMode::kPassive : RunMode::kQuiet;
    c.remoteStatus = 1;
  }
  if (options.localizedWord) c.localized = 1;

  if (switches.installerLog) {
    c.msiLogRequested = 1;
    c.userLogPath = options.userLogPath;
  }

  if (switches.statusHost) {
    c.masterHost = switches.host;
    c.remoteStatus = 1;
  } else if (c.masterSetup()) {
    if (options.computerName) c.masterHost = *options.computerName;
  } else if (options.hostIniFound) {
    c.remoteStatus = 1;
    if (!options.hostIniName.empty()) c.masterHost = options.hostIniName;
  }
}

int DecideInstallerLog(const std::string& logFile, const std::string& maskedArguments) {
  os::System& sys = os::sys();
  SetupContext& c = Ctx();
  const std::string path = LogFilePath(logFile);
  if (path.empty()) return 0;
  // The installer opens the log again, later, with its own rights: only in folders that no
  // other user can change meanwhile (TrustedByOwner's line says which failed).
  if (!LogFoldersSafe(path)) {
    WriteSetupLog("ReadMsiLogSetting - %s is not given to the installer; it writes no log.", path);
    return 0;
  }
  MsiLogAppend written = StartMsiLog(path, maskedArguments);
  // A log refused as a link, a file of other names or another user's file is not given to
  // the installer either, which would write through it with the launcher's rights. Nor is
  // one that cannot be opened (its folder missing, a read-only medium): Windows' installer
  // fails the whole install over a log it cannot write (1622).
  if (written == MsiLogAppend::kRefused) {
    WriteSetupLog(
        "ReadMsiLogSetting - %s is a link, has other names or was made by another "
        "user; the installer writes no log.",
        path);
    return 0;
  }
  if (written == MsiLogAppend::kNotOpened) {
    WriteSetupLog("ReadMsiLogSetting - %s", path + " cannot be opened (system error " +
                                                std::to_string(sys.LastError()) +
                                                "); the installer writes no log.");
    return 0;
  }
  c.msiLogPath = path;
  c.msiLogRequested = 1;
  return 1;
}

void DecideConfigurationFile(const std::string& path) { Ctx().setupIcfPath = path; }

void DecideSettings(const RunOptions& options) {
  SetupContext& c = Ctx();
  c.setupResPath = c.setupDir + kSetupResName;
  c.extraMsiArgs = options.cmdLine;
  c.multiLanguage = options.multiLanguage;
  c.systemLanguage = SystemLanguageFromId(options.systemLanguageId);
  c.language = StartingLanguage(c.multiLanguage, c.systemLanguage);
}

void ApplyQuietLanguageRule() {
  SetupContext& c = Ctx();
  std::string id = os::sys().ProfileString(c.setupIcfPath, kSectionInstall, kKeyLanguageId,
                                           kFallbackLanguage, fw::kPathBuffer);
  if (!id.empty() && !IsLanguageNumber(id)) {
    WriteSetupLog("ApplyQuietLanguageRule - LanguageID %s is no language number; 1033 is used.",
                  id);
    id.clear();
  }
  if (id.empty()) id = kFallbackLanguage;
  c.language = id;
  c.chosenLanguage = id;
}

void DecideUnattendedLanguage() {
  SetupContext& c = Ctx();
  if (!c.localized) {
    ApplyQuietLanguageRule();
  } else if (!fw::IsDirectory(c.setupDir + c.language) ||
             !fw::FileExists(c.setupDir + c.language + kTransformExtension) ||
             !LanguageTrustedByOwner(c.setupDir, c.language)) {
    c.language = kFallbackLanguage;
  }
}

void DecideChosenLanguage(const std::string& chosen) {
  SetupContext& c = Ctx();
  // With no language listed the dialog accepted at once without a selection: the language
  // stays the one start-up chose (the system's).
  if (!chosen.empty()) c.language = chosen;
  c.chosenLanguage = c.language;
}

void DecideDatabase(const std::string& package, const std::string& folder) {
  SetupContext& c = Ctx();
  c.packageFile = fw::TrimLeft(package);
  c.dbFolder = folder;
  c.dbResFolder = folder;
}

void DecideNoDatabaseFolder() { Ctx().dbFolder.clear(); }

bool DecidePackage(const RunOptions& options) {
  SetupContext& c = Ctx();
  if (!c.packageFile.empty()) return true;
  if (!options.fullPackage.empty()) {
    c.packageFile = options.fullPackage;
    c.minorPackage = 0;
    return true;
  }
  if (!options.minorPackage.empty()) {
    c.packageFile = options.minorPackage;
    c.minorPackage = 1;
    return true;
  }
  return false;
}

void DecideNetworkSetupDir() {
  SetupContext& c = Ctx();
  if (!fw::Contains(c.setupDir, ":") || fw::StartsWith(c.setupDir, "\\")) return;
  fw::PathParts parts = fw::SplitPath(c.setupDir);
  std::vector<os::NetConnection> connections;
  if (!os::sys().EnumDiskConnections(kNetBuffer, &connections) || parts.drive.empty()) return;
  for (const os::NetConnection& entry : connections) {
    if (!entry.localName || !fw::EqualsNoCase(*entry.localName, parts.drive)) continue;
    if (!entry.remoteName) continue;
    c.setupDir = *entry.remoteName + parts.dir + parts.fname + parts.ext;
    return;
  }
}

std::string LanguageTransformPath(const std::string& packagePath) {
  const fw::PathParts parts = fw::SplitPath(packagePath);
  return parts.drive + parts.dir + Plan().language + kTransformExtension;
}

// The transform the installer opens is the one beside the package, not beside setup.exe.
// In every run mode (the dialog, LOCALIZED=1, a quiet run's or a master setup's LanguageID
// from setup.icf) a transform or language folder that another user added is not applied:
// the run takes 1033, as a quiet LOCALIZED=1 run does.
fw::HeldFile DecideLanguageTransform(const std::string& packagePath, bool applied, bool* absent,
                                     fw::HeldFile* folderHeld) {
  SetupContext& c = Ctx();
  for (;;) {
    const std::string path = LanguageTransformPath(packagePath);
    *absent = false;
    fw::HeldFile transform;
    bool transformPasses = true;
    if (applied) {
      transform = HoldToHandOver("the language transform", path, absent);
      transformPasses = transform.Passes() || *absent;
    } else if (fw::FileExists(path)) {
      transformPasses = TrustedByOwner("the language transform", path);
    }
    const std::string folder = c.setupDir + c.language;
    const bool isFolder = fw::IsDirectory(folder);
    *folderHeld = isFolder ? HoldTrusted("the language folder", folder) : fw::HeldFile();
    const bool folderPasses = !isFolder || folderHeld->Passes();
    if ((transformPasses && folderPasses) || c.language == kFallbackLanguage) return transform;
    WriteSetupLog("InstallWorker - language %s is not applied; 1033 is used.", c.language);
    c.language = kFallbackLanguage;
    c.chosenLanguage = kFallbackLanguage;
  }
}

namespace {
// A status host with no name is this computer's own mailslot.
std::string HostName(const std::string& host) { return host.empty() ? "this computer" : host; }
}  // namespace

std::vector<PlanField> PlanFields(const RunPlan& p) {
  auto yesNo = [](bool value) { return std::string(value ? "yes" : "no"); };
  return {
      {"mode", RunModeName(p.mode)},
      {"status host", p.remoteStatus ? HostName(p.masterHost) : std::string()},
      {"master", p.masterSetup() ? HostName(p.masterHost) : std::string()},
      {"product code", p.productCode},
      {"base product", yesNo(p.baseProduct)},
      {"setup folder", p.setupDir},
      {"configuration file", p.setupIcfPath},
      {"multi-language", yesNo(p.multiLanguage)},
      {"system language", p.systemLanguage},
      {"language", p.language},
      {"chosen language", p.chosenLanguage},
      {"localized", yesNo(p.localized)},
      {"database folder", p.dbFolder},
      {"package", p.packageFile},
      {"minor update", yesNo(p.minorPackage)},
      {"installer arguments", MaskSecrets(p.commandLine)},
      {"medium's arguments", MaskSecrets(p.extraMsiArgs)},
      {"installer log asked for", yesNo(p.msiLogRequested)},
      {"installer log (LogFile)", p.msiLogPath},
      {"installer log (/l)", p.userLogPath},
  };
}

}  // namespace app
