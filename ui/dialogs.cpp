/*
 * Runs each choice dialog with its inputs from the run plan and copies its outputs to the caller
 * only when it ends with OK.
 */
#include "ui/dialogs.h"

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "medium/medium.h"
#include "ui/database_dialog.h"
#include "ui/language_dialog.h"

namespace ui {

int ChooseDatabase(DatabaseChoice* choice) {
  CDatabaseDlg dialog;
  dialog.m_strInfPath = app::Plan().setupInfPath;
  dialog.m_strSqlCaption = app::GetMessageTextByKey(app::kKeySapSelectSql);
  dialog.m_strOracleCaption = app::GetMessageTextByKey(app::kKeySapSelectOracle);
  if (dialog.DoModal() != os::kIdOk) return 0;
  choice->package = dialog.m_strPackage;
  choice->folder = dialog.m_strFolder;
  return 1;
}

int ChooseLanguage(std::string* language) {
  CLanguageDlg dialog;
  dialog.m_strCatalogPath = app::Plan().setupResPath;
  if (dialog.DoModal() != os::kIdOk) return 0;
  language->clear();
  int k = dialog.m_nSelected;
  // An entry ends with its language id ("Deutsch 1031").
  if (k >= 0 && static_cast<std::size_t>(k) < dialog.m_aLanguageEntries.size()) {
    const std::string& entry = dialog.m_aLanguageEntries[k];
    *language = entry.substr(entry.size() - 4);
  }
  return 1;
}

}  // namespace ui
