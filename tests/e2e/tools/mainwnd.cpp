// Makes the launcher's main window through the Win32 port, as setup.exe does, and prints
// the item at position 6 of its system menu (the standard menu's Close) and its state:
//
//   mainwnd.exe      ->  "item 6 <text>: greyed" or "item 6 <text>: enabled"
//
// Another program cannot read a window's system menu under Wine, so the window is made
// here.
#include <windows.h>

#include <cstdio>

#include "os/win32/win32_system.h"
#include "os/win32/win32_ui_port.h"

namespace {

struct NoEvents : os::MainWindowEvents {
  bool TitleWanted() override { return false; }
  void OnUserMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {}
  void OnDestroyed() override {}
};

}  // namespace

int main() {
  os::SetSystem(&os::Win32());
  os::SetUi(&os::Win32Ui());
  NoEvents events;
  os::MainWindowSpec shape;
  shape.caption = "mainwnd";
  os::Handle window = os::ui().CreateMainWindow(shape, &events);
  if (window == 0) {
    std::printf("failed\n");
    return 2;
  }
  HMENU menu = ::GetSystemMenu(reinterpret_cast<HWND>(window), FALSE);
  char text[64] = "";
  ::GetMenuStringA(menu, 6, text, sizeof text, MF_BYPOSITION);
  UINT state = ::GetMenuState(menu, 6, MF_BYPOSITION);
  std::printf("item 6 %s: %s\n", text,
              state != static_cast<UINT>(-1) && (state & MF_GRAYED) ? "greyed" : "enabled");
  os::sys().DestroyWindow(window);
  return 0;
}
