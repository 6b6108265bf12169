// The launcher's own windows as Win32 shows them: the main window (os/win32/main_window.cpp)
// and the dialogs of the program's resources (os/win32/dialogs.cpp). Like win32_system.h,
// this header does not include windows.h.
#pragma once

#include <string>

// Before os/ui_port.h: a file that included windows.h first must not see its macros.
#include "os/win32/windows_names.h"
// (keep this order)
#include "os/ui_port.h"

namespace os {

class Win32UiPort : public UiPort {
 public:
  Handle CreateMainWindow(const MainWindowSpec& shape, MainWindowEvents* events) override;
  void PaintWindowNow(Handle window) override;
  int RunLanguageDialog(const LanguageDialogSpec& shape, int* selectedIndex) override;
  int RunDatabaseDialog(const DatabaseDialogSpec& shape, int* checkedRadio) override;
  Handle ShowWaitBox(const std::string& message, Handle font) override;
};

// The process's one Win32 UI port; os::StartWin32Process installs it with SetUi(&Win32Ui()), beside
// SetSystem(&Win32()).
Win32UiPort& Win32Ui();

}  // namespace os
