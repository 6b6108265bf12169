// Threads, waits, synchronisation objects, the message loop, window messages and message
// boxes.
#include <memory>
#include <string>

#include "os/win32/win32_api.h"

namespace os {

using win32::FromWin;
using win32::ToWin;

namespace {

// Takes back the heap copy that StartThread handed over and deletes it through the unique_ptr once
// the body has returned, so each started thread frees its own copy once; the body's result becomes
// the thread's exit code.
DWORD WINAPI RunThreadBody(void* parameter) {
  std::unique_ptr<std::function<std::uint32_t()>> body(
      static_cast<std::function<std::uint32_t()>*>(parameter));
  return (*body)();
}

// The thread's own message box (a dialog of class #32770) is ended as if answered.
BOOL CALLBACK EndThreadsMessageBox(HWND window, LPARAM) {
  // Sixteen bytes hold "#32770" and its terminator. GetClassNameA returns the copied length
  // without the terminator, so testing for 6 first skips the string compare for windows of other
  // classes.
  char className[16] = {};
  if (::GetClassNameA(window, className, sizeof className) == 6 &&
      std::string(className) == "#32770") {
    ::EndDialog(window, kIdTimedOut);
    // FALSE stops EnumThreadWindows at the first such dialog, so one timer ends at most one box.
    return FALSE;
  }
  // TRUE lets the enumeration go on to the thread's next top-level window.
  return TRUE;
}

// A thread timer: the message box's own loop dispatches it on the thread that shows the box.
VOID CALLBACK TimeUpForMessageBox(HWND, UINT, UINT_PTR timer, DWORD) {
  ::KillTimer(nullptr, timer);
  ::EnumThreadWindows(::GetCurrentThreadId(), EndThreadsMessageBox, 0);
}

}  // namespace

// Passes the Win32 result through unchanged: WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_ABANDONED or
// WAIT_FAILED. A timeoutMs of INFINITE waits without end.
std::uint32_t Win32System::WaitForSingleObject(Handle object, std::uint32_t timeoutMs) {
  return ::WaitForSingleObject(ToWin(object), timeoutMs);
}

std::uint32_t Win32System::MsgWaitForSingleObject(Handle object, std::uint32_t timeoutMs) {
  // The API takes an array of handles, so a local is needed; its address is an array of one.
  HANDLE handle = ToWin(object);
  // Woken by every kind of input of the older systems (0xFF), as the runners always were.
  constexpr DWORD kWakeMask = 0xFF;
  // WAIT_OBJECT_0 means the object was signalled, and WAIT_OBJECT_0 + 1 means input arrived and is
  // still queued; PumpPendingMessages can drain it before the caller waits again.
  return ::MsgWaitForMultipleObjects(1, &handle, FALSE, timeoutMs, kWakeMask);
}

void Win32System::PumpPendingMessages() {
  MSG message;
  // Returns as soon as the queue is empty and never blocks. A WM_QUIT in the queue is removed here
  // as well, so a RunMessageLoop entered afterwards does not see it.
  while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

bool Win32System::CloseHandle(Handle object) { return ::CloseHandle(ToWin(object)) != FALSE; }

Handle Win32System::StartThread(std::function<std::uint32_t()> body, int priority) {
  // The body must outlive this call, so it is moved to the heap; RunThreadBody owns it from here
  // on.
  auto* owned = new std::function<std::uint32_t()>(std::move(body));
  DWORD threadId = 0;
  // Created suspended, so that it runs at its priority from its first instruction.
  HANDLE thread = ::CreateThread(nullptr, 0, RunThreadBody, owned, CREATE_SUSPENDED, &threadId);
  // The thread never ran, so RunThreadBody cannot free the copy; it is deleted here and 0 is
  // returned as the null handle.
  if (thread == nullptr) {
    delete owned;
    return 0;
  }
  ::SetThreadPriority(thread, priority);
  ::ResumeThread(thread);
  // The caller owns this handle and closes it with CloseHandle; closing it does not stop the
  // thread.
  return FromWin(thread);
}

std::uint32_t Win32System::CurrentThreadId() { return ::GetCurrentThreadId(); }

Handle Win32System::CreateMutex(const std::string& name, bool initialOwner) {
  // An empty name makes an unnamed mutex. With a name that already exists, Windows opens that
  // mutex and ignores initialOwner.
  return FromWin(
      ::CreateMutexA(nullptr, initialOwner ? TRUE : FALSE, name.empty() ? nullptr : name.c_str()));
}

Handle Win32System::CreateEvent(bool manualReset, bool initialState) {
  // Unnamed, so only handles held in this process reach it. With manualReset false, one satisfied
  // wait clears it again.
  return FromWin(
      ::CreateEventA(nullptr, manualReset ? TRUE : FALSE, initialState ? TRUE : FALSE, nullptr));
}

bool Win32System::SetEvent(Handle event) { return ::SetEvent(ToWin(event)) != FALSE; }

int Win32System::MessageBox(Handle owner, const std::string& text, const std::string& caption,
                            std::uint32_t flags) {
  // Window handles are cast straight to HWND rather than through ToWin. Returns the ID of the
  // button pressed, or 0 if the box could not be shown.
  return ::MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), flags);
}

int Win32System::MessageBoxTimed(Handle owner, const std::string& text, const std::string& caption,
                                 std::uint32_t flags, std::uint32_t timeoutMs) {
  // A thread timer with no window: the box's own modal loop on this thread dispatches its WM_TIMER
  // to TimeUpForMessageBox. If SetTimer fails it returns 0 and the box shows with no time limit.
  UINT_PTR timer = ::SetTimer(nullptr, 0, timeoutMs, TimeUpForMessageBox);
  // With timeoutMs 5000 and no answer, the callback ends the box after about five seconds and
  // answer is kIdTimedOut.
  int answer = ::MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), flags);
  // Stops a timer that has not fired yet, so that it cannot end a later dialog of this thread. If
  // it already fired, the callback has killed it and this call just fails.
  if (timer != 0) ::KillTimer(nullptr, timer);
  return answer;
}

int Win32System::RunMessageLoop() {
  MSG message;
  for (;;) {
    BOOL got = ::GetMessageA(&message, nullptr, 0, 0);
    // wParam carries the code given to PostQuitMessage: PostQuitMessage(3) makes this return 3.
    if (got == 0) return static_cast<int>(message.wParam);  // WM_QUIT
    // A quit code of -1 cannot be told apart from this error return.
    if (got == -1) return -1;
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
  }
}

// Only the calling thread's queue gets WM_QUIT, so it ends a RunMessageLoop running on this thread
// alone.
void Win32System::PostQuitMessage(int code) { ::PostQuitMessage(code); }

bool Win32System::PostThreadMessage(std::uint32_t threadId, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
  // Returns at once without waiting for the message to be handled. It fails if the target thread
  // has no message queue yet.
  return ::PostThreadMessageA(threadId, message, wParam, lParam) != FALSE;
}

bool Win32System::PostWindowMessage(Handle window, std::uint32_t message, std::uintptr_t wParam,
                                    std::intptr_t lParam) {
  // With a null window, Windows posts to the calling thread's queue, as PostThreadMessage would.
  return ::PostMessageA(reinterpret_cast<HWND>(window), message, wParam, lParam) != FALSE;
}

bool Win32System::DestroyWindow(Handle window) {
  // Windows only destroys a window for the thread that created it, so this must run on that
  // thread.
  return ::DestroyWindow(reinterpret_cast<HWND>(window)) != FALSE;
}

}  // namespace os
