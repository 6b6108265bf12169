/*
 * Builds a scenario's simulated machine in one pass: the Windows version, processor, language and
 * paths come first, then a simulated msiexec.exe and the programs named by full path in the exit
 * codes, then the medium copied from the host folder, then the scenario's registry values and
 * scripted answers. The plug-in exports read the scenario through g_scenario, which SetUpMachine
 * sets before anything can call them. PrepareMachine turns any exception thrown along the way into
 * a usage error. The port's events are cleared at the end, so the setup itself never shows up as
 * part of the run.
 */
#include "tools/setupsim/machine_setup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/catalogue.h"
#include "core/setup_context.h"
#include "medium/medium.h"
#include "tools/setupsim/os_presets.h"
#include "tools/setupsim/simulated_installer.h"

namespace setupsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemFolder = "C:\\WINDOWS\\system32";
constexpr const char* kWindowsTemp = "C:\\WINDOWS\\Temp";
constexpr const char* kProductsKey = "SOFTWARE\\Quorvane\\Norvale Tessmark\\Products";

// A name with no preset falls back to the preset of a default-constructed Scenario's os.
const OsPreset& PresetOf(const std::string& name) {
  const OsPreset* preset = FindOsPreset(name);
  return preset ? *preset : *FindOsPreset(Scenario().os);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

std::string Extension(const std::string& name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : Lower(name.substr(dot));
}

std::string FileName(const std::string& path) {
  std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The plug-in's exports answer what the scenario says (0 when it says nothing).
const Scenario* g_scenario = nullptr;

// Looks the export's name up in the scenario's pluginResults; with no scenario set, or no entry
// for the name, the export returns 0.
std::int32_t PluginResult(const char* name) {
  if (!g_scenario) return 0;
  auto it = g_scenario->pluginResults.find(name);
  return it == g_scenario->pluginResults.end() ? 0 : it->second;
}
// InitRes always answers 0; the scenario cannot change it.
std::int32_t InitRes(os::Handle) { return 0; }
std::int32_t BeforeUpgrade(std::int32_t) { return PluginResult("BeforeUpgrade"); }
std::int32_t BeforeUpgradeEx(std::int32_t, const char*) { return PluginResult("BeforeUpgradeEx"); }
std::int32_t AfterUpgrade(std::int32_t) { return PluginResult("AfterUpgrade"); }
std::int32_t CheckBuildNumber(std::int32_t) { return PluginResult("CheckBuildNumberForBrisal"); }

// Each .dll on the medium is registered with this same table, so every library of the medium
// offers all five exports.
std::map<std::string, void*> PluginExports() {
  return {{"InitRes", reinterpret_cast<void*>(&InitRes)},
          {"BeforeUpgrade", reinterpret_cast<void*>(&BeforeUpgrade)},
          {"BeforeUpgradeEx", reinterpret_cast<void*>(&BeforeUpgradeEx)},
          {"AfterUpgrade", reinterpret_cast<void*>(&AfterUpgrade)},
          {"CheckBuildNumberForBrisal", reinterpret_cast<void*>(&CheckBuildNumber)}};
}

// The full path is tried before the bare file name, both lower-cased. For "D:\\Sub\\A.EXE" the
// keys tried are "d:\\sub\\a.exe" and then "a.exe"; with neither present the program ends with 0.
std::uint32_t ExitCodeOf(const Scenario& scenario, const std::string& path) {
  auto byPath = scenario.exitCodes.find(Lower(path));
  if (byPath != scenario.exitCodes.end()) return byPath->second;
  auto byName = scenario.exitCodes.find(Lower(FileName(path)));
  return byName == scenario.exitCodes.end() ? 0 : byName->second;
}

bool ReadHostFile(const fs::path& path, std::string* content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  *content = text.str();
  return true;
}

// Every file and folder of the medium, below `root` on the simulated machine. Programs
// (.exe) and libraries (.dll) become ones the machine can start and load.
bool LoadMedium(const Scenario& scenario, os::SimMachine& machine, std::string* error) {
  // Every filesystem call here reports through ec, and the loop stops on the first error it sets;
  // that error is reported after the loop.
  std::error_code ec;
  fs::path top(scenario.mediumFolder);
  if (!fs::is_directory(top, ec)) {
    *error = "not a folder: " + scenario.mediumFolder;
    return false;
  }
  // The root folder is made even for an empty medium, so setup.exe's own folder exists on the
  // machine.
  machine.MakeDirectory(scenario.mediumRoot);
  for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // The relative path is given backslashes and appended to mediumRoot with no separator added. A
    // root of "D:\\" and "sub/a.dll" give "D:\\sub\\a.dll".
    std::string relative = fs::relative(it->path(), top, ec).generic_string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    std::string target = scenario.mediumRoot + relative;
    if (it->is_directory()) {
      machine.MakeDirectory(target);
      continue;
    }
    std::string content;
    if (!ReadHostFile(it->path(), &content)) {
      *error = "cannot read " + it->path().string();
      return false;
    }
    std::string ext = Extension(relative);
    // A program's bytes are not copied; it is registered only with the exit code it ends with.
    if (ext == ".exe") {
      machine.RegisterProgramExitCode(target, ExitCodeOf(scenario, target));
    } else {
      machine.WriteFileText(target, content);
      // A library's text is written and it is also registered as loadable, with the simulated
      // plug-in exports.
      if (ext == ".dll") machine.RegisterLibrary(target, PluginExports());
    }
  }
  if (ec) {
    *error = "cannot read " + scenario.mediumFolder + ": " + ec.message();
    return false;
  }
  return true;
}

// "sz" values go in as strings; "dword" is stored as type 4 and every other type as type 3, with
// the data handed over unchanged.
void SetRegistry(os::SimMachine& machine, const RegistryValue& r) {
  if (r.type == "sz") {
    machine.SetRegString(r.keyPath, r.name, r.data);
  } else {
    machine.SetRegValue(r.keyPath, r.name,
                        r.type == "dword" ? 4 /* REG_DWORD */ : 3 /* REG_BINARY */, r.data);
  }
}

}  // namespace

// The preset title, then the processor, the language id and the code page, joined by commas.
std::string DescribeSystem(const Scenario& scenario) {
  return std::string(PresetOf(scenario.os).title) + ", " + scenario.processor + ", language " +
         std::to_string(scenario.systemLanguage) + ", code page " +
         std::to_string(scenario.codePage);
}

namespace {

bool SetUpMachine(const Scenario& scenario, PlanPort& port, std::string* error) {
  // Must be set before the launcher runs, because the plug-in exports read their results from it.
  g_scenario = &scenario;
  os::SimMachine& machine = port.Machine();
  machine.SetVersion(PresetOf(scenario.os).version);
  // Any processor name other than "x64" or "ia64" gets the x86 identifier.
  if (scenario.processor == "x64") {
    machine.SetProcessorIdentifier("AMD64 Family 15 Model 4 Stepping 1");
  } else if (scenario.processor == "ia64") {
    machine.SetProcessorIdentifier("ia64 Family 31 Model 1 Stepping 5");
  } else {
    machine.SetProcessorIdentifier("x86 Family 6 Model 15 Stepping 6");
  }
  // A 64-bit launcher on 64-bit Windows: the indicator is there, no registry redirection.
  if (scenario.processor != "x86")
    machine.SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir (x86)",
                         "C:\\Program Files (x86)");
  // Computer and host name come from the same scenario value; the host name is the lower-cased
  // form.
  machine.SetSystemLanguage(scenario.systemLanguage);
  machine.SetCodePage(scenario.codePage);
  machine.SetComputerName(scenario.computerName);
  machine.SetHostName(Lower(scenario.computerName));
  machine.SetTempPath(scenario.tempFolder);
  machine.MakeDirectory(scenario.tempFolder);
  // Every Windows has its Temp folder; a service or a deployment agent's SYSTEM logs there.
  machine.MakeDirectory(kWindowsTemp);
  machine.SetWindowStationVisible(!scenario.systemAccount);
  // setup.exe's own path lies at the medium root, so the launcher's folder is the medium.
  machine.SetModuleFileName(scenario.mediumRoot + "setup.exe");
  // A Windows Installer recent enough that no engine update is due.
  machine.SetFileVersion(std::string(kSystemFolder) + "\\msi.dll", os::FileVersion{3, 1, 4000, 0});
  // The simulated installer looks codes up by name, so a code given under msiexec's full system32
  // path is copied to the key "msiexec.exe" as well.
  std::map<std::string, std::uint32_t> installerCodes = scenario.exitCodes;
  std::string msiexec = std::string(kSystemFolder) + "\\msiexec.exe";
  if (auto byPath = scenario.exitCodes.find(Lower(msiexec)); byPath != scenario.exitCodes.end())
    installerCodes["msiexec.exe"] = byPath->second;
  // The lambda holds port by reference, so the port must outlive every run of the machine's
  // msiexec. Each end is noted on the port with its code and reason.
  machine.RegisterProgram(
      msiexec, [installerCodes, &port](os::SimMachine& m, const os::SimLaunch& l) {
        InstallerEnd end = SimulatedInstallerEnd(m, l, installerCodes);
        port.NoteProgramEnd("ends with " + std::to_string(end.code) + ": " + end.why);
        return end.code;
      });
  // Programs named by a full path live wherever the scenario puts them; a path the machine
  // cannot hold a program at (a drive or share root, a folder, no full path) is a usage error.
  for (const auto& [program, code] : scenario.exitCodes) {
    // Bare names such as "a.exe" are not registered here; ExitCodeOf uses them for programs on the
    // medium.
    if (program.find('\\') == std::string::npos) continue;
    try {
      machine.RegisterProgramExitCode(program, code);
    } catch (const std::exception&) {
      *error = "bad --exit " + program + " (a program's full path, such as C:\\tools\\a.exe)";
      return false;
    }
  }
  machine.MakeRegKey("SOFTWARE\\Classes\\IMsiServer");
  machine.MakeRegKey("SOFTWARE\\Quorvane\\Norvale Tessmark");
  // The medium has to be loaded before the product check below, which reads setup.inf from the
  // machine.
  if (!LoadMedium(scenario, machine, error)) return false;
  // Written after the medium and the fixed keys, so a scenario value can replace any of them.
  for (const RegistryValue& r : scenario.registry) SetRegistry(machine, r);
  // An installed product is registered under kProductsKey with the descriptor from setup.inf's
  // [Setup] as the value name, read with a 260-character limit. An empty descriptor registers
  // nothing.
  if (scenario.productInstalled) {
    std::string descriptor =
        machine.ProfileString(scenario.mediumRoot + app::kSetupInfName, app::kSectionSetup,
                              app::kKeyProductDescriptor, "", 260);
    if (!descriptor.empty()) machine.SetRegString(kProductsKey, descriptor, "1.0");
  }
  // The guard is marked as held by another process, so the launcher sees a second setup already
  // running.
  if (scenario.otherSetupRunning) port.GuardHeldElsewhere();
  for (int answer : scenario.messageBoxAnswers) machine.QueueMessageBoxAnswer(answer);
  for (const DialogAnswer& d : scenario.dialogAnswers)
    machine.QueueDialogAnswer(d.answer, d.selection);
  // Clearing the events here keeps the machine's own setup out of the events reported for the run.
  port.ClearEvents();
  return true;
}

}  // namespace

// A scenario whose paths the machine cannot hold together (a program where a folder of the
// medium must be, ...) is refused as a usage error, as an option it cannot hold is.
bool PrepareMachine(const Scenario& scenario, PlanPort& port, std::string* error) {
  // Exceptions from the machine, such as a program registered where a medium folder must be,
  // become a false return with the message in error.
  try {
    return SetUpMachine(scenario, port, error);
  } catch (const std::exception& e) {
    *error = std::string("the scenario's paths do not fit together: ") + e.what();
    return false;
  }
}

}  // namespace setupsim
