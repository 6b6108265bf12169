// The thread that runs the Windows Installer: it runs the msiexec.exe command line
// (msiexec_command.h), waits, and then handles the result and closes the program
// (install_result.h).
#pragma once

#include <cstdint>

namespace install {

std::uint32_t InstallWorker(void* parameter);

}  // namespace install
