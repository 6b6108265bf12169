/*
 * Turns setupsim's command-line options into a Scenario: each option is checked and converted as
 * it is read, and a bad one stops parsing with a message in `error`. Registry values are turned
 * into their raw bytes, box and dialog answers are queued in the order given, and exit and plug-in
 * codes are kept by name. Settings that depend on one another are fixed only after every option is
 * read: the SYSTEM account's TEMP, and the trailing backslash of folders, which needs the code
 * page. Usage builds the help text and wraps the OS preset names to fit.
 */
#include "tools/setupsim/scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "os/sim/sim_state.h"
#include "tools/setupsim/medium_check.h"
#include "tools/setupsim/os_presets.h"

namespace setupsim {

namespace {

// SYSTEM's TEMP: the Windows folder's Temp, which every Windows has.
constexpr const char* kSystemTemp = "C:\\WINDOWS\\Temp";

// Passing each byte through unsigned char keeps bytes above 127 valid arguments to tolower.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return text;
}

// Base 0 lets strtoll read "12", "0x1A" (26) and "010", which is octal 8; trailing text such as
// "12a" fails, and an empty string fails before strtoll sees it.
bool ParseNumber(const std::string& text, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtoll(text.c_str(), &end, 0);
  return *end == '\0';
}

// Case is ignored; ok is 1, cancel 2, yes 6, no 7.
std::optional<int> BoxAnswer(const std::string& word) {
  const std::string w = Lower(word);
  if (w == "ok") return 1;
  if (w == "cancel") return 2;
  if (w == "yes") return 6;
  if (w == "no") return 7;
  return std::nullopt;
}

// The folder with one trailing backslash. The second byte of a double-byte character may
// have a backslash's value ("表" in code page 932) and is no separator.
std::string WithTrailingBackslash(const std::string& folder, std::uint32_t codePage) {
  // Walks the folder a whole character at a time, so only a last character that is a single-byte
  // backslash counts; an empty folder becomes "\".
  bool endsWithSeparator = false;
  for (std::size_t i = 0; i < folder.size();) {
    std::size_t length = os::sim::CharLength(codePage, folder, i);
    endsWithSeparator = length == 1 && folder[i] == '\\';
    i += length;
  }
  return endsWithSeparator ? folder : folder + "\\";
}

// NAME=VALUE
bool SplitAssignment(const std::string& text, std::string* name, std::string* value) {
  // Splits at the last '=', so "a=b=3" gives name "a=b" and value "3"; an empty name is refused,
  // while an empty value passes here and fails in ParseNumber.
  std::size_t eq = text.rfind('=');
  if (eq == std::string::npos || eq == 0) return false;
  *name = text.substr(0, eq);
  *value = text.substr(eq + 1);
  return true;
}

int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Pairs of hex digits, each pair a byte, optionally separated by commas: "0b34", "0b,34".
bool ParseHexBytes(const std::string& text, std::string* bytes) {
  for (std::size_t i = 0; i < text.size();) {
    // A comma is skipped only between digit pairs; one at the start or end, or two in a row,
    // reaches the digit test and fails. "0b,34" gives bytes 0x0B 0x34, an odd digit count fails,
    // and empty text succeeds with no bytes.
    if (text[i] == ',' && i > 0 && i + 1 < text.size()) ++i;
    if (i + 1 >= text.size() || HexDigit(text[i]) < 0 || HexDigit(text[i + 1]) < 0) return false;
    *bytes += static_cast<char>(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
    i += 2;
  }
  return true;
}

// A 32-bit number, decimal or 0x hex, without a sign.
bool ParseDword(const std::string& text, std::string* bytes) {
  long long n = 0;
  // Signs are refused before strtoll, which would accept them, and the value must fit in 32 bits.
  if (text.empty() || text[0] == '-' || text[0] == '+' || !ParseNumber(text, &n) || n < 0 ||
      n > 0xFFFFFFFFLL)
    return false;
  // Stored least significant byte first, as a REG_DWORD holds it: 0x0102 gives the bytes 02 01 00
  // 00.
  for (int i = 0; i < 4; ++i) *bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  return true;
}

// KEY\NAME=TYPE:VALUE
bool ParseRegistry(const std::string& text, RegistryValue* out) {
  // Splits at the first '=' and the key path at the last backslash before it:
  // "SOFTWARE\App\Ver=dword:5" gives key SOFTWARE\App, name Ver, type dword and value 5, so a name
  // cannot hold '=' but a value can.
  std::size_t eq = text.find('=');
  if (eq == std::string::npos) return false;
  std::string path = text.substr(0, eq);
  std::string typed = text.substr(eq + 1);
  std::size_t slash = path.rfind('\\');
  std::size_t colon = typed.find(':');
  if (slash == std::string::npos || slash == 0 || colon == std::string::npos) return false;
  out->keyPath = path.substr(0, slash);
  out->name = path.substr(slash + 1);
  // Only the type is lowered; the value text is kept as given beside its bytes.
  out->type = Lower(typed.substr(0, colon));
  out->value = typed.substr(colon + 1);
  if (out->type == "sz") {
    out->data = out->value;
    return true;
  }
  if (out->type == "dword") return ParseDword(out->value, &out->data);
  // Any type other than sz, dword or hex fails.
  return out->type == "hex" && ParseHexBytes(out->value, &out->data);
}

}  // namespace

// Lists each preset's main name in preset order, without its other names.
std::vector<std::string> OsPresetNames() {
  std::vector<std::string> names;
  for (const OsPreset& p : OsPresets()) names.push_back(p.name);
  return names;
}

// Maps any accepted spelling, such as win10, to the preset's main name; an unknown name gives an
// empty string, which ParseOptions treats as an error.
std::string OsPresetNamed(const std::string& name) {
  const OsPreset* preset = FindOsPreset(name);
  return preset ? preset->name : "";
}

// The exports --plugin may set, matched by exact name.
const std::vector<std::string>& PluginExportNames() {
  static const std::vector<std::string> names = {"BeforeUpgrade", "BeforeUpgradeEx", "AfterUpgrade",
                                                 "CheckBuildNumberForBrisal"};
  return names;
}

namespace {

std::string PluginList() {
  std::string list;
  for (const std::string& name : PluginExportNames()) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// True only for the exact name of one of the Rules().
bool IsRuleName(const std::string& name) {
  for (const Rule& rule : Rules())
    if (name == rule.name) return true;
  return false;
}

}  // namespace

std::string Usage() {
  // The names of --os, wrapped below the option's text.
  const std::string indent(23, ' ');
  // Starts from the 23-space indent that lines up with the option texts; lineStart marks where the
  // current line begins.
  std::string systems = indent;
  std::size_t lineStart = 0;
  for (const OsPreset& p : OsPresets()) {
    // A name that would carry the line past 78 characters starts a new indented line; otherwise a
    // space separates it from an earlier name on the same line, and the first name on a line gets
    // none.
    if (systems.size() - lineStart + std::string(p.name).size() > 78) {
      systems += "\n";
      lineStart = systems.size();
      systems += indent;
    } else if (systems.size() > lineStart + indent.size()) {
      systems += " ";
    }
    systems += p.name;
  }
  return "usage: setupsim [options] MEDIUM-FOLDER\n"
         "       setupsim --check [--format text|json|sarif] [--fail-on SEVERITY]\n"
         "                [--exclude RULE,...] [--sarif-root DIR] MEDIUM-FOLDER\n"
         "       setupsim --version\n"
         "Runs setup.exe's start-up and install logic on the medium against a simulated\n"
         "machine and prints what it would do. Nothing on this machine is changed.\n"
         "  --os NAME            the system (default 11; win10 is 10, server2019 is 2019):\n" +
         systems +
         "\n"
         "  --cpu NAME           x86 x64 ia64 (x64 and ia64 mean 64-bit Windows; default x86)\n"
         "  --lang ID            system default language id (default 1033)\n"
         "  --codepage N         the ANSI code page, 1252 or 932 (default 1252); the texts\n"
         "                       of --args, --root and --temp are in it\n"
         "  --args TEXT          setup.exe's command line, e.g. \"/q /r\"\n"
         "  --installed          the product (setup.inf ProductDescriptor) is registered\n"
         "  --running            another setup of the same product is running\n"
         "  --system             run as SYSTEM by a deployment agent: TEMP is\n"
         "                       C:\\WINDOWS\\Temp and no one sees the window station, so\n"
         "                       a message box would wait for ever\n"
         "  --computer NAME      this computer's name (default SIMPC)\n"
         "  --temp FOLDER        the TEMP folder (default C:\\TEMP; with --system\n"
         "                       C:\\WINDOWS\\Temp)\n"
         "  --reg KEY\\NAME=TYPE:VALUE  an HKLM registry value: sz:TEXT, dword:N (decimal or\n"
         "                       0x hex) or hex:BYTES (pairs of hex digits, commas allowed)\n"
         "  --box ANSWER         answer to the next message box: ok cancel yes no\n"
         "  --dialog ok[:N]|cancel  answer to the next dialog; N the list item (language)\n"
         "                       or the radio button 1113 (SQL) / 1114 (Oracle)\n"
         "  --exit PROGRAM=CODE  exit code of a program by file name or full path (default\n"
         "                       0); msiexec.exe=CODE gives every installer run's code and\n"
         "                       PACKAGE.msi=CODE the code of the run that installs that\n"
         "                       package (the product's or a component's); the installer\n"
         "                       ends with 1622, 1619 or 1624 by itself when its log\n"
         "                       folder, package or transform is missing\n"
         "  --plugin EXPORT=N    result of a plug-in export (BeforeUpgrade,\n"
         "                       BeforeUpgradeEx, AfterUpgrade, CheckBuildNumberForBrisal;\n"
         "                       default 0)\n"
         "  --drive X:           where the medium lies on the simulated machine (default D:)\n"
         "  --root FOLDER        the same as a folder, e.g. C:\\media\\cd1\n"
         "  --expect-exit N      exit 1 unless the run ends with exit code N\n"
         "  --check              lint the medium instead of running it\n"
         "  --format FORMAT      the dry run's: text or json (the launcher's plan, then the\n"
         "                       run); --check's findings: text (file:line: severity: ...),\n"
         "                       json, sarif\n"
         "  --fail-on SEVERITY   the least severity that fails the check: note, warning\n"
         "                       (default), error, or none\n"
         "  --exclude RULE,...   leave out the findings of these rules (a line\n"
         "                       \"; setupsim: ignore RULE\" leaves out one finding below it)\n"
         "  --sarif-root DIR     SARIF's file paths are relative to DIR (default: the\n"
         "                       working folder, as code scanning expects the checkout)\n"
         "  --version            print setupsim's version (the launcher's) and stop\n"
         "Exit codes: 0 the run ended as expected / the medium checks clean, 1 it did not /\n"
         "findings at or above --fail-on, 2 a usage error or a medium folder that cannot be "
         "read.\n";
}

std::optional<Scenario> ParseOptions(const std::vector<std::string>& args, std::string* error) {
  Scenario s;
  bool tempGiven = false;
  // Options are read in order: a repeated option overwrites a single setting, so the last --os
  // wins, but appends to lists such as --reg, --box and --dialog.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it, or reports that the
    // option has no value when it comes last.
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--check") {
      s.check = true;
    } else if (a == "--installed") {
      s.productInstalled = true;
    } else if (a == "--running") {
      s.otherSetupRunning = true;
    } else if (a == "--system") {
      s.systemAccount = true;
    } else if (a == "--os") {
      if (!value(&v)) return std::nullopt;
      s.os = OsPresetNamed(v);
      if (s.os.empty()) {
        *error = "unknown --os " + v;
        return std::nullopt;
      }
    } else if (a == "--format") {
      if (!value(&s.format)) return std::nullopt;
      if (s.format != "text" && s.format != "json" && s.format != "sarif") {
        *error = "unknown --format " + s.format + " (text, json or sarif)";
        return std::nullopt;
      }
    } else if (a == "--fail-on") {
      if (!value(&s.failOn)) return std::nullopt;
      if (s.failOn != "none" && !SeverityNamed(s.failOn)) {
        *error = "unknown --fail-on " + s.failOn + " (note, warning, error or none)";
        return std::nullopt;
      }
    } else if (a == "--sarif-root") {
      if (!value(&s.sarifRoot)) return std::nullopt;
    } else if (a == "--exclude") {
      if (!value(&v)) return std::nullopt;
      // Because start may equal the size, the text after the last comma is taken too: "r1,r2"
      // yields r1 then r2, while an empty value, a trailing comma or ",," yields an empty name and
      // fails.
      for (std::size_t start = 0; start <= v.size();) {
        std::size_t end = std::min(v.find(',', start), v.size());
        std::string rule = v.substr(start, end - start);
        start = end + 1;
        if (!IsRuleName(rule)) {
          *error = "unknown rule \"" + rule + "\" in --exclude (setupsim --check --format " +
                   "sarif lists them)";
          return std::nullopt;
        }
        s.excludedRules.push_back(rule);
      }
    } else if (a == "--expect-exit") {
      long long n = 0;
      if (!value(&v)) return std::nullopt;
      // Parsed into 64 bits first so the whole unsigned 32-bit range can be checked before the
      // cast.
      if (!ParseNumber(v, &n) || n < 0 || n > 0xFFFFFFFFLL) {
        *error = "bad --expect-exit " + v + " (an exit code, 0 to 4294967295)";
        return std::nullopt;
      }
      s.expectExit = static_cast<std::uint32_t>(n);
    } else if (a == "--cpu") {
      if (!value(&v)) return std::nullopt;
      v = Lower(v);
      if (v != "x86" && v != "x64" && v != "ia64") {
        *error = "unknown --cpu " + v;
        return std::nullopt;
      }
      s.processor = v;
    } else if (a == "--lang") {
      long long n = 0;
      if (!value(&v)) return std::nullopt;
      // Language ids are 16-bit, 0 to 0xFFFF; hex such as 0x409 also parses.
      if (!ParseNumber(v, &n) || n < 0 || n > 0xFFFF) {
        *error = "bad --lang " + v;
        return std::nullopt;
      }
      s.systemLanguage = static_cast<std::uint16_t>(n);
    } else if (a == "--codepage") {
      if (!value(&v)) return std::nullopt;
      // Only these two exact spellings pass, so stoul below always gets a number.
      if (v != "1252" && v != "932") {
        *error = "unknown --codepage " + v + " (1252 or 932)";
        return std::nullopt;
      }
      s.codePage = static_cast<std::uint32_t>(std::stoul(v));
    } else if (a == "--args") {
      if (!value(&s.commandLine)) return std::nullopt;
    } else if (a == "--computer") {
      if (!value(&s.computerName)) return std::nullopt;
    } else if (a == "--temp") {
      if (!value(&v)) return std::nullopt;
      // Needs at least three characters, with ':' second and '\' third, as in C:\TEMP.
      if (v.size() < 3 || v[1] != ':' || v[2] != '\\') {
        *error = "bad --temp " + v + " (a full path such as C:\\TEMP)";
        return std::nullopt;
      }
      s.tempFolder = v;
      tempGiven = true;
    } else if (a == "--drive") {
      if (!value(&v)) return std::nullopt;
      if (v.size() != 2 || v[1] != ':' || !std::isalpha(static_cast<unsigned char>(v[0]))) {
        *error = "bad --drive " + v;
        return std::nullopt;
      }
      // --drive and --root both set the medium root, so the last one given wins; the trailing
      // backslash is added to either at the end.
      s.mediumRoot = v + "\\";
    } else if (a == "--root") {
      if (!value(&v)) return std::nullopt;
      if (v.size() < 3 || v[1] != ':' || v[2] != '\\') {
        *error = "bad --root " + v + " (a folder such as C:\\media\\cd1)";
        return std::nullopt;
      }
      s.mediumRoot = v;
    } else if (a == "--reg") {
      RegistryValue r;
      if (!value(&v)) return std::nullopt;
      if (!ParseRegistry(v, &r)) {
        *error = "bad --reg " + v + " (KEY\\NAME=sz:TEXT, dword:N or hex:BYTES)";
        return std::nullopt;
      }
      s.registry.push_back(r);
    } else if (a == "--box") {
      if (!value(&v)) return std::nullopt;
      std::optional<int> answer = BoxAnswer(v);
      if (!answer) {
        *error = "bad --box " + v;
        return std::nullopt;
      }
      s.messageBoxAnswers.push_back(*answer);
    } else if (a == "--dialog") {
      if (!value(&v)) return std::nullopt;
      DialogAnswer d;
      // The word before any ':' chooses the answer; ok leaves d.answer as DialogAnswer sets it.
      std::string word = Lower(v.substr(0, v.find(':')));
      if (word == "cancel") {
        d.answer = 2;
      } else if (word != "ok") {
        *error = "bad --dialog " + v;
        return std::nullopt;
      }
      // A number after ':' is the list index or the radio id, as in ok:1114 for the Oracle radio.
      if (v.find(':') != std::string::npos) {
        long long n = 0;
        if (!ParseNumber(v.substr(v.find(':') + 1), &n)) {
          *error = "bad --dialog " + v;
          return std::nullopt;
        }
        d.selection = static_cast<int>(n);
      }
      s.dialogAnswers.push_back(d);
    } else if (a == "--exit" || a == "--plugin") {
      std::string name, number;
      long long n = 0;
      if (!value(&v)) return std::nullopt;
      // The code may be negative or hex; for --exit it is cast to 32 bits unsigned, so
      // msiexec.exe=-1 stores 4294967295.
      if (!SplitAssignment(v, &name, &number) || !ParseNumber(number, &n)) {
        *error = "bad " + a + " " + v;
        return std::nullopt;
      }
      const std::vector<std::string>& exports = PluginExportNames();
      if (a == "--exit") {
        // Keyed by the lower-cased program name, so MSIEXEC.EXE and msiexec.exe name the same
        // program.
        s.exitCodes[Lower(name)] = static_cast<std::uint32_t>(n);
      } else if (std::find(exports.begin(), exports.end(), name) == exports.end()) {
        // Exports are found by their exact name: another is a mistake, not a no-op.
        *error = "unknown --plugin export " + name + " (" + PluginList() + ")";
        return std::nullopt;
      } else {
        s.pluginResults[name] = static_cast<std::int32_t>(n);
      }
    } else if (!a.empty() && a[0] == '-') {
      *error = "unknown option " + a;
      return std::nullopt;
    } else if (s.mediumFolder.empty()) {
      s.mediumFolder = a;
    } else {
      *error = "more than one medium folder";
      return std::nullopt;
    }
  }
  if (s.mediumFolder.empty()) {
    *error = "no medium folder";
    return std::nullopt;
  }
  // Checks that involve more than one option run after all options are read, so their order on the
  // command line does not matter.
  if (!s.check && s.format == "sarif") {
    *error = "--format sarif is for --check; the dry run prints text or json";
    return std::nullopt;
  }
  if (s.check && s.expectExit) {
    *error = "--expect-exit is for the dry run, not --check (which has --fail-on)";
    return std::nullopt;
  }
  // --system picks the system TEMP only when --temp was not given, whichever of the two came
  // first.
  if (s.systemAccount && !tempGiven) s.tempFolder = kSystemTemp;
  // Once the code page is known, wherever --codepage stood.
  s.mediumRoot = WithTrailingBackslash(s.mediumRoot, s.codePage);
  // TEMP gets the same treatment, so C:\TEMP becomes C:\TEMP\.
  s.tempFolder = WithTrailingBackslash(s.tempFolder, s.codePage);
  return s;
}

}  // namespace setupsim
