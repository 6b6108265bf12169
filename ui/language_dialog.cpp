#include "ui/language_dialog.h"

#include <cstdlib>

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/trusted_files.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "medium/medium.h"

namespace ui {

namespace {

constexpr std::size_t kValueBuffer = fw::kPathBuffer;
constexpr const char* kMissing = app::kMissingText;
// An entry is a display name, one blank and a four-digit language id.
constexpr std::size_t kIdLength = 4;
constexpr std::size_t kShortestEntry = kIdLength + 1;

std::string SystemLanguage() { return app::SystemLanguageFromId(os::sys().SystemDefaultLangId()); }

}  // namespace

std::string LanguageUiSection(const std::string& catalogPath) {
  std::string section = SystemLanguage();
  std::string description =
      os::sys().ProfileString(catalogPath, section, app::kKeyDescription, kMissing, kValueBuffer);
  return description != kMissing ? section : app::kFallbackLanguage;
}

int CLanguageDlg::DoModal() {
  m_spec = os::LanguageDialogSpec();
  m_aLanguageEntries.clear();
  OnInitDialog();
  // A choice no one can see would be waited for forever: the run ends instead.
  if (!m_spec.acceptAtOnce && app::NoOneSees()) {
    app::WriteSetupLog("CLanguageDlg - not shown, the window station is not visible: %s",
                       "a language must be chosen; run the setup with /q");
    return os::kIdCancel;
  }
  int selected = m_spec.initialSelection;
  if (os::ui().RunLanguageDialog(m_spec, &selected) != os::kIdOk) return os::kIdCancel;
  OnOK(selected);
  return os::kIdOk;
}

int CLanguageDlg::OnInitDialog() {
  os::System& sys = os::sys();
  const std::string& ini = m_strCatalogPath;
  std::string section = LanguageUiSection(ini);
  m_spec.caption = sys.ProfileString(ini, section, app::kKeyTitle, kMissing, kValueBuffer);
  m_spec.prompt = sys.ProfileString(ini, section, app::kKeyDescription, kMissing, kValueBuffer);
  m_spec.okText = sys.ProfileString(ini, section, app::kKeyOk, kMissing, kValueBuffer);
  m_spec.cancelText = sys.ProfileString(ini, section, app::kKeyCancel, kMissing, kValueBuffer);

  const std::string& setupDir = app::Plan().setupDir;
  long count = std::strtol(
      sys.ProfileString(ini, app::kSectionLanguage, app::kKeyLanguageNumber, "0", kValueBuffer)
          .c_str(),
      nullptr, 10);
  // Each entry is a read of the catalogue: a huge number must not keep the user waiting.
  if (count > kMostLanguageEntries) {
    app::WriteSetupLog("CLanguageDlg - LANGUAGENUMBER %s: only the first entries are read.",
                       std::to_string(count));
    count = kMostLanguageEntries;
  }
  for (long i = 0; i < count; ++i) {
    std::string entry = fw::TrimRight(sys.ProfileString(
        ini, section, app::kKeyLanguageEntry + std::to_string(i), "0", kValueBuffer));
    if (entry.size() < kShortestEntry) continue;  // no id and name: nothing to list
    std::string id = entry.substr(entry.size() - kIdLength);
    // The id reaches the installer's command line unquoted: only a language number counts.
    if (!app::IsLanguageNumber(id)) continue;
    if (!fw::IsDirectory(setupDir + id)) continue;             // the medium lacks this language
    if (!app::LanguageTrustedByOwner(setupDir, id)) continue;  // another user added it
    m_aLanguageEntries.push_back(entry);
    m_spec.items.push_back(entry.substr(0, entry.size() - kShortestEntry));
  }

  // The system's language when it is listed, otherwise the first item.
  std::string system = SystemLanguage();
  m_spec.initialSelection = m_spec.items.empty() ? -1 : 0;
  for (std::size_t k = 0; k < m_aLanguageEntries.size(); ++k) {
    const std::string& entry = m_aLanguageEntries[k];
    if (fw::EqualsNoCase(entry.substr(entry.size() - kIdLength), system)) {
      m_spec.initialSelection = static_cast<int>(k);
      break;
    }
  }
  // A medium with one language (or none) shows no choice.
  m_spec.acceptAtOnce = m_spec.items.size() <= 1;
  return 1;
}

void CLanguageDlg::OnOK(int selectedIndex) {
  bool valid =
      selectedIndex >= 0 && static_cast<std::size_t>(selectedIndex) < m_aLanguageEntries.size();
  m_nSelected = valid ? selectedIndex : -1;
}

}  // namespace ui
