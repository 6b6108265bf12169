/*
 * Sends periodic status beats from a background thread while the shared components install, and
 * lets a fatal path end the process cleanly. Start makes a stop event and a thread running
 * DatabaseHeartbeatThread, which calls HeartbeatPass until the event is set or the wait fails;
 * Stop sets the event, waits for the thread and closes both handles. g_running points at the
 * started heartbeat, so EndSetupProcess can stop the beats before it exits.
 */
#include "components/heartbeat.h"

#include <cstdlib>

#include "cls/remote_mailslot.h"
#include "core/icf_copy.h"
#include "core/outcome.h"
#include "core/run_plan.h"
#include "fw/application.h"
#include "fw/buffers.h"

namespace components {

namespace {
constexpr std::size_t kComputerNameBuffer = fw::kPathBuffer;
constexpr const char* kHeartbeatSource = "TALVERON";

// The heartbeat of the shared-component install in progress, stopped before the process
// is ended from anywhere inside that install.
CHeartbeat* g_running = nullptr;
}  // namespace

void SendHeartbeat(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
                   std::uint32_t position, std::uint32_t level2) {
  std::string computer = os::sys().ComputerName(kComputerNameBuffer).value_or("");
  cls::CRemoteMailslot::SendStatus(computer, code, level, kHeartbeatSource, text, position, level2);
}

bool HeartbeatPass(HeartbeatCounters& c, os::Handle stopEvent) {
  // Wraps the position after 100: the first lap sends 5..100 (96 beats); the next pass starts lap
  // 1 at 0.
  if (c.position > 100) {
    c.position = 0;
    ++c.lap;
  }
  SendHeartbeat(cls::kStatusHeartbeat, cls::kLevelProgress, "", c.position, c.level);
  // Any result but a timeout (the event was set, or the wait failed) ends the loop before the
  // counters advance.
  if (os::sys().WaitForSingleObject(stopEvent, kHeartbeatIntervalMs) != os::kWaitTimeout)
    return false;
  ++c.position;
  // Laps 9, 19, 29… raise the level each beat; the cap at 80 stops it at 81, which lap 9 reaches
  // after 76 beats.
  if (c.level <= 80 && c.lap % 10 == 9) ++c.level;
  return true;
}

std::uint32_t DatabaseHeartbeatThread(os::Handle stopEvent) {
  HeartbeatCounters counters;
  while (HeartbeatPass(counters, stopEvent)) {
  }
  return 0;
}

void CHeartbeat::Start() {
  os::System& sys = os::sys();
  // A second Start while a thread runs does nothing.
  if (thread_ != 0) return;
  // Without a stop event the beats could not be stopped: then none are sent.
  stopEvent_ = sys.CreateEvent(true, false);
  if (stopEvent_ == 0) return;
  os::Handle stop = stopEvent_;
  thread_ =
      fw::BeginThread([stop] { return DatabaseHeartbeatThread(stop); }, os::kThreadPriorityNormal);
  // Without a thread the event is closed again and g_running stays unset, so Stop and
  // EndSetupProcess have nothing to do.
  if (thread_ == 0) {
    sys.CloseHandle(stopEvent_);
    stopEvent_ = 0;
    return;
  }
  g_running = this;
}

void CHeartbeat::Stop() {
  os::System& sys = os::sys();
  // Cleared first, since the destructor calls Stop and g_running must not outlive this object.
  if (g_running == this) g_running = nullptr;
  if (thread_ != 0) {
    sys.SetEvent(stopEvent_);
    sys.WaitForSingleObject(thread_, os::kInfinite);
    sys.CloseHandle(thread_);
    thread_ = 0;
  }
  if (stopEvent_ != 0) {
    sys.CloseHandle(stopEvent_);
    stopEvent_ = 0;
  }
}

void EndSetupProcess() {
  // The beats stop before the copy is removed and the exit code is computed.
  if (g_running != nullptr) g_running->Stop();
  app::RemoveIcfCopy();
  app::RecordEnding(app::Ending::kSharedComponentFailed);
  os::sys().ExitProcess(app::FinishRun());
  std::abort();  // not reached: the port's ExitProcess does not return
}

}  // namespace components
