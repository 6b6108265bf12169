// The application object's steps. Each is the work of a folder below: the application
// object holds what lives as long as the run and hands it to them.
#include "app/setup_app.h"
#include "checks/block_rules.h"
#include "checks/platform.h"
#include "checks/single_instance.h"
#include "components/shared_components.h"
#include "core/catalogue.h"
#include "install/restart.h"
#include "install/upgrade_plugin.h"
#include "ui/dialog_font.h"
#include "ui/wait_box.h"

namespace app {

// The members answer as the launcher always has: the single-instance guard non-zero when
// another setup runs, the others non-zero to go on.
int CSetupApp::CheckSingleInstance() {
  const ProductNameResult product = ResolveProductName();
  return checks::CheckSingleInstance(product.asRead, product.name, &m_hInstanceMutex) ==
         checks::Admission::kRefused;
}

int CSetupApp::CheckPlatform() {
  return checks::CheckPlatform(m_strProductName) == checks::Admission::kAdmitted;
}

int CSetupApp::CheckBlockRules() {
  return checks::CheckBlockRules(m_strProductName) == checks::Admission::kAdmitted;
}

void CSetupApp::CreateDialogFont() {
  m_hDialogFont = ui::CreateDialogFont();
  ui::SetWaitBoxFont(m_hDialogFont);
}

int CSetupApp::UpdateInstallerEngine() { return install::UpdateInstallerEngine(); }

int CSetupApp::RunMsmSetup() { return install::RunMsmSetup(); }

int CSetupApp::CallBeforeUpgrade(int flag, const std::string* icfPath) {
  return install::CallBeforeUpgrade(flag, icfPath);
}

int CSetupApp::InstallSharedComponents() {
  return components::InstallSharedComponents(m_lpCmdLine);
}

}  // namespace app
