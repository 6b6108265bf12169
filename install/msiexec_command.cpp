#include "install/msiexec_command.h"

#include <algorithm>
#include <vector>

#include "core/run_plan.h"
#include "fw/buffers.h"
#include "fw/text.h"
#include "install/after_install.h"
#include "install/upgrade_plugin.h"
#include "os/system.h"

namespace install {

namespace {

// What fills a format's "%s", in the order of Compose's sources.
enum FormatArgument { kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kCopyPath };

// One row per format: the runs it serves (its name), its text, and what fills its "%s" in
// order.
struct FormatRow {
  CommandFormat format;
  const char* text;
  std::vector<FormatArgument> arguments;
};
const FormatRow kFormats[] = {
    {kFormatOneLanguage,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s LANGUAGEID=1033 COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kCopyPath}},
    {kFormatOneLanguageReinstall,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" REINSTALL=ALL REINSTALLMODE=vomus %s %s "
     "COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kCopyPath}},
    {kFormatLanguage,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s TRANSFORMS=%s.mst LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kLanguage, kCopyPath}},
    {kFormatLanguageReinstall,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" REINSTALL=ALL REINSTALLMODE=vomus %s %s "
     "TRANSFORMS=%s.mst LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kLanguage, kCopyPath}},
    {kFormatMaster,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst %s %s LANGUAGEID=%s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kLanguage, kCopyPath}},
    {kFormatMasterOwnLanguageId,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst %s %s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kCopyPath}},
    {kFormatMasterUpdate,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" %s %s TRANSFORMS=%s.mst COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kUserArgs, kExtraArgs, kLanguage, kCopyPath}},
    {kFormatMasterReinstall,
     "msiexec.exe /i \"%s\" SETUPDIR=\"%s\" TRANSFORMS=%s.mst REINSTALL=ALL REINSTALLMODE=vomus "
     "%s %s COPYPATH=\"%s\"",
     {kPackage, kSetupDir, kLanguage, kUserArgs, kExtraArgs, kCopyPath}},
};

const FormatRow* FindFormat(int format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return &row;
  return nullptr;
}

bool ReinstallTestPasses() { return IsProductInstalled() && CallCheckBuildNumber(1); }

std::string WithoutQuotes(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// Which installs are made for all users: the product's in an unattended run, the component
// package's whenever statuses go to a host.
enum class Installer { kProduct, kComponentPackage };
bool ForAllUsers(Installer installer) {
  const app::RunPlan& c = app::Plan();
  return installer == Installer::kProduct ? c.quiet() : c.remoteStatus != 0;
}
constexpr const char* kAllUsers = "ALLUSERS=\"AllUsers\"";

}  // namespace

std::string PackagePath() {
  const app::RunPlan& c = app::Plan();
  return fw::IsFullPathName(c.packageFile) ? c.packageFile : c.setupDir + c.packageFile;
}

std::string CopyPath() {
  const app::RunPlan& c = app::Plan();
  if (c.dbFolder.empty()) return c.setupDir + c.language;
  return c.setupDir + c.dbFolder + "\\" + c.language;
}

// The plug-in is asked about the build only for a minor update of an installed product.
CommandFormat ChooseCommandFormat() {
  const app::RunPlan& c = app::Plan();
  if (c.masterSetup()) {
    if (!c.minorPackage)
      return fw::Contains(c.commandLine, "LANGUAGEID") ? kFormatMasterOwnLanguageId : kFormatMaster;
    return ReinstallTestPasses() ? kFormatMasterReinstall : kFormatMasterUpdate;
  }
  const bool reinstall = c.minorPackage && ReinstallTestPasses();
  if (c.multiLanguage) return reinstall ? kFormatLanguageReinstall : kFormatLanguage;
  return reinstall ? kFormatOneLanguageReinstall : kFormatOneLanguage;
}

bool FormatAppliesTransform(int format) {
  const FormatRow* row = FindFormat(format);
  return row != nullptr && std::string(row->text).find("TRANSFORMS=") != std::string::npos;
}

std::string ComposeCommandLine(int format, const std::string& packageText,
                               const std::string& copyText) {
  const app::RunPlan& c = app::Plan();
  // No Windows path holds a double quote; one in a medium's text would end the quotes
  // around its path early and hand the rest to the installer as options.
  const std::string packagePath = WithoutQuotes(packageText);
  const std::string copyPath = WithoutQuotes(copyText);
  std::string line;
  if (const FormatRow* row = FindFormat(format)) {
    // In the order of FormatArgument.
    const std::string* const sources[] = {&packagePath,    &c.setupDir, &c.commandLine,
                                          &c.extraMsiArgs, &c.language, &copyPath};
    std::vector<std::string> values;
    for (FormatArgument argument : row->arguments) values.push_back(*sources[argument]);
    line = fw::FormatText(row->text, values);
  }
  if (ForAllUsers(Installer::kProduct)) line += std::string(" ") + kAllUsers;
  // "+" appends: without it the installer starts the log afresh, and the "Parameter:"
  // lines the launcher wrote into it before the install would be lost.
  if (c.msiLogRequested && !c.msiLogPath.empty())
    line += " /lv+ \"" + WithoutQuotes(c.msiLogPath) + "\"";
  return line;
}

std::string ComponentPackageCommandLine(const std::string& packagePath) {
  std::string line = "msiexec.exe /i \"" + packagePath + "\" /qn REBOOT=\"R\" ";
  if (ForAllUsers(Installer::kComponentPackage)) line += kAllUsers;
  return line;
}

std::string RegistrationCommandLine(const std::string& systemDir) {
  return fw::CutToBuffer(systemDir + "\\Msiexec.exe /regserver", fw::kTextBuffer);
}

}  // namespace install
