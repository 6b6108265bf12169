// The second half of the install worker (install_worker.h): the installer's result becomes
// a failure text, a status report and perhaps a restart; then the program is told to close.
#pragma once

#include <cstdint>
#include <string>

namespace install {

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
