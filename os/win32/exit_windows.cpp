// Ending the Windows session. Alone in its file: the end-to-end tests link a program of the
// same sources with a recording ExitWindows of their own in place of this one, so that no
// switch that turns restarts off lives in the shipped setup.exe.
#include "os/win32/win32_api.h"

namespace os {

bool Win32System::ExitWindows(std::uint32_t flags) { return ::ExitWindowsEx(flags, 0) != FALSE; }

}  // namespace os
