// The end-to-end cases' ExitWindows, linked into a test build of setup.exe in place of the
// port's own (os/win32/exit_windows.cpp), so that a restart prompt answered Yes cannot end
// Wine's session. The request is appended as a line "restart requested flags=N" to the file
// named by SETUP_TEST_RESTART_RECORD (when set) and answered as granted.
#include "os/win32/win32_api.h"

namespace os {

bool Win32System::ExitWindows(std::uint32_t flags) {
  char record[MAX_PATH] = {};
  DWORD length = ::GetEnvironmentVariableA("SETUP_TEST_RESTART_RECORD", record, sizeof record);
  if (length == 0 || length >= sizeof record) return true;
  HANDLE file = ::CreateFileA(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return true;
  char line[64];
  int size = wsprintfA(line, "restart requested flags=%lu\r\n", static_cast<unsigned long>(flags));
  DWORD written = 0;
  ::WriteFile(file, line, static_cast<DWORD>(size), &written, nullptr);
  ::CloseHandle(file);
  return true;
}

}  // namespace os
