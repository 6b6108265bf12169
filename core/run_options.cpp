/*
 * Gathers what a run is given into one RunOptions. ReadCommandLineOptions takes the launcher's
 * switches and the fixed option words from the argument text, resolves the /l file to a full path,
 * and then reads either the computer name or host.ini, depending on the kind of run.
 * ReadMediumOptions and ReadLogFileOption read setup.inf's [Setup] keys through the os::sys()
 * profile calls, each answering empty or the default when a key is absent.
 */
#include "core/run_options.h"

#include "fw/buffers.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {

constexpr std::size_t kComputerNameBuffer = 16;

// The master setup names its install configuration file with ICFPATH="path" or
// ICFPATH=path.
void ReadIcfPathWord(const std::string& args, RunOptions* options) {
  std::size_t at = args.find(kOptIcfPath);
  if (at == std::string::npos) return;
  // The quoted form is tried first. Only when no quote follows ICFPATH is the ICFPATH=path form
  // read. For example, ICFPATH="C:\a b\s.icf" gives the word C:\a b\s.icf and kQuoted.
  std::size_t quote = args.find('"', at);
  if (quote != std::string::npos) {
    std::size_t close = args.find('"', quote + 1);
    // Without its closing quote the path runs to the end of the text.
    options->icfPathForm = RunOptions::IcfPathForm::kQuoted;
    options->icfPathWord =
        args.substr(quote + 1, close == std::string::npos ? std::string::npos : close - quote - 1);
    return;
  }
  std::size_t equals = args.find('=', at);
  // ICFPATH with no "=" after it gives kNoValue and leaves icfPathWord empty.
  if (equals == std::string::npos) {
    options->icfPathForm = RunOptions::IcfPathForm::kNoValue;
    return;
  }
  // The unquoted form runs to the next blank: ICFPATH=C:\s.icf X=1 gives C:\s.icf.
  std::size_t end = args.find(' ', equals + 1);
  options->icfPathForm = RunOptions::IcfPathForm::kUnquoted;
  options->icfPathWord =
      args.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
}

std::string ReadProductCode(const std::string& args) {
  std::size_t at = args.find(kOptProdName);
  if (at == std::string::npos) return std::string();
  // Skips the eight letters of PRODNAME and the one character after them. For example,
  // "PRODNAME=Tessmark X=1" gives "Tessmark".
  std::size_t start = at + 9;  // just after "PRODNAME="
  // A text that ends right there gives an empty product code.
  if (start >= args.size()) return std::string();
  std::size_t end = args.find(' ', start);
  return args.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

RunOptions ReadCommandLineOptions(const std::string& args, const std::string& windowsDir) {
  os::System& sys = os::sys();
  RunOptions options;
  options.arguments = args;
  options.switches = ReadSwitches(args);
  options.baseProductWord =
      fw::Contains(args, kOptBaseProductTessmark) || fw::Contains(args, kOptBaseProductEnterprise);
  options.masterSetupWord = fw::Contains(args, kOptMasterSetup);
  if (options.masterSetupWord) {
    ReadIcfPathWord(args, &options);
    options.productCode = ReadProductCode(args);
  }
  options.localizedWord = fw::Contains(args, kOptLocalized);

  const SwitchReading& switches = options.switches;
  // Resolved only when /l was followed by a file word. When FullPathName fails, the word is kept
  // as written.
  if (switches.installerLog && !switches.installerLogFile.empty()) {
    std::string full;
    options.userLogPath = sys.FullPathName(switches.installerLogFile, fw::kPathBuffer, &full)
                              ? full
                              : switches.installerLogFile;
  }

  // A /r host on the command line ends the reading here: no computer name is read and host.ini is
  // not looked at.
  if (switches.statusHost) return options;
  if (options.masterSetupWord) {
    // A master setup sends its own computer name and never reads host.ini.
    options.computerName = sys.ComputerName(kComputerNameBuffer);
    return options;
  }
  std::string hostIni = windowsDir + kHostIniName;
  if (sys.FileAttributes(hostIni) != os::kInvalidFileAttributes) {
    options.hostIniFound = true;
    // With the key absent, the name is the empty default while hostIniFound stays true.
    options.hostIniName =
        sys.ProfileString(hostIni, kSectionHostServer, kKeyHostName, "", fw::kPathBuffer);
  }
  return options;
}

std::string ReadLogFileOption(const std::string& setupInfPath) {
  // No path means no setup.inf to read, so the installer is given no LogFile.
  if (setupInfPath.empty()) return std::string();  // no medium to read (its path did not fit)
  return os::sys().ProfileString(setupInfPath, kSectionSetup, kKeyLogFile, "", fw::kPathBuffer);
}

void ReadMediumOptions(const std::string& setupInfPath, RunOptions* options) {
  os::System& sys = os::sys();
  // Read before the empty-path check, so the language is set even when the medium's path did not
  // fit.
  options->systemLanguageId = sys.SystemDefaultLangId();
  if (setupInfPath.empty()) return;  // no medium to read (its path did not fit)
  options->cmdLine =
      sys.ProfileString(setupInfPath, kSectionSetup, kKeyCmdLine, "", fw::kPathBuffer);
  // Falls back to kDefaultMultiLanguage when setup.inf has no MultiLanguage key.
  options->multiLanguage =
      sys.ProfileInt(setupInfPath, kSectionSetup, kKeyMultiLanguage, kDefaultMultiLanguage);
  options->fullPackage =
      sys.ProfileString(setupInfPath, kSectionSetup, kKeyMsiPkg, "", fw::kPathBuffer);
  options->minorPackage =
      sys.ProfileString(setupInfPath, kSectionSetup, kKeyMinorPkg, "", fw::kPathBuffer);
}

}  // namespace app
