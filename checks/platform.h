// Queries of the running Windows platform.
#pragma once

#include <string>

#include "checks/admission.h"

namespace checks {

// Admits the machine when the medium's SystemVersion list names its platform (no list:
// every platform); otherwise tells the user (unless quiet) and the status host, and
// refuses. productName fills the refusal of an NT 4.0 before Service Pack 6.
Admission CheckPlatform(const std::string& productName);

// Whether a SystemVersion list lets NT systems past the family check: it holds a token of
// medium/medium.h's table that admits the NT family (case-sensitively, anywhere in the text).
bool ListsNtFamily(const std::string& listed);

// 1 when the running Windows is at least major.minor (and, for NT, the service pack).
int IsOsVersionAtLeast(unsigned major, unsigned minor, unsigned servicePack);

// Processor classes of the first processor.
enum ProcessorClass : int {
  kProcessorOther = 0,  // 32-bit x86 included, and anything not identified
  kProcessorItanium = 1,
  kProcessorX64 = 2,
};
int GetProcessorClass();

// True on 64-bit Windows: the 32-bit program folder is registered.
bool IsWindows64Bit();

// The Windows that runs (NT 6.0 and later), as a refusal names it: its release, its
// bitness and its version, "Windows 11 x64 (10.0.22631)", "Windows Server 2022 x64
// (10.0.20348)", "Windows 7 32-bit (6.1.7601)".
std::string RunningWindowsName();

}  // namespace checks
