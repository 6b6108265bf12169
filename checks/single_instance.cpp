#include "checks/single_instance.h"

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "fw/text.h"
#include "medium/medium.h"

namespace checks {

Admission CheckSingleInstance(const std::string& guardName, const std::string& displayName,
                              os::Handle* instanceMutex) {
  os::System& sys = os::sys();
  const app::RunPlan& c = app::Plan();
  const std::string& name = guardName;
  if (name.empty()) return Admission::kAdmitted;
  os::Handle& mutex = *instanceMutex;
  mutex = sys.CreateMutex(name, true);
  if (mutex != 0 && sys.WaitForSingleObject(mutex, 0) == os::kWaitObject0)
    return Admission::kAdmitted;
  if (mutex != 0) {
    sys.CloseHandle(mutex);
    mutex = 0;
    app::WriteSetupLog("CheckSingleInstance - refused: another setup of %s is running", name);
  } else {
    // A name Windows does not take for a mutex (one with a backslash, "\n" among them)
    // counts as another setup running: the guard of such a product can never be held.
    app::WriteSetupLog("CheckSingleInstance - refused: %s",
                       "the product name " + name + " cannot name the guard (system error " +
                           std::to_string(sys.LastError()) + "); write it without a backslash");
  }
  if (!c.quiet()) {
    std::string text =
        sys.ProfileString(c.setupResPath, c.language, std::to_string(app::kMsgAnotherSetupRunning),
                          "", fw::kPathBuffer);
    text = fw::FormatText(app::CatalogueLineBreaks(text), {displayName});
    if (!text.empty()) app::InformUser("CheckSingleInstance", text, os::kMbOk);
  }
  return Admission::kRefused;
}

}  // namespace checks
