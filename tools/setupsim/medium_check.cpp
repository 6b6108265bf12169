#include "tools/setupsim/medium_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "checks/block_record.h"
#include "checks/platform.h"
#include "components/shared_components.h"
#include "core/catalogue.h"
#include "core/outcome.h"
#include "fw/text.h"
#include "medium/medium.h"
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
  fs::path at = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find_first_of("\\/", start);
    std::string part =
        relative.substr(start, end == std::string::npos ? std::string::npos : end - start);
    start = end == std::string::npos ? relative.size() + 1 : end + 1;
    if (part.empty() || part == ".") continue;
    std::error_code ec;
    bool found = false;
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
  auto piece = [](const char* name, int value, bool anyAtZero) {
    bool any = value < 0 || (anyAtZero && value == 0);
    return std::string(name) + " " + (any ? "any" : std::to_string(value));
  };
  return piece("major", p.major, true) + ", " + piece("minor", p.minor, false) + ", " +
         piece("build", p.build, true);
}

std::string MessageKey(int number) { return std::to_string(number); }

int CountPlaceholders(const std::string& text) {
  int n = 0;
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2)) ++n;
  return n;
}

// The exit code a run gets from the launcher's outcome table when it ends so.
std::string ExitCodeOf(app::Ending ending) {
  return "exit code " + std::to_string(app::OutcomeOf(ending).exitCode);
}

bool IsNull(const std::optional<std::string>& text) {
  return !text || fw::EqualsNoCase(*text, app::kMissingText);
}

// A language entry as the language dialog reads it: a name, a blank, a four-digit id.
bool IsNameAndId(const std::string& entry) {
  return entry.size() >= 6 && entry[entry.size() - 5] == ' ' &&
         app::IsLanguageNumber(entry.substr(entry.size() - 4));
}

bool IsLanguageId(const std::string& name) {
  return name.size() == 4 &&
         std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

class Checker {
 public:
  explicit Checker(const std::string& folder)
      : root_(folder),
        inf_(LoadFromMedium(root_, kInf)),
        res_(LoadFromMedium(root_, kRes)),
        icf_(LoadFromMedium(root_, kIcf)) {}

  std::vector<Finding> Run() {
    for (const char* file : {kInf, kRes, kIcf}) Encoding(file);
    if (!inf_.exists()) {
      Add(Severity::kError, "missing-file", kInf, "", "",
          "missing: setup.exe ends at once without installing anything");
      return findings_;
    }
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
    for (const char* file : {kInf, kRes})
      if (!misread_.count(file)) Names(file);
    CatalogueCodePages();
    return findings_;
  }

 private:
  // A finding on the line of its key (or section) in its file, unless `line` says where.
  void Add(Severity severity, const char* rule, const std::string& file, const std::string& section,
           const std::string& key, const std::string& problem, int line = 0) {
    if (line == 0 && !section.empty()) {
      const IniFile* ini = file == kInf   ? &inf_
                           : file == kRes ? &res_
                           : file == kIcf ? &icf_
                                          : nullptr;
      if (ini) line = ini->LineOf(section, key);
    }
    Finding f;
    f.file = file;
    f.section = section;
    f.key = key;
    f.problem = problem;
    f.severity = severity;
    f.rule = rule;
    f.line = line;
    findings_.push_back(f);
  }

  // What Windows' profile functions make of the file's encoding: ANSI text and UTF-16 with
  // its little-endian mark are read; a UTF-8 mark becomes part of the first line, so the
  // first section is not found; other encodings are not read at all.
  void Encoding(const char* file) {
    std::optional<fs::path> at = FindOnMedium(root_, file);
    if (!at) return;
    std::ifstream in(*at, std::ios::binary);
    if (!in) return;
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    std::size_t before = findings_.size();
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      Add(Severity::kError, "encoding", file, "", "",
          "starts with a UTF-8 byte-order mark: Windows reads the mark as part of the first "
          "line, so its first section is not found; save it as ANSI text without the mark");
    } else if (head.compare(0, 2, "\xFE\xFF") == 0) {
      Add(Severity::kError, "encoding", file, "", "",
          "is UTF-16 big-endian: Windows reads none of it; save it as ANSI text or UTF-16 "
          "little-endian with its byte-order mark");
    } else if (head.compare(0, 2, "\xFF\xFE") != 0 && head.find('\0') != std::string::npos) {
      Add(Severity::kError, "encoding", file, "", "",
          "holds NUL bytes without a UTF-16 byte-order mark: Windows cannot read it as text; "
          "save it as ANSI text or UTF-16 little-endian with its mark");
    }
    if (findings_.size() > before) misread_.insert(file);
  }

  // A file named by setup.inf, relative to the launcher's folder unless it is a full path
  // (which only the machine it runs on can tell).
  void NamedFile(const std::string& section, const std::string& key, std::string value) {
    value = fw::Trim(value);
    if (value.empty() || fw::IsFullPathName(value)) return;
    if (!ExistsOnMedium(root_, value))
      Add(Severity::kError, "missing-file", kInf, section, key,
          "names " + value + ", not on the medium");
  }

  void Package() {
    bool sap = !inf_.Value(app::kSectionSap, app::kKeySql).empty() &&
               !inf_.Value(app::kSectionSap, app::kKeyOracle).empty();
    if (inf_.Value(app::kSectionSetup, app::kKeyMsiPkg).empty() &&
        inf_.Value(app::kSectionSetup, app::kKeyMinorPkg).empty() && !sap)
      Add(Severity::kError, "no-package", kInf, app::kSectionSetup, app::kKeyMsiPkg,
          "no package: neither MSIPKG nor MINORPKG (nor a SAP pair) is set; every run ends with " +
              ExitCodeOf(app::Ending::kNoPackage));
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
    NamedFile(section, key, command.substr(0, command.find('/')));
  }

  void CommandLists() {
    for (const char* section : {app::kSectionPreInstall, app::kSectionPostInstall}) {
      int n = 1;
      for (; !inf_.Value(section, app::kKeyCommand + std::to_string(n)).empty(); ++n)
        CommandProgram(section, app::kKeyCommand + std::to_string(n),
                       inf_.Value(section, app::kKeyCommand + std::to_string(n)));
      for (const std::string& key : inf_.Keys(section)) {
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
    if (!ExistsOnMedium(root_, "1033.mst"))
      Add(Severity::kError, "missing-file", "1033.mst", "", "",
          "missing: unattended runs fall back to language 1033 and pass TRANSFORMS=1033.mst");
    PackageTransforms(folders);
    int listed = std::atoi(res_.Value(app::kSectionLanguage, app::kKeyLanguageNumber).c_str());
    if (listed > ui::kMostLanguageEntries)
      Add(Severity::kWarning, "language-entry", kRes, app::kSectionLanguage,
          app::kKeyLanguageNumber,
          std::to_string(listed) + ": setup.exe reads only the first " +
              std::to_string(ui::kMostLanguageEntries) + " entries");
    for (int i = 0; i < listed && i < ui::kMostLanguageEntries; ++i) {
      std::string key = app::kKeyLanguageEntry + std::to_string(i);
      std::string entry = fw::Trim(res_.Value(app::kFallbackLanguage, key));
      if (entry.size() < 5) {
        Add(Severity::kWarning, "language-entry", kRes, app::kFallbackLanguage, key,
            "missing: LANGUAGENUMBER is " + std::to_string(listed));
      } else if (!IsNameAndId(entry)) {
        // The launcher takes the last four characters as the id and the rest but the
        // blank before them as the name.
        std::string id = entry.substr(entry.size() - 4);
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
    for (const char* key : {app::kKeyTitle, app::kKeyDescription, app::kKeyOk, app::kKeyCancel})
      if (listed > 1 && IsNull(res_.Get(app::kFallbackLanguage, key)))
        Add(Severity::kWarning, "language-dialog-text", kRes, app::kFallbackLanguage, key,
            "missing: the language dialog would show \"NULL\"");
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
    std::optional<std::string> text = res_.Get(app::kFallbackLanguage, key);
    if (IsNull(text)) {
      // A restart question without its text is not asked at all.
      bool question = key == MessageKey(app::kMsgRestartBeforeInstall) ||
                      key == MessageKey(app::kMsgRestartAfterInstall);
      Add(Severity::kWarning, "missing-message", kRes, app::kFallbackLanguage, key,
          "missing: " + use + (question ? " is never asked" : " would show \"NULL\""));
      return;
    }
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
    if (!res_.HasSection(app::kFallbackLanguage))
      Add(Severity::kError, "missing-message", kRes, app::kFallbackLanguage, "",
          "missing: the fallback section of every message");
    Message(MessageKey(app::kMsgFailureReport), 0, "the failure report");
    Message(MessageKey(app::kMsgSetupTitle), 1, "the setup title");
    Message(MessageKey(app::kMsgInstallerNotStarted), 1,
            "the report of an installer that cannot start");
    Message(MessageKey(app::kMsgRestartReport), 0, "the restart report to a master setup");
    Message(MessageKey(app::kMsgRestartAfterInstall), 0, "the restart question after the install");
    if (std::optional<std::string> m10 =
            res_.Get(app::kFallbackLanguage, MessageKey(app::kMsgInstallFailure)))
      if (CountPlaceholders(*m10) > 1)
        Add(Severity::kWarning, "placeholders", kRes, app::kFallbackLanguage,
            MessageKey(app::kMsgInstallFailure), "more than one \"%s\"");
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
    if (name.size() >= 3)
      for (const std::string& section : LanguageSections())
        if (!res_.Get(section, MessageKey(app::kMsgAnotherSetupRunning)))
          Add(Severity::kNote, "silent-refusal", kRes, section,
              MessageKey(app::kMsgAnotherSetupRunning),
              "missing: a second setup of the product ends without a word");
    for (const std::string& section : res_.Sections()) {
      if (fw::EqualsNoCase(section, app::kFallbackLanguage) || !IsLanguageId(section)) continue;
      for (const std::string& key : res_.Keys(section))
        if (!res_.Get(app::kFallbackLanguage, key))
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
    if (value.size() < 3) return;
    std::string key = value.substr(1, value.size() - 2);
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
    bool nt = false;
    std::string tokens;
    for (const app::PlatformToken& platform : app::kPlatformTokens) {
      nt = nt || (platform.admitsNtFamily && fw::Contains(listed, platform.token));
      tokens += (tokens.empty() ? "" : ", ") + std::string(platform.token);
    }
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
    while ((start = listed.find_first_not_of(" \t,;", start)) != std::string::npos) {
      std::size_t end = listed.find_first_of(" \t,;", start);
      std::string word = listed.substr(start, end == std::string::npos ? end : end - start);
      start = end == std::string::npos ? listed.size() : end;
      PlatformWord(word);
    }
  }

  void PlatformWord(const std::string& word) {
    for (const app::PlatformToken& platform : app::kPlatformTokens) {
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
    Add(Severity::kWarning, "platform-token", kInf, app::kSectionSetup, app::kKeySystemVersion,
        "\"" + word + "\" is no platform token and admits nothing (tokens: " + tokens + ")");
  }

  // The installer opens its log before anything else and ends with 1622 when the log's
  // folder does not exist; the launcher does not make it. Where LogFile puts the log
  // follows ReadMsiLogSetting: a full path as it is, a path with a backslash on the medium,
  // a bare name in TEMP.
  void LogFolder() {
    std::string value = inf_.Value(app::kSectionSetup, app::kKeyLogFile);
    std::size_t slash = value.rfind('\\');
    if (value.empty() || slash == std::string::npos) return;  // in TEMP
    std::string folder = value.substr(0, slash + 1);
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
    const IniFile& ini = file == kInf ? inf_ : res_;
    for (const os::sim::ProfileKey& k : ini.KeysBeforeSections())
      if (!IsCommentLine(k.name))
        Add(Severity::kWarning, "outside-section", file, "", k.name,
            "stands before the first section: setup.exe never reads it", k.line);
    std::set<std::string> seen;
    for (const os::sim::ProfileSection& section : ini.AllSections()) {
      std::string folded = fw::ToLowerAscii(section.name);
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
        continue;
      }
      for (const os::sim::ProfileKey& k : section.keys) {
        if (IsCommentLine(k.name) || IsKnownKey(file, section.name, k.name)) continue;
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

  // ";" starts a line nobody asks for; "#" lines are read the same way.
  static bool IsCommentLine(const std::string& name) {
    return !name.empty() && (name[0] == ';' || name[0] == '#');
  }

  // Catalogue texts are shown in the ANSI code page of a system of the section's language.
  void CatalogueCodePages() {
    for (const std::string& section : LanguageSections()) {
      std::uint32_t codePage = CodePageOfLanguage(section);
      for (const std::string& key : res_.Keys(section)) {
        std::string text = res_.Value(section, key);
        std::optional<TextFault> fault = CheckCodePageText(text, codePage);
        if (!fault) continue;
        std::string where = " (byte " + std::to_string(fault->at + 1) + ")";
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
      if (reg.empty()) {
        if (subtypeText || inf_.Get(app::kSectionUpgrade, app::kKeyBlockVer + n) ||
            inf_.Get(app::kSectionUpgrade, app::kKeyBlockMsgId + n))
          Add(Severity::kWarning, "block-rule", kInf, app::kSectionUpgrade, app::kKeyBlockReg + n,
              "missing: rule " + n + " is never examined");
        continue;
      }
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
        Message(message, 3, "the message of block rule " + n);
      }
    }
  }

  void SharedComponents() {
    std::optional<std::string> kdb = inf_.Get(app::kSectionPreInstallScc, app::kKeyCommandKdb);
    if (kdb && !kdb->empty() &&
        !components::KdbCommandLine(*kdb, "C:\\Ingres", "C:\\TEMP\\setup.icf", "scc.rsp"))
      Add(Severity::kError, "kdb-command", kInf, app::kSectionPreInstallScc, app::kKeyCommandKdb,
          "refused by the launcher: only up to three \"%s\" and no other conversion");
  }

  fs::path root_;
  IniFile inf_, res_, icf_;
  bool multiLanguage_ = true;
  std::set<std::string> misread_;  // files Windows reads otherwise than meant: already said
  std::vector<Finding> findings_;
};

}  // namespace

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

std::optional<Severity> SeverityNamed(const std::string& name) {
  for (Severity s : {Severity::kNote, Severity::kWarning, Severity::kError})
    if (name == SeverityName(s)) return s;
  return std::nullopt;
}

const std::vector<Rule>& Rules() {
  static const std::vector<Rule> rules = {
      {"missing-file", "A file or folder the medium needs is not on it"},
      {"encoding", "A description file in an encoding Windows does not read as meant"},
      {"no-package", "setup.inf names no package to install"},
      {"sap-pair", "Only one of the SAP packages is named"},
      {"command-gap", "A command after a gap in the numbered list never runs"},
      {"language-entry", "A language dialog entry that is missing, malformed or never offered"},
      {"language-dialog-text", "A text of the language dialog is missing"},
      {"language-id", "The unattended language is no language number or not on the medium"},
      {"package-transform", "A transform is missing beside a package in a subfolder"},
      {"missing-message", "A catalogue message the launcher shows is missing"},
      {"placeholders", "A catalogue text has more %s than the launcher fills"},
      {"silent-refusal", "A language lacks message 9014: a second setup ends without a word"},
      {"product-name", "ProductName is missing or names no catalogue key"},
      {"platform", "SystemVersion admits no platform, or no Windows NT system"},
      {"platform-token", "A SystemVersion word is no platform token as the launcher spells it"},
      {"block-rule", "A block rule that is never examined or can never match"},
      {"block-version", "A BlockVer value that is not numbers and dots"},
      {"kdb-command", "Command_KDB holds conversions the launcher refuses"},
      {"log-folder", "The folder of LogFile may not exist: the installer ends with 1622"},
      {"outside-section", "A line before the first section, which nothing reads"},
      {"duplicate-section", "A section written twice: Windows reads only the first"},
      {"unknown-section", "A section no part of the launcher reads"},
      {"unknown-key", "A key no part of the launcher reads in its section"},
      {"code-page", "A catalogue text that is not text of its language's code page"},
  };
  return rules;
}

std::vector<Finding> CheckMedium(const std::string& mediumFolder) {
  return Checker(mediumFolder).Run();
}

}  // namespace setupsim
