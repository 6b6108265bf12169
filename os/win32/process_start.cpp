#include "os/win32/process_start.h"

#include <windows.h>

#include "os/win32/win32_system.h"
#include "os/win32/win32_ui_port.h"

namespace os {

namespace {

// setup.exe is started from download folders and shares, where anyone may put a DLL beside
// it: DLLs loaded by name are looked for in the system folder only. The plug-in and its
// resource library are loaded by full path, the plug-in with its own folder and the system
// folder searched for the DLLs it needs (LoadLibraryForPlugin). Both calls are looked up at
// run time: Windows before 7 with KB2533623 lacks the first, Windows before XP SP1 both, and
// an import of either would keep the program from loading there at all.
void HardenDllSearch() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  using SetDllDirectoryFn = BOOL(WINAPI*)(LPCSTR);
  constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr) setDefault(kSearchSystem32);
  // Without it, at least the current folder (often the medium itself) leaves the search;
  // older systems keep their own search order.
  auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryA")));
  if (setDirectory != nullptr) setDirectory("");
}

}  // namespace

void StartWin32Process() {
  HardenDllSearch();
  SetSystem(&Win32());
  SetUi(&Win32Ui());
}

}  // namespace os
