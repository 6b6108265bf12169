// The Windows program entry point of setup.exe: makes the process safe, installs the Win32
// ports and runs the launcher.
#include "main/launcher_main.h"
#include "os/win32/process_start.h"

// The runtime's argument text is not used: its start-up code ends the program name at the
// first byte above 0x7F (compared as a signed char), so a launcher in "C:\Müller\" would
// hand the tail of its own path to the installer as options. The launcher takes its
// arguments from the full command line instead.
//
// Declared here as the runtime calls it (C linkage, the stdcall convention, four
// pointer-sized arguments), so that the entry needs no Windows header: those are the port's.
extern "C" int __stdcall WinMain(void*, void*, char*, int) {
  os::StartWin32Process();
  return LauncherMain();
}
