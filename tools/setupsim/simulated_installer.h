// The simulated msiexec.exe: ends as Windows' installer does when what its command line
// names is missing, before it would install anything: the log's folder (1622, it opens
// its log first), the package (1619), a transform (1624). Otherwise it ends with the exit
// code the scenario gives it: the code for its package's file name, else its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "os/sim/sim_machine.h"

namespace setupsim {

constexpr std::uint32_t kInstallLogFailure = 1622;    // ERROR_INSTALL_LOG_FAILURE
constexpr std::uint32_t kPackageOpenFailed = 1619;    // ERROR_INSTALL_PACKAGE_OPEN_FAILED
constexpr std::uint32_t kTransformOpenFailed = 1624;  // ERROR_INSTALL_TRANSFORM_FAILURE

// The words of a command line as Windows programs split it: at blanks and tabs outside
// double quotes, which group blanks and are dropped.
std::vector<std::string> CommandLineWords(const std::string& line);

// How a run of the installer ends, and why, in words for the plan.
struct InstallerEnd {
  std::uint32_t code = 0;
  std::string why;
};

// `exitCodes` as the scenario gives them: by file name in lower case ("agent.msi",
// "msiexec.exe"); a package's own code wins over the installer's.
InstallerEnd SimulatedInstallerEnd(os::SimMachine& machine, const os::SimLaunch& launch,
                                   const std::map<std::string, std::uint32_t>& exitCodes);

}  // namespace setupsim
