#include "tools/setupsim/medium_check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "checks/block_record.h"
#include "components/shared_components.h"
#include "core/catalogue.h"
#include "core/outcome.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "tools/setupsim/ini_file.h"
#include "ui/language_dialog.h"

namespace setupsim {

namespace {

namespace fs = std::filesystem;

constexpr const char* kInf = app::kSetupInfName;
constexpr const char* kRes = app::kSetupResName;
constexpr const char* kIcf = app::kSetupIcfName;

// Windows finds files without regard to case; so does the check.
bool ExistsOnMedium(const fs::path& root, const std::string& relative, bool wantFolder = false) {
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
    if (!found) return false;
  }
  std::error_code ec;
  return wantFolder ? fs::is_directory(at, ec) : fs::is_regular_file(at, ec);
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

bool IsLanguageId(const std::string& name) {
  return name.size() == 4 &&
         std::all_of(name.begin(), name.end(), [](unsigned char ch) { return std::isdigit(ch); });
}

class Checker {
 public:
  explicit Checker(const std::string& folder)
      : root_(folder),
        inf_(IniFile::Load((root_ / kInf).string())),
        res_(IniFile::Load((root_ / kRes).string())),
        icf_(IniFile::Load((root_ / kIcf).string())) {}

  std::vector<Finding> Run() {
    for (const char* file : {kInf, kRes, kIcf}) Encoding(file);
    if (!inf_.exists()) {
      Add(kInf, "", "", "missing: setup.exe ends at once without installing anything");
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
    BlockRules();
    SharedComponents();
    return findings_;
  }

 private:
  void Add(const std::string& file, const std::string& section, const std::string& key,
           const std::string& problem) {
    findings_.push_back({file, section, key, problem});
  }

  // What Windows' profile functions make of the file's encoding: ANSI text and UTF-16 with
  // its little-endian mark are read; a UTF-8 mark becomes part of the first line, so the
  // first section is not found; other encodings are not read at all.
  void Encoding(const char* file) {
    std::ifstream in(root_ / file, std::ios::binary);
    if (!in) return;
    std::string head(4096, '\0');
    in.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
      Add(file, "", "",
          "starts with a UTF-8 byte-order mark: Windows reads the mark as part of the first "
          "line, so its first section is not found; save it as ANSI text without the mark");
    } else if (head.compare(0, 2, "\xFE\xFF") == 0) {
      Add(file, "", "",
          "is UTF-16 big-endian: Windows reads none of it; save it as ANSI text or UTF-16 "
          "little-endian with its byte-order mark");
    } else if (head.compare(0, 2, "\xFF\xFE") != 0 && head.find('\0') != std::string::npos) {
      Add(file, "", "",
          "holds NUL bytes without a UTF-16 byte-order mark: Windows cannot read it as text; "
          "save it as ANSI text or UTF-16 little-endian with its mark");
    }
  }

  // A file named by setup.inf, relative to the launcher's folder unless it is a full path
  // (which only the machine it runs on can tell).
  void NamedFile(const std::string& section, const std::string& key, std::string value) {
    value = fw::Trim(value);
    if (value.empty() || fw::IsFullPathName(value)) return;
    if (!ExistsOnMedium(root_, value))
      Add(kInf, section, key, "names " + value + ", not on the medium");
  }

  void Package() {
    bool sap = !inf_.Value(app::kSectionSap, app::kKeySql).empty() &&
               !inf_.Value(app::kSectionSap, app::kKeyOracle).empty();
    if (inf_.Value(app::kSectionSetup, app::kKeyMsiPkg).empty() &&
        inf_.Value(app::kSectionSetup, app::kKeyMinorPkg).empty() && !sap)
      Add(kInf, app::kSectionSetup, app::kKeyMsiPkg,
          "no package: neither MSIPKG nor MINORPKG (nor a SAP pair) is set; every run ends with " +
              ExitCodeOf(app::Ending::kNoPackage));
    if (inf_.Value(app::kSectionSap, app::kKeySql).empty() !=
        inf_.Value(app::kSectionSap, app::kKeyOracle).empty())
      Add(kInf, app::kSectionSap,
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
        Add(kInf, app::kSectionProductInfo, app::kKeySetupResDll,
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
          Add(kInf, section, key,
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
        Add(id + "\\", "", "",
            "language folder without its transform " + id + ".mst beside setup.exe");
    }
    if (!ExistsOnMedium(root_, "1033.mst"))
      Add("1033.mst", "", "",
          "missing: unattended runs fall back to language 1033 and pass TRANSFORMS=1033.mst");
    PackageTransforms(folders);
    int listed = std::atoi(res_.Value(app::kSectionLanguage, app::kKeyLanguageNumber).c_str());
    if (listed > ui::kMostLanguageEntries)
      Add(kRes, app::kSectionLanguage, app::kKeyLanguageNumber,
          std::to_string(listed) + ": setup.exe reads only the first " +
              std::to_string(ui::kMostLanguageEntries) + " entries");
    for (int i = 0; i < listed && i < ui::kMostLanguageEntries; ++i) {
      std::string key = app::kKeyLanguageEntry + std::to_string(i);
      std::string entry = fw::Trim(res_.Value(app::kFallbackLanguage, key));
      if (entry.size() < 5) {
        Add(kRes, app::kFallbackLanguage, key,
            "missing: LANGUAGENUMBER is " + std::to_string(listed));
      } else if (!folders.count(entry.substr(entry.size() - 4))) {
        Add(kRes, app::kFallbackLanguage, key,
            "\"" + entry + "\" is never offered: no folder " + entry.substr(entry.size() - 4) +
                " on the medium");
      }
    }
    for (const char* key : {app::kKeyTitle, app::kKeyDescription, app::kKeyOk, app::kKeyCancel})
      if (listed > 1 && IsNull(res_.Get(app::kFallbackLanguage, key)))
        Add(kRes, app::kFallbackLanguage, key, "missing: the language dialog would show \"NULL\"");
    std::string quiet = icf_.Value(app::kSectionInstall, app::kKeyLanguageId);
    if (icf_.exists() && !quiet.empty() && !app::IsLanguageNumber(quiet))
      Add(kIcf, app::kSectionInstall, app::kKeyLanguageId,
          "\"" + quiet + "\" is no language number: unattended runs use 1033");
    else if (icf_.exists() && !quiet.empty() && !folders.count(quiet))
      Add(kIcf, app::kSectionInstall, app::kKeyLanguageId,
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
          Add(kInf, section, key,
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
      Add(kRes, app::kFallbackLanguage, key,
          "missing: " + use + (question ? " is never asked" : " would show \"NULL\""));
      return;
    }
    for (const std::string& section : res_.Sections()) {
      std::optional<std::string> own = res_.Get(section, key);
      if (IsNull(own)) continue;
      int count = CountPlaceholders(*own);
      if (count > filled)
        Add(kRes, section, key,
            "has " + std::to_string(count) + " \"%s\", the launcher fills " +
                std::to_string(filled));
    }
  }

  void Catalogue() {
    if (!res_.exists()) {
      Add(kRes, "", "", "missing: every message reads \"NULL\"");
      return;
    }
    if (!res_.HasSection(app::kFallbackLanguage))
      Add(kRes, app::kFallbackLanguage, "", "missing: the fallback section of every message");
    Message(MessageKey(app::kMsgFailureReport), 0, "the failure report");
    Message(MessageKey(app::kMsgSetupTitle), 1, "the setup title");
    Message(MessageKey(app::kMsgInstallerNotStarted), 1,
            "the report of an installer that cannot start");
    Message(MessageKey(app::kMsgRestartReport), 0, "the restart report to a master setup");
    Message(MessageKey(app::kMsgRestartAfterInstall), 0, "the restart question after the install");
    if (std::optional<std::string> m10 =
            res_.Get(app::kFallbackLanguage, MessageKey(app::kMsgInstallFailure)))
      if (CountPlaceholders(*m10) > 1)
        Add(kRes, app::kFallbackLanguage, MessageKey(app::kMsgInstallFailure),
            "more than one \"%s\"");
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
          Add(kRes, section, MessageKey(app::kMsgAnotherSetupRunning),
              "missing: a second setup of the product ends without a word");
    for (const std::string& section : res_.Sections()) {
      if (fw::EqualsNoCase(section, app::kFallbackLanguage) || !IsLanguageId(section)) continue;
      for (const std::string& key : res_.Keys(section))
        if (!res_.Get(app::kFallbackLanguage, key))
          Add(kRes, app::kFallbackLanguage, key,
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
      Add(kInf, app::kSectionSetup, app::kKeyProductName,
          "missing: no single-instance guard, so a second setup.exe of the product is never "
          "refused with " +
              ExitCodeOf(app::Ending::kAnotherSetupRunning));
      return;
    }
    if (value.size() < 3) return;
    std::string key = value.substr(1, value.size() - 2);
    if (IsNull(res_.Get(app::kFallbackLanguage, key))) {
      Add(kInf, app::kSectionSetup, app::kKeyProductName,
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
      Add(kInf, app::kSectionSetup, app::kKeySystemVersion,
          "\"" + listed + "\" admits no platform (tokens are case-sensitive: " + tokens +
              "); every run ends with " + refused);
    else if (!nt)
      Add(kInf, app::kSectionSetup, app::kKeySystemVersion,
          "\"" + listed + "\" refuses every Windows NT system with " + refused);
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
          Add(kInf, app::kSectionUpgrade, key, "never read: rules run from 0 to 7");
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
          Add(kInf, app::kSectionUpgrade, app::kKeyBlockReg + n,
              "missing: rule " + n + " is never examined");
        continue;
      }
      int subtype =
          inf_.Int(app::kSectionUpgrade, app::kKeyBlockSubtype + n, app::kDefaultBlockSubtype);
      if (subtype == -1) {
        Add(kInf, app::kSectionUpgrade, app::kKeyBlockSubtype + n,
            "missing or -1: rule " + n + " is never examined");
        continue;
      }
      if (subtype < -128 || subtype > 127)
        Add(kInf, app::kSectionUpgrade, app::kKeyBlockSubtype + n,
            std::to_string(subtype) +
                " never matches: a record's subtype is a signed byte (-128..127)");
      checks::VersionPattern p =
          checks::ParseVersionPattern(inf_.Value(app::kSectionUpgrade, app::kKeyBlockVer + n));
      if (p.major > 255 || p.minor > 255 || p.build > 65535)
        Add(kInf, app::kSectionUpgrade, app::kKeyBlockVer + n,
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
      Add(kInf, app::kSectionPreInstallScc, app::kKeyCommandKdb,
          "refused by the launcher: only up to three \"%s\" and no other conversion");
  }

  fs::path root_;
  IniFile inf_, res_, icf_;
  bool multiLanguage_ = true;
  std::vector<Finding> findings_;
};

}  // namespace

std::vector<Finding> CheckMedium(const std::string& mediumFolder) {
  return Checker(mediumFolder).Run();
}

void PrintFindings(const std::vector<Finding>& findings, std::ostream& out) {
  for (const Finding& f : findings) {
    out << f.file;
    if (!f.section.empty()) out << " [" << f.section << "]";
    if (!f.key.empty()) out << " " << f.key;
    out << ": " << f.problem << "\n";
  }
}

}  // namespace setupsim
