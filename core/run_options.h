// What a run is given: its command line, the status host Windows' folder names, and the
// medium's own settings, each read once at start-up. The decision step (run_plan.h) makes
// the plan from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cmdline.h"

namespace app {

// Option words found on the command line.
constexpr const char* kOptMasterSetup = "MASTERSETUP=1";
constexpr const char* kOptIcfPath = "ICFPATH";
constexpr const char* kOptProdName = "PRODNAME";
constexpr const char* kOptBaseProductTessmark = "PRODNAME=Tessmark";
constexpr const char* kOptBaseProductEnterprise = "PRODNAME=Enterprise";
constexpr const char* kOptLocalized = "LOCALIZED=1";

struct RunOptions {
  std::string arguments;         // the command line as given, switches and all
  SwitchReading switches;        // what the launcher's switch reader made of it
  bool masterSetupWord = false;  // MASTERSETUP=1
  bool baseProductWord = false;  // PRODNAME=Tessmark or PRODNAME=Enterprise
  bool localizedWord = false;    // LOCALIZED=1
  // ICFPATH as written: quoted, or up to the next blank, or without "=".
  enum class IcfPathForm : std::uint8_t { kAbsent, kQuoted, kUnquoted, kNoValue };
  IcfPathForm icfPathForm = IcfPathForm::kAbsent;
  std::string icfPathWord;
  std::string productCode;  // PRODNAME's value
  // The user's /l file as a full path (the installer opens a relative name in the folder it
  // starts in, which is the launcher's).
  std::string userLogPath;
  // host.ini in the Windows folder: found, and its host name.
  bool hostIniFound = false;
  std::string hostIniName;
  std::optional<std::string> computerName;  // a master setup's own, the status's sender

  // setup.inf's [Setup] settings (nothing when the medium's path did not fit).
  std::string cmdLine;
  std::int32_t multiLanguage = 1;
  std::string logFile;  // as read
  std::string fullPackage;
  std::string minorPackage;
  std::uint16_t systemLanguageId = 0;
};

// The command line's words and the host.ini setting (windowsDir with its backslash; the
// file is not deleted here).
RunOptions ReadCommandLineOptions(const std::string& arguments, const std::string& windowsDir);
// setup.inf's LogFile, read when no /l switch gives the installer a log.
std::string ReadLogFileOption(const std::string& setupInfPath);
// The medium's settings from setup.inf, added to `options`.
void ReadMediumOptions(const std::string& setupInfPath, RunOptions* options);

}  // namespace app
