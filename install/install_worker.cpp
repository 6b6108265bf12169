#include "install/install_worker.h"

#include <algorithm>
#include <vector>

#include "app/cmdline.h"
#include "app/medium.h"
#include "app/outcome.h"
#include "app/setup_context.h"
#include "app/setup_log.h"
#include "app/status_report.h"
#include "fw/buffers.h"
#include "fw/process.h"
#include "fw/system_text.h"
#include "fw/text.h"
#include "install/after_install.h"
#include "install/process_runner.h"
#include "install/upgrade_plugin.h"
#include "os/system.h"

namespace install {

namespace {

using fw::kPathBuffer;
constexpr std::size_t kNetBuffer = 16384;

// The installer command lines, by the number ChooseCommandFormat answers, each with what
// fills its "%s" in order.
enum FormatArgument { kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kCopyPath };
struct CommandFormat {
  const char* text;
  std::vector<FormatArgument> arguments;
};
const CommandFormat kFormats[] = {
    {"", {}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s LANGUAGEID=1033 COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" REINSTALL=ALL REINSTALLMODE=vomus %s %s "
     "COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s TRANSFORMS=%s.mst LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kLanguage, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" REINSTALL=ALL REINSTALLMODE=vomus %s %s "
     "TRANSFORMS=%s.mst LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kLanguage, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst %s %s LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kLanguage, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst %s %s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s TRANSFORMS=%s.mst COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kCopyPath}},
    {"msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst REINSTALL=ALL REINSTALLMODE=vomus "
     "%s %s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kCopyPath}},
};
constexpr int kFormatCount = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);

// The system's own words for why the installer could not be started; the last error is
// left as it was.
void LogStartError(std::uint32_t error) {
  os::System& sys = os::sys();
  std::string text = fw::TrimRight(fw::SystemErrorText(error).value_or(""));
  app::WriteSetupLog("InstallWorker - msiexec.exe could not be started: system error %s",
                     std::to_string(error) + (text.empty() ? "" : " (" + text + ")"));
  sys.SetLastError(error);
}

bool ReinstallTestPasses() { return IsProductInstalled() && CallCheckBuildNumber(1); }

// Master setups of the base product put the product folder on PATH before the installer
// starts, so that msiexec.exe inherits it.
void AddBaseProductPath() {
  os::System& sys = os::sys();
  const app::SetupContext& c = app::Ctx();
  std::string descriptor = sys.ProfileString(c.setupDir + app::kSetupInfName, app::kSectionSetup,
                                             app::kKeyProductDescriptor, "", kPathBuffer);
  if (descriptor != "NorvaleTB") return;
  std::string productPath =
      sys.ProfileString(c.setupIcfPath, app::kSectionBase, app::kKeyProductPath, "", kPathBuffer);
  if (!productPath.empty()) AddProductPathToPath(productPath);
}

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

}  // namespace

void ResolveNetworkSetupDir() {
  app::SetupContext& c = app::Ctx();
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

std::string PackagePath() {
  const app::SetupContext& c = app::Ctx();
  return fw::IsFullPathName(c.packageFile) ? c.packageFile : c.setupDir + c.packageFile;
}

std::string CopyPath() {
  const app::SetupContext& c = app::Ctx();
  if (c.dbFolder.empty()) return c.setupDir + c.language;
  return c.setupDir + c.dbFolder + "\\" + c.language;
}

int ChooseCommandFormat() {
  const app::SetupContext& c = app::Ctx();
  if (c.masterSetup) {
    if (!c.minorPackage) return fw::Contains(c.commandLine, "LANGUAGEID") ? 6 : 5;
    return ReinstallTestPasses() ? 8 : 7;
  }
  int single = c.multiLanguage ? 3 : 1;
  if (!c.minorPackage) return single;
  return ReinstallTestPasses() ? single + 1 : single;
}

std::string ComposeCommandLine(int format, const std::string& packageText,
                               const std::string& copyText) {
  const app::SetupContext& c = app::Ctx();
  // No Windows path holds a double quote; one in a medium's text would end the quotes
  // around its path early and hand the rest to the installer as options.
  const std::string packagePath = WithoutQuotes(packageText);
  const std::string copyPath = WithoutQuotes(copyText);
  std::string line;
  if (format > 0 && format < kFormatCount) {
    // In the order of FormatArgument.
    const std::string* const sources[] = {&packagePath,    &c.setupDir, &c.commandLine,
                                          &c.extraMsiArgs, &c.language, &copyPath};
    std::vector<std::string> values;
    for (FormatArgument argument : kFormats[format].arguments) values.push_back(*sources[argument]);
    line = fw::FormatText(kFormats[format].text, values);
  }
  if (c.quiet) line += " ALLUSERS=\"AllUsers\"";
  // "+" appends: without it the installer starts the log afresh, and the "Parameter:"
  // lines the launcher wrote into it before the install would be lost.
  if (c.msiLogRequested && !c.msiLogPath.empty())
    line += " /lv+ \"" + WithoutQuotes(c.msiLogPath) + "\"";
  return line;
}

std::uint32_t InstallWorker(void*) {
  os::System& sys = os::sys();
  app::SetupContext& c = app::Ctx();
  WorkerRun run;

  ResolveNetworkSetupDir();
  run.packagePath = PackagePath();
  std::string copyPath = CopyPath();
  if (c.masterSetup && !c.minorPackage) AddBaseProductPath();
  std::string commandLine = ComposeCommandLine(ChooseCommandFormat(), run.packagePath, copyPath);

  bool started = false;
  if (commandLine.size() > kMaxCommandLine) {
    app::WriteSetupLog(
        "InstallWorker - the Windows Installer command line is %s characters long, more than "
        "Windows accepts; the installer is not started.",
        std::to_string(commandLine.size()));
    sys.SetLastError(os::kErrorFilenameExcedRange);
    c.ending = app::Ending::kCommandLineTooLong;
  } else {
    app::WriteSetupLog("InstallWorker - starting %s", app::MaskSecrets(commandLine));
    os::ProcessStart start;
    start.applicationName = SystemProgramPath("msiexec.exe");
    start.commandLine = commandLine;
    start.inheritHandles = true;
    start.creationFlags = os::kDetachedProcess;
    start.workDir = c.setupDir;
    started = fw::RunAndWait(start, fw::Wait::UntilEnd(), &run.resultCode, [&c] {
      c.ending = app::Ending::kInstallerRan;
      app::ReportToHost(cls::kStatusInstallerStarted, cls::kLevelProgress, app::HostForm::kShort);
    });
    if (!started) {
      LogStartError(sys.LastError());
      c.ending = app::Ending::kInstallerNotStarted;
    }
  }

  if (!started) {
    run.resultCode = sys.LastError();
    HandleStartFailure(run);
  } else {
    c.exitCode = run.resultCode;
    HandleInstallResult(run);
  }
  CompleteInstall(run);
  return run.resultCode;
}

}  // namespace install
