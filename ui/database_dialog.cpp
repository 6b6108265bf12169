/*
 * Shows the SAP database choice. DoModal fills the dialog's spec from setup.inf through
 * OnInitDialog and hands it to the UI port. OnOK then turns the checked radio button into the
 * package and medium folder, which the caller reads from the public fields. m_strInfPath and both
 * radio captions must be set before DoModal.
 */
#include "ui/database_dialog.h"

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "medium/medium.h"
#include "os/resource_ids.h"

namespace ui {

namespace {
constexpr std::size_t kValueBuffer = fw::kPathBuffer;
}

int HasDatabaseChoice() {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  app::DecideNoDatabaseFolder();
  std::string sql =
      sys.ProfileString(c.setupInfPath, app::kSectionSap, app::kKeySql, "", kValueBuffer);
  std::string oracle =
      sys.ProfileString(c.setupInfPath, app::kSectionSap, app::kKeyOracle, "", kValueBuffer);
  return !sql.empty() && !oracle.empty() ? 1 : 0;
}

int CDatabaseDlg::DoModal() {
  m_spec = os::DatabaseDialogSpec();
  OnInitDialog();
  // A choice no one can see would be waited for forever: the run ends instead.
  if (app::NoOneSees()) {
    app::WriteSetupLog("CDatabaseDlg - not shown, the window station is not visible: %s",
                       "a database must be chosen; run the setup with /q");
    OnCancel();
    return os::kIdCancel;
  }
  int checked = m_spec.checkedRadio;
  if (os::ui().RunDatabaseDialog(m_spec, &checked) != os::kIdOk) {
    OnCancel();
    return os::kIdCancel;
  }
  OnOK(checked);
  return os::kIdOk;
}

void CDatabaseDlg::CheckRadio(int id) {
  // Any id other than the two buttons checks neither (0).
  m_spec.checkedRadio = id == IDC_SQLSERVER || id == IDC_ORACLE ? id : 0;
}

int CDatabaseDlg::OnInitDialog() {
  os::System& sys = os::sys();
  std::string caption =
      sys.ProfileString(m_strInfPath, app::kSectionSetup, app::kKeyProductName, "", kValueBuffer);
  if (!caption.empty()) {
    // A product name of three or more characters, without its first and last character, is a
    // message key: a 9-character value gives a 7-character key. Shorter values stay as the
    // caption.
    std::string key = caption.size() > 2 ? caption.substr(1, caption.size() - 2) : std::string();
    if (!key.empty()) caption = app::GetMessageTextByKey(key);
    std::size_t placeholder = caption.find("%s");
    if (placeholder != std::string::npos) caption.erase(placeholder);
  }
  m_spec.caption = caption;

  // Unlike in HasDatabaseChoice, a missing key reads as app::kMissingText here, not as empty.
  m_strSqlPackage = sys.ProfileString(m_strInfPath, app::kSectionSap, app::kKeySql,
                                      app::kMissingText, kValueBuffer);
  m_spec.sqlText = m_strSqlCaption;
  m_strOraclePackage = sys.ProfileString(m_strInfPath, app::kSectionSap, app::kKeyOracle,
                                         app::kMissingText, kValueBuffer);
  m_spec.oracleText = m_strOracleCaption;
  m_strPackage.clear();
  CheckRadio(IDC_SQLSERVER);  // SAP on SQL Server is preselected
  return 1;
}

void CDatabaseDlg::OnOK(int checkedRadio) {
  // Every other value, including 0 for neither, chooses Oracle.
  if (checkedRadio == IDC_SQLSERVER) {
    m_strPackage = m_strSqlPackage;
    m_strFolder = "SQL";
  } else {
    m_strPackage = m_strOraclePackage;
    m_strFolder = "Oracle";
  }
}

}  // namespace ui
