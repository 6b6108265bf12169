/*
 * Starts a program and waits for it either with a plain wait bounded by the Wait's limit or with a
 * wait that keeps dispatching the thread's messages until the process handle is signalled.
 * RunAndWait closes both handles that CreateProcess gives, and AwaitProcess leaves the process
 * handle to its caller.
 */
#include "fw/process.h"

namespace fw {

bool RunAndWait(const os::ProcessStart& start, Wait wait, std::uint32_t* exitCode,
                const std::function<void()>& started) {
  os::System& sys = os::sys();
  os::ProcessInfo info;
  if (!sys.CreateProcess(start, &info)) return false;
  if (started) started();
  // The thread handle is not needed for waiting, so it is closed as soon as `started` has run.
  sys.CloseHandle(info.thread);
  std::uint32_t code = AwaitProcess(info.process, wait);
  if (exitCode != nullptr) *exitCode = code;
  sys.CloseHandle(info.process);
  return true;
}

std::uint32_t AwaitProcess(os::Handle process, Wait wait) {
  os::System& sys = os::sys();
  std::uint32_t code = 0;
  if (wait.kind != Wait::kServingMessages) {
    // When kAtMost's limit runs out first, the exit code read is the one the system reports for a
    // still running process, and 0 when it cannot be read.
    sys.WaitForSingleObject(process, wait.limitMs);
    sys.GetExitCodeProcess(process, &code);
    return code;
  }
  WaitWithMessagePump(process, os::kInfinite);
  // A failed read answers 0, the value `code` starts with.
  if (!sys.GetExitCodeProcess(process, &code)) return code;
  // A program that really ended with STILL_ACTIVE is told apart from a running one by its
  // handle being signalled.
  while (code == os::kStillActive && sys.WaitForSingleObject(process, 0) != os::kWaitObject0) {
    sys.Sleep(1000);
    if (!sys.GetExitCodeProcess(process, &code)) return code;
  }
  return code;
}

std::uint32_t WaitWithMessagePump(os::Handle object, std::uint32_t timeoutMs) {
  os::System& sys = os::sys();
  std::uint32_t result;
  // kWaitObject0 + 1 means messages are waiting; any other result (signalled, timed out, failed)
  // ends the loop and is answered.
  while ((result = sys.MsgWaitForSingleObject(object, timeoutMs)) == os::kWaitObject0 + 1)
    sys.PumpPendingMessages();
  return result;
}

}  // namespace fw
