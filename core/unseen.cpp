/*
 * Decides where a box that only informs goes. When the window station is not visible, its text
 * goes to the setup log and, on request, to the failure report. Otherwise the box is shown, naming
 * the setup log when it lies elsewhere.
 */
#include "core/unseen.h"

#include "core/run_plan.h"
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
  if (InformUnseen(who, text, false)) return;
  // A setup log of a fresh name is found only by someone told it.
  const std::string& elsewhere = SetupLogElsewhere();
  // The log's place is added only when it is set and the text does not already name it.
  if (elsewhere.empty() || text.find(elsewhere) != std::string::npos)
    fw::AppMessageBox(text, boxFlags);
  else
    fw::AppMessageBox(text + "\r\n\r\nThe setup log is " + elsewhere + ".", boxFlags);
}

}  // namespace app
