// Run-mode options: the switch options, the master setup's name=value words, the
// Windows Installer log setting and the status host. The words are read once into the
// run's options; the decision step makes the plan from them.
#include "app/setup_app.h"
#include "core/cmdline.h"
#include "core/run_options.h"
#include "core/run_plan.h"
#include "medium/medium.h"

namespace app {

void CSetupApp::ParseCommandLine() {
  m_options = ReadCommandLineOptions(m_lpCmdLine, m_strWindowsDir);
  DecideRunMode(m_options);
  if (!m_options.switches.installerLog) ReadMsiLogSetting();
  // HOST.INI names the status host of one pushed install: read once, then deleted (also
  // when it names none).
  if (m_options.hostIniFound) os::sys().DeleteFile(m_strWindowsDir + kHostIniName);
}

int CSetupApp::ReadMsiLogSetting() {
  m_options.logFile = ReadLogFileOption(Plan().setupInfPath);
  return DecideInstallerLog(m_options.logFile, MaskSecrets(m_lpCmdLine));
}

}  // namespace app
