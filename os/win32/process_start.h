// What setup.exe does before the launcher runs: a safe DLL search and the Win32 ports in
// place. This header does not include windows.h, so that the program's entry (main/) stays
// outside the Windows headers.
#pragma once

namespace os {

// Hardens the DLL search of the process and installs the Win32 ports (os::sys(), os::ui()).
void StartWin32Process();

}  // namespace os
