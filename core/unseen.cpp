#include "core/unseen.h"

#include "core/setup_log.h"
#include "core/status_report.h"
#include "fw/application.h"
#include "os/system.h"

namespace app {

bool NoOneSees() { return !os::sys().WindowStationVisible(); }

bool InformUnseen(const char* who, const std::string& text, bool report) {
  if (!NoOneSees()) return false;
  WriteSetupLog(std::string(who) + " - not shown, the window station is not visible: %s", text);
  if (report) ReportFailure(text);
  return true;
}

void InformUser(const char* who, const std::string& text, std::uint32_t boxFlags) {
  if (!InformUnseen(who, text, false)) fw::AppMessageBox(text, boxFlags);
}

}  // namespace app
