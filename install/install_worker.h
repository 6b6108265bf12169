// The thread that runs the Windows Installer: it runs the msiexec.exe command line
// (msiexec_command.h), waits, and then handles the result and closes the program
// (install_result.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace install {

std::uint32_t InstallWorker(void* parameter);

// What the worker carries from the installer run to the result handling.
struct WorkerRun {
  std::string failureText;
  std::uint32_t resultCode = 0;
  std::string packagePath;
};

// The result handling after the installer ran, after its start failed, and the close.
void HandleInstallResult(WorkerRun& run);
void HandleStartFailure(WorkerRun& run);
void CompleteInstall(WorkerRun& run);

}  // namespace install
