// Starting a program and waiting for it to end, in the three ways the launcher waits.
#pragma once

#include <cstdint>
#include <functional>

#include "os/system.h"

namespace fw {

struct Wait {
  enum Kind {
    kUntilEnd,         // the thread does nothing else until the program ends
    kAtMost,           // the same, for at most limitMs: a helper that may hang is not awaited
    kServingMessages,  // the thread's windows (the main window, a wait box) keep being served
  };
  Kind kind = kUntilEnd;
  std::uint32_t limitMs = os::kInfinite;

  static Wait UntilEnd() { return Wait{kUntilEnd, os::kInfinite}; }
  static Wait AtMost(std::uint32_t ms) { return Wait{kAtMost, ms}; }
  static Wait ServingMessages() { return Wait{kServingMessages, os::kInfinite}; }
};

// Starts the program, calls `started` once it runs (a status message, a wait box), waits
// as told, reads its exit code into *exitCode (when given) and closes its handles. False,
// with the system's error as the last error, when it cannot be started.
bool RunAndWait(const os::ProcessStart& start, Wait wait, std::uint32_t* exitCode,
                const std::function<void()>& started = nullptr);

// Waits for a running process as told and answers its exit code; the handle stays open.
std::uint32_t AwaitProcess(os::Handle process, Wait wait);

// Waits for the object while dispatching the calling thread's messages.
std::uint32_t WaitWithMessagePump(os::Handle object, std::uint32_t timeoutMs);

}  // namespace fw
