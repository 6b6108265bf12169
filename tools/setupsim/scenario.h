// What setupsim simulates: the machine, the run and the answers, as given by its options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace setupsim {

struct RegistryValue {
  std::string keyPath;  // under HKEY_LOCAL_MACHINE, as a 64-bit program sees it
  std::string name;
  std::string type;   // "sz", "dword" or "hex"
  std::string value;  // as given
  std::string data;   // what the registry holds: the text, 4 bytes little-endian, the bytes
};

struct DialogAnswer {
  int answer = 1;  // IDOK or IDCANCEL
  std::optional<int> selection;
};

struct Scenario {
  std::string mediumFolder;         // the medium on this machine's file system
  std::string mediumRoot = "D:\\";  // where the launcher finds it on the simulated one
  std::string os = "11";            // a name of OsPresets(): today's Windows by default
  std::string processor = "x86";    // x86, x64 or ia64
  std::uint16_t systemLanguage = 1033;
  std::uint32_t codePage = 1252;   // the ANSI code page: 1252, or 932 (double-byte)
  std::string commandLine;         // the launcher's arguments
  bool productInstalled = false;   // setup.inf's ProductDescriptor is registered
  bool otherSetupRunning = false;  // another setup of the product holds its mutex
  std::string computerName = "SIMPC";
  std::string tempFolder = "C:\\TEMP\\";  // the TEMP folder, with its trailing backslash
  // Run as SYSTEM by a deployment agent: SYSTEM's TEMP (unless --temp says otherwise) and a
  // window station no one sees, so a box would wait for ever.
  bool systemAccount = false;
  std::vector<RegistryValue> registry;
  std::vector<int> messageBoxAnswers;  // IDYES, IDNO, IDOK, IDCANCEL in the order asked
  std::vector<DialogAnswer> dialogAnswers;
  // Program file name or full path (lower case) -> exit code; a package's file name gives
  // the code of the installer run that installs it (the product's or a component's).
  std::map<std::string, std::uint32_t> exitCodes;
  std::map<std::string, std::int32_t> pluginResults;  // export name -> result
  bool check = false;                                 // lint the medium instead of running it
  std::string format = "text";  // the dry run's (text or json), or --check's (text, json, sarif)
  std::string sarifRoot = ".";  // SARIF's paths are relative to this folder
  std::vector<std::string> excludedRules;  // findings of these rules are not reported
  // The least severity that fails the check (exit 1): "note", "warning", "error", or
  // "none" (findings never fail it).
  std::string failOn = "warning";
  std::optional<std::uint32_t> expectExit;  // the dry run fails (exit 1) when it ends otherwise
};

// The operating systems setupsim knows, by name (and the other names each is known by).
std::vector<std::string> OsPresetNames();
// The preset a name given to --os means ("win10" and "10" are one), or empty.
std::string OsPresetNamed(const std::string& name);

// The exports of the upgrade plug-in whose results --plugin can give.
const std::vector<std::string>& PluginExportNames();

// Parses the options; on an error answers nullopt and sets `error`.
std::optional<Scenario> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace setupsim
