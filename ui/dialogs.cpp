#include "ui/dialogs.h"

#include "core/catalogue.h"
#include "core/setup_context.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "ui/database_dialog.h"
#include "ui/language_dialog.h"

namespace ui {

using app::Ctx;
using app::SetupContext;

int ChooseLanguage() {
  if (!ChooseDatabase()) return 0;

  SetupContext& c = Ctx();
  CLanguageDlg dialog;
  dialog.m_strCatalogPath = c.setupResPath;
  if (dialog.DoModal() != os::kIdOk) return 0;

  int k = dialog.m_nSelected;
  if (k >= 0 && static_cast<std::size_t>(k) < dialog.m_aLanguageEntries.size()) {
    c.language = dialog.m_aLanguageEntries[k];
    c.chosenLanguage = c.language;
    c.language = c.language.substr(c.language.size() - 4);
  }
  // With no language listed the dialog accepted at once without a selection: the
  // language stays the one start-up chose (the system's).
  c.chosenLanguage = c.language;
  return 1;
}

int ChooseDatabase() {
  if (!HasDatabaseChoice()) return 1;

  SetupContext& c = Ctx();
  CDatabaseDlg dialog;
  dialog.m_strInfPath = c.setupInfPath;
  dialog.m_strSqlCaption = app::GetMessageTextByKey(app::kKeySapSelectSql);
  dialog.m_strOracleCaption = app::GetMessageTextByKey(app::kKeySapSelectOracle);
  if (dialog.DoModal() != os::kIdOk) return 0;

  c.packageFile = fw::TrimLeft(dialog.m_strPackage);
  c.dbFolder = dialog.m_strFolder;
  c.dbResFolder = c.dbFolder;
  return 1;
}

}  // namespace ui
