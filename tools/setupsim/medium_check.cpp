/*
 * Lints a medium folder against the launcher's reading rules and returns the findings sorted by
 * file and line. A Checker loads setup.inf, setupres.ini and setup.icf once, each found by name
 * without regard to case. Run checks all three encodings first, so files Windows would misread are
 * known, then runs a fixed order of rule checks, each adding findings through Add. Add looks up
 * the line, honours "; setupsim: ignore RULE" on the line above and records the file's on-disk
 * spelling. CheckMedium drops excluded rules afterwards, Rules() holds the text that explains each
 * rule, and SeverityName and SeverityNamed map severities to and from their names.
 */
#include "tools/setupsim/medium_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "checks/block_record.h"
#include "checks/platform.h"
#include "components/shared_components.h"
#include "core/catalogue.h"
#include "core/outcome.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/sim/profile_text.h"
#include "tools/setupsim/code_page_text.h"
#include "tools/setupsim/ini_file.h"
#include "tools/setupsim/known_names.h"
#include "ui/language_dialog.h"

namespace setupsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInf = app::kSetupInfName;
constexpr const char* kRes = app::kSetupResName;
constexpr const char* kIcf = app::kSetupIcfName;

// Where a file or folder of the medium lies: Windows finds it without regard to case, and
// so does the check.
std::optional<fs::path> FindOnMedium(const fs::path& root, const std::string& relative) {
  // Each piece between "\\" or "/" is matched against the current folder's entries, ignoring case;
  // empty and "." pieces are skipped. "Sub\\A.MSI" finds root/sub/a.msi, and an empty path returns
  // root itself.
  fs::path at = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("\\/", start);
    std::string part =
        relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Once no separator is left, start moves past the end, so the loop ends after the last piece.
    start = end == std::string::npos ? relative.size() + 1 : end + 1;
    if (part.empty() || part == ".") continue;
    std::error_code ec;
    bool found = false;
    // A piece that is a file rather than a folder lists no entries, so any piece after it is not
    // found.
    for (const fs::directory_entry& e : fs::directory_iterator(at, ec)) {
      if (fw::EqualsNoCase(e.path().filename().string(), part)) {
        at = e.path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return at;
}

bool ExistsOnMedium(const fs::path& root, const std::string& relative, bool wantFolder = false) {
  std::optional<fs::path> at = FindOnMedium(root, relative);
  std::error_code ec;
  return at && (wantFolder ? fs::is_directory(*at, ec) : fs::is_regular_file(*at, ec));
}

// A description file as Windows opens it: by its name in any case.
IniFile LoadFromMedium(const fs::path& root, const char* name) {
  // When the file is not found, the name as given under root is loaded instead.
  std::optional<fs::path> at = FindOnMedium(root, name);
  return IniFile::Load((at ? *at : root / name).string());
}

// Up to three numbers joined by dots ("11", "11.0", "11.0.1234"); empty is no pattern.
bool IsNumbersAndDots(const std::string& text) {
  int pieces = 1;
  bool digit = false;
  for (char ch : text) {
    if (ch == '.') {
      if (!digit) return false;
      ++pieces;
      digit = false;
    } else if (ch >= '0' && ch <= '9') {
      digit = true;
    } else {
      return false;
    }
  }
  return text.empty() || (digit && pieces <= 3);
}

// What a version pattern matches, in the words of the block rule.
std::string Describe(const checks::VersionPattern& p) {
  // Major and build read 0 or a negative value as any; minor reads only a negative value as any.
  // {11, 0, 0} reads "major 11, minor 0, build any".
  auto piece = [](const char* name, int value, bool anyAtZero) {
    bool any = value < 0 || (anyAtZero && value == 0);
    return std::string(name) + " " + (any ? "any" : std::to_string(value));
  };
  return piece("major", p.major, true) + ", " + piece("minor", p.minor, false) + ", " +
         piece("build", p.build, true);
}

// Catalogue keys are message numbers written in decimal.
std::string MessageKey(int number) { return std::to_string(number); }

int CountPlaceholders(const std::string& text) {
  int n = 0;
  // The search resumes after each match, so "%s%s" counts 2.
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
  return n;
}

// The exit code a run gets from the launcher's outcome table when it ends so.
std::string ExitCodeOf(app::Ending ending) {
  return "exit code " + std::to_string(app::OutcomeOf(ending).exitCode);
}

bool IsNull(const std::optional<std::string>& text) {
  // A key that is absent, or whose text equals app::kMissingText ignoring case, counts as missing.
  return !text || fw::EqualsNoCase(*text, app::kMissingText);
}

// A language entry as the language dialog reads it: a name, a blank, a four-digit id.
bool IsNameAndId(const std::string& entry) {
  // "English 1033" passes: the fifth character from the end is a blank, and the last four must
  // satisfy app::IsLanguageNumber. The shortest entry that passes has a one-character name.
  return entry.size() >= 6 && entry[entry.size() - 5] == ' ' &&
         app::IsLanguageNumber(entry.substr(entry.size() - 4));
}

bool IsLanguageId(const std::string& name) {
  // Exactly four ASCII digits: "1033" passes, "LANGUAGE" does not.
  return name.size() == 4 &&
         std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

class Checker {
 public:
  // root_ is declared before the three files, so it is set before they are loaded from it.
  explicit Checker(const std::string& folder)
      : root_(folder),
        inf_(LoadFromMedium(root_, kInf)),
        res_(LoadFromMedium(root_, kRes)),
        icf_(LoadFromMedium(root_, kIcf)) {}

  // The encoding checks run first because Gather's name checks skip the files they flag. The
  // fallback finding comes last because Catalogue fills folded_ first. Run moves findings_ out, so
  // it is called once per Checker.
  std::vector<Finding> Run() {
    for (const char* file : {kInf, kRes, kIcf}) Encoding(file);
    Gather();
    if (fallbackMissing_)
      Add(Severity::kError, "missing-message", kRes, app::kFallbackLanguage, "",
          "missing: the fallback section of every message" +
              (folded_.empty() ? std::string()
                               : "; the " + std::to_string(folded_.size()) +
                                     " messages this leaves missing are not listed one by one"));
    return std::move(findings_);
  }

 private:
  void Gather() {
    // Without setup.inf no other rule runs, not even the setupres.ini checks.
    if (!inf_.exists()) {
      Add(Severity::kError, "missing-file", kInf, "", "",
          "missing: setup.exe ends at once without installing anything");
      return;
    }
    // A value of 0 turns off the language folder and dialog checks; a missing key takes
    // app::kDefaultMultiLanguage.
    multiLanguage_ =
        inf_.Int(app::kSectionSetup, app::kKeyMultiLanguage, app::kDefaultMultiLanguage) != 0;
    Package();
    NamedFiles();
    CommandLists();
    Languages();
    Catalogue();
    ProductName();
    Platforms();
    PlatformTokens();
    BlockRules();
    SharedComponents();
    LogFolder();
    // setup.icf is never checked for names; a file flagged for its encoding is skipped, so its
    // lost sections are not reported again as unknown.
    for (const char* file : {kInf, kRes})
      if (!misread_.count(file)) Names(file);
    CatalogueCodePages();
  }

  // Null for any other name, such as "1033.mst" or a language folder, so those findings get no
  // line.
  const IniFile* IniOf(const std::string& file) const {
    return file == kInf ? &inf_ : file == kRes ? &res_ : file == kIcf ? &icf_ : nullptr;
  }

  // A finding on the line of its key (or section) in its file, unless `line` says where;
  // none where the line above it says "; setupsim: ignore RULE".
  void Add(Severity severity, const char* rule, const std::string& file, const std::string& section,
           const std::string& key, const std::string& problem, int line = 0) {
    const IniFile* ini = IniOf(file);
    // The line is looked up only when the caller gave a section and no line.
    if (ini && line == 0 && !section.empty()) line = ini->LineOf(section, key);
    if (ini && line > 1 && IgnoredAbove(*ini, line, rule)) return;
    const OnDisk& where = OnDiskName(file);
    Finding f;
    f.file = where.name;
    f.subject = where.subject;
    f.section = section;
    f.key = key;
    f.problem = problem;
    f.severity = severity;
    f.rule = rule;
    f.line = line;
    findings_.push_back(f);
  }

  // A file or folder of the medium as it is spelt on disk, and whether it is there.
  struct OnDisk {
    std::string name;
    Subject subject = Subject::kFile;
  };
  // Cached by the name as asked for. A missing file keeps that name with kMissing. "SETUP.INF"
  // stored as "Setup.inf" reports "Setup.inf", and a folder gets a trailing backslash such as
  // "1031\\". The returned reference points into a std::map, so later insertions leave it valid.
  const OnDisk& OnDiskName(const std::string& file) {
    auto known = onDisk_.find(file);
    if (known != onDisk_.end()) return known->second;
    OnDisk where{file, Subject::kMissing};
    std::error_code ec;
    if (std::optional<fs::path> at = FindOnMedium(root_, file)) {
      std::string name = at->lexically_relative(root_).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      bool folder = fs::is_directory(*at, ec);
      if (folder && !name.empty() && name.back() != '\\') name += '\\';
      where = OnDisk{name, folder ? Subject::kFolder : Subject::kFile};
    }
    return onDisk_.emplace(file, where).first->second;
  }

  // "; setupsim: ignore RULE[,RULE]" (or "#") on the line above `line`.
  static bool IgnoredAbove(const IniFile& ini, int line, const std::string& rule) {
    // Trace: "; setupsim: ignore unknown-key, placeholders" skips the leading ";# " characters,
    // matches "setupsim:", then "ignore ", then splits the rest on commas, blanks and tabs. The
    // rule must match exactly, case included.
    const std::string* comment = ini.CommentAt(line - 1);
    if (!comment) return false;
    std::size_t at = comment->find_first_not_of(";# \t");
    const std::string marker = "setupsim:";
    if (at == std::string::npos || comment->compare(at, marker.size(), marker) != 0) return false;
    at = comment->find_first_not_of(" \t", at + marker.size());
    if (at == std::string::npos || comment->compare(at, 7, "ignore ") != 0) return false;
    std::string rules = comment->substr(at + 7);
    for (std::size_t start = 0; start < rules.size();) {
      start = rules.find_first_not_of(", \t", start);
      if (start == std::string::npos) break;
      std::size_t end = std::min(rules.find_first_of(", \t", start), rules.size());
      if (rules.compare(start, end - start, rule) == 0) return true;
      start = end;
    }
    return false;
  }

  // What Windows' profile functions make of the file's encoding, read as the simulated
  // Windows reads it (os/sim/profile_text.h): ANSI text, and UTF-16 with its byte-order
  // mark either way round, are read as written; a UTF-8 mark is read as part of the first
  // line, which loses its section when that line is a section's header (before a comment
  // it does no harm); NUL bytes without a UTF-16 mark give no name setup.exe asks for.
  void Encoding(const char* file) {
    std::optional<fs::path> at = FindOnMedium(root_, file);
    if (!at) return;
    std::ifstream in(*at, std::ios::binary);
    if (!in) return;
    // Only the first 4096 bytes are examined.
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    // Shrunk to the bytes actually read, so a short file is not padded with NULs that would look
    // like UTF-16.
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t before = findings_.size();
    const std::string mark = "\xEF\xBB\xBF";
    // With a UTF-8 mark there is a finding only when the first line, trimmed, is a section header;
    // a comment or key there gets none.
    if (head.compare(0, mark.size(), mark) == 0) {
      const std::string& first = IniOf(file)->FirstLine();
      std::string line = os::sim::TrimProfile(first.substr(std::min(first.size(), mark.size())));
      std::size_t close = line.rfind(']');
      if (first.compare(0, mark.size(), mark) == 0 && !line.empty() && line[0] == '[' &&
          close != std::string::npos && close > 0)
        Add(Severity::kError, "encoding", file, "", "",
            "starts with a UTF-8 byte-order mark before its first section " +
                line.substr(0, close + 1) +
                ": Windows reads the mark as part of that line, so the section is not found; "
                "save it as ANSI text without the mark");
    } else if (head.compare(0, 2, "\xFE\xFF") != 0 && head.compare(0, 2, "\xFF\xFE") != 0 &&
               head.find('\0') != std::string::npos) {
      Add(Severity::kError, "encoding", file, "", "",
          "holds NUL bytes without a UTF-16 byte-order mark: Windows cannot read it as text; "
          "save it as ANSI text or UTF-16 little-endian with its mark");
    }
    // Any encoding finding for this file marks it as misread, which later keeps Names away from
    // it.
    if (findings_.size() > before) misread_.insert(file);
  }

  // A file named by setup.inf, relative to the launcher's folder unless it is a full path
  // (which only the machine it runs on can tell).
  void NamedFile(const std::string& section, const std::string& key, std::string value) {
    // Empty values and full paths are skipped; any other value must exist on the medium, found
    // without regard to case.
    value = fw::Trim(value);
    if (value.empty() || fw::IsFullPathName(value)) return;
    if (!ExistsOnMedium(root_, value))
      Add(Severity::kError, "missing-file", kInf, section, key,
          "names " + value + ", not on the medium");
  }

  void Package() {
    // A SAP pair counts as a package only when both SQL and Oracle are set.
    bool sap = !inf_.Value(app::kSectionSap, app::kKeySql).empty() &&
               !inf_.Value(app::kSectionSap, app::kKeyOracle).empty();
    if (inf_.Value(app::kSectionSetup, app::kKeyMsiPkg).empty() &&
        inf_.Value(app::kSectionSetup, app::kKeyMinorPkg).empty() && !sap)
      Add(Severity::kError, "no-package", kInf, app::kSectionSetup, app::kKeyMsiPkg,
          "no package: neither MSIPKG nor MINORPKG (nor a SAP pair) is set; every run ends with " +
              ExitCodeOf(app::Ending::kNoPackage));
    // True when exactly one is empty; the finding names the key that is empty.
    if (inf_.Value(app::kSectionSap, app::kKeySql).empty() !=
        inf_.Value(app::kSectionSap, app::kKeyOracle).empty())
      Add(Severity::kWarning, "sap-pair", kInf, app::kSectionSap,
          inf_.Value(app::kSectionSap, app::kKeySql).empty() ? app::kKeySql : app::kKeyOracle,
          "only one of SQL and Oracle is set: no database choice is offered");
  }

  void NamedFiles() {
    for (const char* key : {app::kKeyMsiPkg, app::kKeyMinorPkg, app::kKeyBitmap})
      NamedFile(app::kSectionSetup, key, inf_.Value(app::kSectionSetup, key));
    for (const char* key : {app::kKeyMsiSetup, app::kKeyMsmSetup})
      NamedFile(app::kSectionComponents, key, inf_.Value(app::kSectionComponents, key));
    for (const char* key : {app::kKeySql, app::kKeyOracle})
      NamedFile(app::kSectionSap, key, inf_.Value(app::kSectionSap, key));
    std::string plugin = fw::Trim(inf_.Value(app::kSectionUpgrade, app::kKeyGuiDll));
    // Checked once per language folder, with the first "%s" replaced by the id: "%s\\gui.dll"
    // becomes "1031\\gui.dll".
    if (plugin.find("%s") != std::string::npos) {
      for (const std::string& id : LanguageFolders()) {
        std::string name = plugin;
        name.replace(name.find("%s"), 2, id);
        NamedFile(app::kSectionUpgrade, app::kKeyGuiDll, name);
      }
    } else {
      NamedFile(app::kSectionUpgrade, app::kKeyGuiDll, plugin);
    }
    std::string resources = fw::Trim(inf_.Value(app::kSectionProductInfo, app::kKeySetupResDll));
    if (!resources.empty() && !ExistsOnMedium(root_, resources)) {
      // With no language folders at all, a SetupResDll missing beside setup.exe is always
      // reported.
      bool inEveryLanguage = !LanguageFolders().empty();
      for (const std::string& id : LanguageFolders())
        inEveryLanguage = inEveryLanguage && ExistsOnMedium(root_, id + "\\" + resources);
      if (!inEveryLanguage)
        Add(Severity::kError, "missing-file", kInf, app::kSectionProductInfo, app::kKeySetupResDll,
            "names " + resources + ", neither beside setup.exe nor in every language folder");
    }
  }

  // The program of a command text: up to its first "/".
  void CommandProgram(const std::string& section, const std::string& key,
                      const std::string& command) {
    // With no "/" the whole text is the program; "tools\\prep.exe /q" leaves a trailing blank,
    // which NamedFile trims.
    NamedFile(section, key, command.substr(0, command.find('/')));
  }

  void CommandLists() {
    for (const char* section : {app::kSectionPreInstall, app::kSectionPostInstall}) {
      // n stops at the first missing number. With Command1, Command2 and Command4, n is 3 and
      // Command4 is reported.
      int n = 1;
      for (; !inf_.Value(section, app::kKeyCommand + std::to_string(n)).empty(); ++n)
        CommandProgram(section, app::kKeyCommand + std::to_string(n),
                       inf_.Value(section, app::kKeyCommand + std::to_string(n)));
      for (const std::string& key : inf_.Keys(section)) {
        // The prefix is compared ignoring case. atoi reads the leading digits, so "Command3x"
        // counts as 3 and a suffix without digits counts as 0, which is never reported.
        if (key.size() <= 7 || !fw::EqualsNoCase(key.substr(0, 7), app::kKeyCommand)) continue;
        int index = std::atoi(key.substr(7).c_str());
        if (index > n)
          Add(Severity::kError, "command-gap", kInf, section, key,
              "never runs: the list ends at Command" + std::to_string(n) + ", which is missing");
      }
    }
    CommandProgram(app::kSectionPreInstallScc, app::kKeyCommandEksm,
                   inf_.Value(app::kSectionPreInstallScc, app::kKeyCommandEksm));
  }

  // Only top-level folders named by four digits, in sorted order. Each call scans the folder
  // again.
  std::vector<std::string> LanguageFolders() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(root_, ec))
      if (e.is_directory() && IsLanguageId(e.path().filename().string()))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  void Languages() {
    if (!multiLanguage_) return;
    std::set<std::string> folders;
    for (const std::string& id : LanguageFolders()) {
      folders.insert(id);
      if (!ExistsOnMedium(root_, id + app::kTransformExtension))
        Add(Severity::kError, "missing-file", id + "\\", "", "",
            "language folder without its transform " + id + ".mst beside setup.exe");
    }
    // Required on every multi-language medium, whatever folders it has.
    if (!ExistsOnMedium(root_, "1033.mst"))
      Add(Severity::kError, "missing-file", "1033.mst", "", "",
          "missing: unattended runs fall back to language 1033 and pass TRANSFORMS=1033.mst");
    PackageTransforms(folders);
    // A missing or non-numeric LANGUAGENUMBER reads as 0, and then no entries are checked.
    int listed = std::atoi(res_.Value(app::kSectionLanguage, app::kKeyLanguageNumber).c_str());
    if (listed > ui::kMostLanguageEntries)
      Add(Severity::kWarning, "language-entry", kRes, app::kSectionLanguage,
          app::kKeyLanguageNumber,
          std::to_string(listed) + ": setup.exe reads only the first " +
              std::to_string(ui::kMostLanguageEntries) + " entries");
    // Entries are read from the fallback section under the entry key with indices 0 to listed-1,
    // capped at the dialog's limit.
    for (int i = 0; i < listed && i < ui::kMostLanguageEntries; ++i) {
      std::string key = app::kKeyLanguageEntry + std::to_string(i);
      std::string entry = fw::Trim(res_.Value(app::kFallbackLanguage, key));
      // Fewer than 5 characters cannot hold a blank and a four-digit id, so the entry is treated
      // as missing.
      if (entry.size() < 5) {
        Add(Severity::kWarning, "language-entry", kRes, app::kFallbackLanguage, key,
            "missing: LANGUAGENUMBER is " + std::to_string(listed));
      } else if (!IsNameAndId(entry)) {
        // The launcher takes the last four characters as the id and the rest but the
        // blank before them as the name.
        std::string id = entry.substr(entry.size() - 4);
        // "English1033" has no blank before the id but ends in a valid number, so the message says
        // it shows as "Englis".
        Add(Severity::kError, "language-entry", kRes, app::kFallbackLanguage, key,
            "\"" + entry + "\" is no \"name id\" entry such as \"English 1033\": setup.exe " +
                (app::IsLanguageNumber(id)
                     ? "shows it as \"" + entry.substr(0, entry.size() - 5) + "\""
                     : "takes \"" + id + "\" as its language and never offers it"));
      } else if (!folders.count(entry.substr(entry.size() - 4))) {
        Add(Severity::kWarning, "language-entry", kRes, app::kFallbackLanguage, key,
            "\"" + entry + "\" is never offered: no folder " + entry.substr(entry.size() - 4) +
                " on the medium");
      }
    }
    // The dialog texts matter only when more than one language is listed.
    for (const char* key : {app::kKeyTitle, app::kKeyDescription, app::kKeyOk, app::kKeyCancel})
      if (listed > 1 && IsNull(res_.Get(app::kFallbackLanguage, key)))
        Add(Severity::kWarning, "language-dialog-text", kRes, app::kFallbackLanguage, key,
            "missing: the language dialog would show \"NULL\"");
    // Checked only when setup.icf exists and gives a LanguageID; a valid number must also have a
    // language folder.
    std::string quiet = icf_.Value(app::kSectionInstall, app::kKeyLanguageId);
    if (icf_.exists() && !quiet.empty() && !app::IsLanguageNumber(quiet))
      Add(Severity::kError, "language-id", kIcf, app::kSectionInstall, app::kKeyLanguageId,
          "\"" + quiet + "\" is no language number: unattended runs use 1033");
    else if (icf_.exists() && !quiet.empty() && !folders.count(quiet))
      Add(Severity::kError, "language-id", kIcf, app::kSectionInstall, app::kKeyLanguageId,
          "language " + quiet + " has no folder on the medium");
  }

  // The installer resolves TRANSFORMS=<id>.mst against the package's own folder, so a
  // package in a subfolder needs each transform beside it too.
  void PackageTransforms(const std::set<std::string>& languages) {
    for (const auto& [section, key] :
         {std::pair<const char*, const char*>{app::kSectionSetup, app::kKeyMsiPkg},
          {app::kSectionSetup, app::kKeyMinorPkg},
          {app::kSectionSap, app::kKeySql},
          {app::kSectionSap, app::kKeyOracle}}) {
      // Full paths and packages with no folder part are skipped. For MSIPKG "pkg\\prod.msi" with
      // 1031.mst at the root, a missing "pkg\\1031.mst" is reported. Languages with no root
      // transform are not checked here.
      std::string package = fw::Trim(inf_.Value(section, key));
      std::size_t slash = package.find_last_of("\\/");
      if (fw::IsFullPathName(package) || slash == std::string::npos) continue;
      std::string folder = package.substr(0, slash + 1);
      for (const std::string& id : languages)
        if (ExistsOnMedium(root_, id + app::kTransformExtension) &&
            !ExistsOnMedium(root_, folder + id + app::kTransformExtension))
          Add(Severity::kError, "package-transform", kInf, section, key,
              "the installer looks for " + id + ".mst beside " + package + ": " + folder + id +
                  ".mst is missing");
    }
  }

  // A message the launcher looks up by number or key: found in "1033" (the fallback), and
  // with no more "%s" than the launcher fills.
  void Message(const std::string& key, int filled, const std::string& use) {
    // With [1033] missing, a missing message is only added, lower-cased, to folded_; Run counts it
    // in one summary.
    std::optional<std::string> text = res_.Get(app::kFallbackLanguage, key);
    if (IsNull(text) && fallbackMissing_) {
      folded_.insert(fw::ToLowerAscii(key));  // told by the missing fallback's finding
      return;
    }
    if (IsNull(text)) {
      // A restart question without its text is not asked at all.
      bool question = key == MessageKey(app::kMsgRestartBeforeInstall) ||
                      key == MessageKey(app::kMsgRestartAfterInstall);
      Add(Severity::kWarning, "missing-message", kRes, app::kFallbackLanguage, key,
          "missing: " + use + (question ? " is never asked" : " would show \"NULL\""));
      return;
    }
    // Placeholders are counted in every section, including [LANGUAGE], against the number the
    // launcher fills. "%s failed: %s" with filled 1 gets a warning.
    for (const std::string& section : res_.Sections()) {
      std::optional<std::string> own = res_.Get(section, key);
      if (IsNull(own)) continue;
      int count = CountPlaceholders(*own);
      if (count > filled)
        Add(Severity::kWarning, "placeholders", kRes, section, key,
            "has " + std::to_string(count) + " \"%s\", the launcher fills " +
                std::to_string(filled));
    }
  }

  void Catalogue() {
    if (!res_.exists()) {
      Add(Severity::kError, "missing-file", kRes, "", "", "missing: every message reads \"NULL\"");
      return;
    }
    // Without it every message other sections lack is missing too (thousands when its
    // name is misspelt): one finding tells them all.
    fallbackMissing_ = !res_.HasSection(app::kFallbackLanguage);
    Message(MessageKey(app::kMsgFailureReport), 0, "the failure report");
    Message(MessageKey(app::kMsgSetupTitle), 1, "the setup title");
    Message(MessageKey(app::kMsgInstallerNotStarted), 1,
            "the report of an installer that cannot start");
    Message(MessageKey(app::kMsgRestartReport), 0, "the restart report to a master setup");
    Message(MessageKey(app::kMsgRestartAfterInstall), 0, "the restart question after the install");
    // The install failure message is checked only for more than one "%s"; its absence raises
    // nothing.
    if (std::optional<std::string> m10 =
            res_.Get(app::kFallbackLanguage, MessageKey(app::kMsgInstallFailure)))
      if (CountPlaceholders(*m10) > 1)
        Add(Severity::kWarning, "placeholders", kRes, app::kFallbackLanguage,
            MessageKey(app::kMsgInstallFailure), "more than one \"%s\"");
    // The restart question before the install is needed only when [Components] sets MsiSetup or
    // MsmSetup.
    if (!inf_.Value(app::kSectionComponents, app::kKeyMsiSetup).empty() ||
        !inf_.Value(app::kSectionComponents, app::kKeyMsmSetup).empty())
      Message(MessageKey(app::kMsgRestartBeforeInstall), 0,
              "the restart question before the install");
    if (!inf_.Value(app::kSectionSetup, app::kKeySystemVersion).empty()) {
      Message(MessageKey(app::kMsgPlatformRefused), 0, "the platform refusal");
      Message(MessageKey(app::kMsgServicePackRefused), 1, "the service-pack refusal");
    }
    if (!inf_.Value(app::kSectionSap, app::kKeySql).empty() &&
        !inf_.Value(app::kSectionSap, app::kKeyOracle).empty()) {
      Message(app::kKeySapSelectSql, 0, "the SQL Server choice");
      Message(app::kKeySapSelectOracle, 0, "the Oracle choice");
    }
    // Message 9014 is read from the language's own section only.
    std::string name = inf_.Value(app::kSectionSetup, app::kKeyProductName);
    // Fewer than 3 characters holds no delimited key, the case in which ProductName reads no
    // catalogue key. Every language section is checked, [1033] included.
    if (name.size() >= 3)
      for (const std::string& section : LanguageSections())
        if (!res_.Get(section, MessageKey(app::kMsgAnotherSetupRunning)))
          Add(Severity::kNote, "silent-refusal", kRes, section,
              MessageKey(app::kMsgAnotherSetupRunning),
              "missing: setup.exe reads message 9014 from the run's own language section, "
              "here [" +
                  section +
                  "], and never from [1033]; a second setup of the product run in language " +
                  section + " ends without a word");
    for (const std::string& section : res_.Sections()) {
      if (fw::EqualsNoCase(section, app::kFallbackLanguage) || !IsLanguageId(section)) continue;
      // Keys are gathered lower-cased into a set, so key "100" in both 1031 and 1036 counts once
      // in the summary.
      for (const std::string& key : res_.Keys(section))
        if (fallbackMissing_)
          folded_.insert(fw::ToLowerAscii(key));
        else if (!res_.Get(app::kFallbackLanguage, key))
          Add(Severity::kWarning, "missing-message", kRes, app::kFallbackLanguage, key,
              "missing, but section " + section + " has it: runs in other languages read \"NULL\"");
    }
  }

  std::vector<std::string> LanguageSections() {
    std::vector<std::string> out;
    for (const std::string& section : res_.Sections())
      if (IsLanguageId(section)) out.push_back(section);
    return out;
  }

  // The product name also names the single-instance guard, and with it the ending "another
  // setup of the product is running".
  void ProductName() {
    std::string value = inf_.Value(app::kSectionSetup, app::kKeyProductName);
    if (value.empty()) {
      Add(Severity::kWarning, "product-name", kInf, app::kSectionSetup, app::kKeyProductName,
          "missing: no single-instance guard, so a second setup.exe of the product is never "
          "refused with " +
              ExitCodeOf(app::Ending::kAnotherSetupRunning));
      return;
    }
    // The guard is named by the text as it stands ("\n" two characters): Windows takes no
    // backslash in the name of a mutex, so the guard can never be held.
    const std::string guardRule = std::string(
                                      ": Windows takes no backslash in the name of the "
                                      "single-instance guard, so every run ends with ") +
                                  ExitCodeOf(app::Ending::kAnotherSetupRunning);
    // A value this short names no key, and the text itself names the guard.
    if (value.size() < 3) {
      if (fw::Contains(value, "\\"))
        Add(Severity::kError, "product-name", kInf, app::kSectionSetup, app::kKeyProductName,
            "the name " + value + " holds a backslash" + guardRule);
      return;
    }
    // The first and last characters are dropped as delimiters without being checked: "%PRODUCT%"
    // gives "PRODUCT".
    std::string key = value.substr(1, value.size() - 2);
    for (const std::string& section : res_.Sections()) {
      if (!IsLanguageId(section)) continue;
      std::optional<std::string> name = res_.Get(section, key);
      if (name && !IsNull(name) && fw::Contains(*name, "\\"))
        Add(Severity::kError, "product-name", kRes, section, key,
            "the product name holds a backslash (a \\n too)" + guardRule + " in language " +
                section);
    }
    // Judged only from [1033].
    if (IsNull(res_.Get(app::kFallbackLanguage, key))) {
      Add(Severity::kWarning, "product-name", kInf, app::kSectionSetup, app::kKeyProductName,
          "key " + key +
              " is not in setupres.ini [1033]: the product name shows \"NULL\", and "
              "the guard \"NULL\" is shared with every medium that lacks its name, so another "
              "product's setup can end this one with " +
              ExitCodeOf(app::Ending::kAnotherSetupRunning));
    }
  }

  void Platforms() {
    std::string listed = inf_.Value(app::kSectionSetup, app::kKeySystemVersion);
    if (listed.empty()) return;
    // Any NT token is enough; failing that, a Win9x token gives a warning, and with neither every
    // system is refused.
    const bool nt = checks::ListsNtFamily(listed);  // the launcher's own rule
    std::string tokens;
    for (const app::PlatformToken& platform : app::kPlatformTokens)
      tokens += (tokens.empty() ? "" : ", ") + std::string(platform.token);
    bool win9x = fw::Contains(listed, app::kPlatformWin9x);
    std::string refused = ExitCodeOf(app::Ending::kPlatformRefused);
    if (!nt && !win9x)
      Add(Severity::kError, "platform", kInf, app::kSectionSetup, app::kKeySystemVersion,
          "\"" + listed + "\" admits no platform (tokens are case-sensitive: " + tokens +
              "); every run ends with " + refused);
    else if (!nt)
      Add(Severity::kWarning, "platform", kInf, app::kSectionSetup, app::kKeySystemVersion,
          "\"" + listed + "\" refuses every Windows NT system with " + refused);
  }

  // Each word of SystemVersion should be a token as the launcher spells it: it finds tokens
  // case-sensitively, so "Vista" lists nothing, and a word it does not know lists nothing.
  void PlatformTokens() {
    std::string listed = inf_.Value(app::kSectionSetup, app::kKeySystemVersion);
    std::size_t start = 0;
    // Words are split on blanks, tabs, commas and semicolons, so "A, B;C" gives three words.
    while ((start = listed.find_first_not_of(" \t,;", start)) != std::string::npos) {
      std::size_t end = listed.find_first_of(" \t,;", start);
      std::string word = listed.substr(start, end == std::string::npos ? end : end - start);
      start = end == std::string::npos ? listed.size() : end;
      PlatformWord(word);
    }
  }

  void PlatformWord(const std::string& word) {
    for (const app::PlatformToken& platform : app::kPlatformTokens) {
      // An exact match is fine. The same letters in another case are an error, found before the
      // containment test below.
      if (word == platform.token) return;
      if (fw::EqualsNoCase(word, platform.token)) {
        Add(Severity::kError, "platform-token", kInf, app::kSectionSetup, app::kKeySystemVersion,
            "\"" + word + "\" is " + platform.token +
                " in the wrong case: tokens are case-sensitive, so it admits nothing");
        return;
      }
    }
    for (const app::PlatformToken& platform : app::kPlatformTokens)
      if (fw::Contains(word, platform.token)) return;  // e.g. "Winnt4": lists Winnt
    std::string tokens;
    for (const app::PlatformToken& platform : app::kPlatformTokens)
      tokens += (tokens.empty() ? "" : ", ") + std::string(platform.token);
    // A word that neither equals nor contains any token.
    Add(Severity::kWarning, "platform-token", kInf, app::kSectionSetup, app::kKeySystemVersion,
        "\"" + word + "\" is no platform token and admits nothing (tokens: " + tokens + ")");
  }

  // The installer opens its log before anything else and ends with 1622 when the log's
  // folder does not exist; the launcher does not make it. Where LogFile puts the log
  // follows ReadMsiLogSetting: a full path as it is, a path with a backslash on the medium,
  // a bare name in TEMP.
  void LogFolder() {
    std::string value = inf_.Value(app::kSectionSetup, app::kKeyLogFile);
    // A value without a backslash is a bare name, which goes to TEMP and is not checked.
    std::size_t slash = value.rfind('\\');
    if (value.empty() || slash == std::string::npos) return;  // in TEMP
    std::string folder = value.substr(0, slash + 1);
    // A leading backslash or a drive letter marks the path as full; any other path with a
    // backslash is relative to the medium. "logs\\setup.log" needs a "logs" folder on the medium.
    if (value[0] == '\\' || (value.size() > 1 && value[1] == ':')) {
      if (IsFolderEveryWindowsHas(folder)) return;
      Add(Severity::kWarning, "log-folder", kInf, app::kSectionSetup, app::kKeyLogFile,
          "the folder " + folder +
              " must exist on every computer: where it does not, the installer ends with 1622 "
              "before it installs anything (setup.exe does not make it)");
    } else if (!ExistsOnMedium(root_, folder, true)) {
      Add(Severity::kError, "log-folder", kInf, app::kSectionSetup, app::kKeyLogFile,
          "the folder " + folder +
              " is not on the medium: every run ends with 1622, the installer's log cannot be "
              "opened");
    }
  }

  static bool IsFolderEveryWindowsHas(const std::string& folder) {
    if (folder == "\\" || (folder.size() == 3 && folder.compare(1, 2, ":\\") == 0)) return true;
    for (const char* known : {"C:\\WINDOWS\\", "C:\\WINDOWS\\TEMP\\"})
      if (fw::EqualsNoCase(folder, known)) return true;
    return false;
  }

  // Sections and keys no part of the launcher reads, sections written twice (Windows reads
  // the first), and lines before the first section (no section name finds them).
  void Names(const char* file) {
    // Only setup.inf and setupres.ini are passed here.
    const IniFile& ini = file == kInf ? inf_ : res_;
    for (const os::sim::ProfileKey& k : ini.KeysBeforeSections())
      if (!IsCommentLine(WithoutUtf8Mark(k.name)))
        Add(Severity::kWarning, "outside-section", file, "", k.name,
            "stands before the first section: setup.exe never reads it", k.line);
    std::set<std::string> seen;
    for (const os::sim::ProfileSection& section : ini.AllSections()) {
      std::string folded = fw::ToLowerAscii(section.name);
      // Names are compared lower-cased, so [Setup] and [SETUP] are duplicates. The keys of the
      // later one are not checked.
      if (!seen.insert(folded).second) {
        Add(Severity::kError, "duplicate-section", file, section.name, "",
            "written again: Windows reads only the first [" + section.name + "] (line " +
                std::to_string(ini.LineOf(section.name, "")) + "), so the " +
                std::to_string(section.keys.size()) + " line(s) of this one are never read",
            section.line);
        continue;
      }
      if (!IsKnownSection(file, section.name)) {
        std::optional<std::string> nearest = NearestSection(file, section.name);
        Add(Severity::kWarning, "unknown-section", file, section.name, "",
            "no part of setup.exe reads this section" +
                (nearest ? ": did you mean [" + *nearest + "]?" : std::string()),
            section.line);
        // The keys of an unknown section are not checked one by one.
        continue;
      }
      for (const os::sim::ProfileKey& k : section.keys) {
        if (IsCommentLine(k.name) || IsKnownKey(file, section.name, k.name)) continue;
        // A key another section reads is reported as misplaced first; a spelling suggestion is
        // used only when no section reads it.
        std::optional<std::string> elsewhere = SectionReading(file, section.name, k.name);
        std::optional<std::string> nearest = NearestKey(file, section.name, k.name);
        Add(Severity::kWarning, "unknown-key", file, section.name, k.name,
            elsewhere ? "setup.exe reads " + k.name + " from [" + *elsewhere + "], not from here"
            : nearest ? "setup.exe never reads this key: did you mean " + *nearest + "?"
                      : "setup.exe never reads this key",
            k.line);
      }
    }
  }

  // A UTF-8 byte-order mark is read as part of the first line: before a comment it is
  // still a comment.
  static std::string WithoutUtf8Mark(const std::string& name) {
    return name.compare(0, 3, "\xEF\xBB\xBF") == 0 ? name.substr(3) : name;
  }

  // ";" starts a line nobody asks for; "#" lines are read the same way.
  static bool IsCommentLine(const std::string& name) {
    return !name.empty() && (name[0] == ';' || name[0] == '#');
  }

  // Catalogue texts are shown in the ANSI code page of a system of the section's language.
  void CatalogueCodePages() {
    for (const std::string& section : LanguageSections()) {
      // Each language section is checked against the code page CodePageOfLanguage gives its id.
      std::uint32_t codePage = CodePageOfLanguage(section);
      for (const std::string& key : res_.Keys(section)) {
        std::string text = res_.Value(section, key);
        std::optional<TextFault> fault = CheckCodePageText(text, codePage);
        if (!fault) continue;
        // fault->at counts from 0; the message counts bytes from 1.
        std::string where = " (byte " + std::to_string(fault->at + 1) + ")";
        // UTF-8 text is a warning; bytes the code page lacks are an error.
        Add(fault->utf8 ? Severity::kWarning : Severity::kError, "code-page", kRes, section, key,
            fault->utf8 ? "UTF-8 text" + where + ": Windows shows it in code page " +
                              std::to_string(codePage) +
                              ", each accented letter as two or three characters; save the "
                              "catalogue in code page " +
                              std::to_string(codePage)
                        : "holds bytes that are no text of code page " + std::to_string(codePage) +
                              where + ", the code page of a Windows of language " + section);
      }
    }
  }

  void BlockRules() {
    for (const std::string& key : inf_.Keys(app::kSectionUpgrade)) {
      for (const char* base :
           {app::kKeyBlockReg, app::kKeyBlockSubtype, app::kKeyBlockVer, app::kKeyBlockMsgId}) {
        std::string b = base;
        // Keys may start with any of the four prefixes, in any case. An empty suffix is skipped by
        // the size test, and a suffix that is not all digits is skipped below. "BlockReg08" reads
        // 8 and is reported.
        if (key.size() <= b.size() || !fw::EqualsNoCase(key.substr(0, b.size()), b)) continue;
        std::string index = key.substr(b.size());
        if (!std::all_of(index.begin(), index.end(),
                         [](unsigned char ch) { return std::isdigit(ch); }))
          continue;
        if (std::atoi(index.c_str()) > 7)
          Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, key,
              "never read: rules run from 0 to 7");
      }
    }
    for (int i = 0; i <= 7; ++i) {
      std::string n = std::to_string(i);
      std::string reg = inf_.Value(app::kSectionUpgrade, app::kKeyBlockReg + n);
      std::optional<std::string> subtypeText =
          inf_.Get(app::kSectionUpgrade, app::kKeyBlockSubtype + n);
      // Without BlockReg the rule is skipped; it is reported only when another of its keys is set.
      if (reg.empty()) {
        if (subtypeText || inf_.Get(app::kSectionUpgrade, app::kKeyBlockVer + n) ||
            inf_.Get(app::kSectionUpgrade, app::kKeyBlockMsgId + n))
          Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, app::kKeyBlockReg + n,
              "missing: rule " + n + " is never examined");
        continue;
      }
      // A missing BlockSubtype takes app::kDefaultBlockSubtype; -1 means the rule is never
      // examined.
      int subtype =
          inf_.Int(app::kSectionUpgrade, app::kKeyBlockSubtype + n, app::kDefaultBlockSubtype);
      if (subtype == -1) {
        Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, app::kKeyBlockSubtype + n,
            "missing or -1: rule " + n + " is never examined");
        continue;
      }
      if (subtype < -128 || subtype > 127)
        Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, app::kKeyBlockSubtype + n,
            std::to_string(subtype) +
                " never matches: a record's subtype is a signed byte (-128..127)");
      std::string version = inf_.Value(app::kSectionUpgrade, app::kKeyBlockVer + n);
      // The pattern is parsed even when the text is malformed, so the message can say how the
      // launcher reads it.
      checks::VersionPattern p = checks::ParseVersionPattern(version);
      if (!IsNumbersAndDots(version))
        Add(Severity::kError, "block-version", kInf, app::kSectionUpgrade, app::kKeyBlockVer + n,
            "\"" + version + "\" is not numbers and dots (major.minor.build): setup.exe reads " +
                Describe(p));
      if (p.major > 255 || p.minor > 255 || p.build > 65535)
        Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, app::kKeyBlockVer + n,
            "never matches: a record holds major and minor up to 255 and build up to 65535");
      std::string message = inf_.Value(app::kSectionUpgrade, app::kKeyBlockMsgId + n);
      if (!message.empty()) {
        // A block rule's message is checked like any other, with three placeholders filled.
        Message(message, 3, "the message of block rule " + n);
      }
    }
  }

  void SharedComponents() {
    std::optional<std::string> kdb = inf_.Get(app::kSectionPreInstallScc, app::kKeyCommandKdb);
    // The launcher's own builder runs on fixed sample folders and file names only to see whether
    // it accepts the text; a false result is the finding.
    if (kdb && !kdb->empty() &&
        !components::KdbCommandLine(*kdb, "C:\\Ingres", "C:\\TEMP\\setup.icf", "scc.rsp"))
      Add(Severity::kError, "kdb-command", kInf, app::kSectionPreInstallScc, app::kKeyCommandKdb,
          "refused by the launcher: only up to three \"%s\" and no other conversion");
  }

  fs::path root_;
  IniFile inf_, res_, icf_;
  // Replaced in Gather whenever setup.inf exists.
  bool multiLanguage_ = true;
  std::set<std::string> misread_;         // files Windows reads otherwise than meant: already said
  bool fallbackMissing_ = false;          // setupres.ini has no [1033]
  std::set<std::string> folded_;          // messages told by the missing [1033]'s finding
  std::map<std::string, OnDisk> onDisk_;  // by the name the launcher asks for
  std::vector<Finding> findings_;
};

}  // namespace

// kError, and any value outside the three, is named "error".
const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kNote:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      break;
  }
  return "error";
}

// Only the exact lower-case names match: "Warning" gives no severity.
std::optional<Severity> SeverityNamed(const std::string& name) {
  for (Severity s : {Severity::kNote, Severity::kWarning, Severity::kError})
    if (name == SeverityName(s)) return s;
  return std::nullopt;
}

const std::vector<Rule>& Rules() {
  // Built once, on the first call, and returned by reference after that.
  static const std::vector<Rule> rules = {
      {"missing-file", "A file or folder the medium needs is not on it",
       "setup.inf names a package, a program, a plug-in or a bitmap that is not on the medium, or "
       "a file every medium needs (setup.inf, setupres.ini, 1033.mst, a language folder's "
       "transform) is missing. Windows finds the medium's files without regard to case; the "
       "checker does too.",
       "Put the file on the medium where the message says, or correct the name in setup.inf."},
      {"encoding", "A description file in an encoding Windows does not read as meant",
       "Windows' profile functions read ANSI text and UTF-16 with its byte-order mark. A UTF-8 "
       "byte-order mark is read as part of the first line, so a section header there is lost; "
       "UTF-16 without its mark holds NUL bytes that no name matches.",
       "Save the file as ANSI text of its code page, or as UTF-16 with its byte-order mark."},
      {"no-package", "setup.inf names no package to install",
       "Neither MSIPKG nor MINORPKG in [Setup], nor a pair of SAP packages, is set: every run of "
       "setup.exe ends without installing anything.",
       "Set [Setup] MSIPKG to the package's path on the medium."},
      {"sap-pair", "Only one of the SAP packages is named",
       "[SAP] names one of SQL and Oracle: the database choice is offered only when both are set.",
       "Set both [SAP] SQL and Oracle, or neither."},
      {"command-gap", "A command after a gap in the numbered list never runs",
       "[PreInstall] and [PostInstall] commands run from Command1 up to the first number that is "
       "missing; commands after the gap are never run.",
       "Number the commands without a gap."},
      {"language-entry", "A language dialog entry that is missing, malformed or never offered",
       "The language dialog offers the LANGUAGENUMBER entries of [LANGUAGE] in setupres.ini, each "
       "a name, a blank and a four-digit language id; an entry without them is never offered, and "
       "entries past the dialog's limit are not read.",
       "Write each entry as \"Name 1033\" and keep LANGUAGENUMBER to the entries there are."},
      {"language-dialog-text", "A text of the language dialog is missing",
       "The language dialog shows a caption and texts from setupres.ini; a missing one shows "
       "\"NULL\".",
       "Add the text to setupres.ini's [1033] and the other language sections."},
      {"language-id", "The unattended language is no language number or not on the medium",
       "A quiet run takes its language from setup.icf's [Install] LanguageID; a value that is no "
       "language id, or whose folder and transform are not on the medium, fails the install.",
       "Set LanguageID to a language the medium carries, such as 1033."},
      {"package-transform", "A transform is missing beside a package in a subfolder",
       "The installer looks for a language's transform beside the package; for a package in a "
       "subfolder, the transforms must be in that subfolder too.",
       "Copy the transforms into the package's folder."},
      {"missing-message", "A catalogue message the launcher shows is missing",
       "setup.exe shows messages from setupres.ini's run language, falling back to [1033]; a "
       "message neither has shows the text \"NULL\". A missing [1033] section leaves every such "
       "message missing, told in one finding.",
       "Add the message to [1033] (and translate it in the other sections)."},
      {"placeholders", "A catalogue text has more %s than the launcher fills",
       "setup.exe fills a fixed number of %s in each message; more are shown as written.",
       "Remove the extra %s from the text."},
      {"silent-refusal", "A language lacks message 9014: a second setup ends without a word",
       "Message 9014, shown when another setup of the product is running, is read from the run's "
       "own language section only, without the fallback to [1033]; where a language lacks it, the "
       "second setup ends silently.",
       "Add 9014 to each language section of setupres.ini."},
      {"product-name", "ProductName is missing or names no catalogue key",
       "[Setup] ProductName names a setupres.ini key (between two delimiters) whose text is the "
       "product's name; it also names the single-instance guard. Missing, no guard is made; naming "
       "no key, the name and the guard are \"NULL\".",
       "Set ProductName to a delimited key, such as %PRODUCT%, that setupres.ini's [1033] holds."},
      {"platform", "SystemVersion admits no platform, or no Windows NT system",
       "[Setup] SystemVersion lists the platform tokens setup.exe admits; a list without a token "
       "it knows refuses every system, one without an NT token every current Windows.",
       "List the platform tokens the product supports, spelt as the launcher spells them."},
      {"platform-token", "A SystemVersion word is no platform token as the launcher spells it",
       "Platform tokens are found case-sensitively: a word in the wrong case, or a word that is no "
       "token, admits nothing.",
       "Spell each token as the medium guide lists it."},
      {"block-rule", "A block rule that is never examined or can never match",
       "Block rules 0 to 7 in [Upgrade] need BlockReg and a BlockSubtype other than -1; rules past "
       "7, or values out of a block record's range, are never examined or never match.",
       "Complete the rule, renumber it within 0 to 7, or bring its values into range."},
      {"block-version", "A BlockVer value that is not numbers and dots",
       "BlockVer is major.minor.build; other text is read piece by piece into a different pattern "
       "than written.",
       "Write BlockVer as up to three numbers with dots."},
      {"kdb-command", "Command_KDB holds conversions the launcher refuses",
       "[PreInstallSCC] Command_KDB may hold up to three %s and no other conversion; setup.exe "
       "refuses any other.",
       "Keep to at most three %s and write a literal percent sign as it is."},
      {"log-folder", "The folder of LogFile may not exist: the installer ends with 1622",
       "The installer opens its log before anything else and ends with 1622 when the log's folder "
       "does not exist; setup.exe does not make it.",
       "Put the log in a folder every computer has (C:\\Windows\\Temp) or in TEMP (a bare file "
       "name)."},
      {"outside-section", "A line before the first section, which nothing reads",
       "Keys before the first section header belong to no section setup.exe asks for.",
       "Move the line into its section, or remove it."},
      {"duplicate-section", "A section written twice: Windows reads only the first",
       "Windows' profile functions read only the first section of a name; the keys of a later one "
       "are never read.",
       "Merge the two sections into one."},
      {"unknown-section", "A section no part of the launcher reads",
       "The section is read by no part of setup.exe; a misspelt name loses all its keys.",
       "Correct the section's name (the message suggests the nearest one), or remove it."},
      {"unknown-key", "A key no part of the launcher reads in its section",
       "The key is read by no part of setup.exe in this section; a misspelt or misplaced key is a "
       "setting that never takes effect.",
       "Correct the key's name or move it to the section that reads it; ignore a key kept on "
       "purpose with \"; setupsim: ignore unknown-key\" on the line above it."},
      {"code-page", "A catalogue text that is not text of its language's code page",
       "Windows shows a language section's texts in the ANSI code page of a system of that "
       "language; UTF-8 text shows each accented letter as two or three characters, and bytes the "
       "code page lacks show as other characters.",
       "Save the catalogue in the code page of each language (1252 for Western European languages, "
       "932 for Japanese)."},
  };
  return rules;
}

std::vector<Finding> CheckMedium(const std::string& mediumFolder,
                                 const std::vector<std::string>& excludedRules) {
  // Every rule runs; excluded ones are removed only afterwards, so excluding a rule does not
  // change the findings of the others.
  std::vector<Finding> findings = Checker(mediumFolder).Run();
  findings.erase(std::remove_if(findings.begin(), findings.end(),
                                [&excludedRules](const Finding& f) {
                                  return std::find(excludedRules.begin(), excludedRules.end(),
                                                   f.rule) != excludedRules.end();
                                }),
                 findings.end());
  // By file, then line: a pipeline's log and its annotations read in the file's order.
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    // Files sort by their on-disk spelling, byte by byte; findings with no line (0) come first in
    // their file, and the stable sort keeps a line's findings in the order they were added.
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return findings;
}

}  // namespace setupsim
