// The Windows versions setupsim simulates, each with the version numbers it reports to
// setup.exe (whose manifest declares it fit for every version up to Windows 10 and 11, so
// Windows 8.1 and later report their own numbers, not 6.2's).
#pragma once

#include <string>
#include <vector>

#include "os/system.h"

namespace setupsim {

struct OsPreset {
  const char* name;
  std::vector<const char*> otherNames;  // "win10" for "10", ...
  const char* title;                    // e.g. "Windows 10 22H2 (NT 10.0.19045)"
  os::OsVersion version;
};

const std::vector<OsPreset>& OsPresets();
// The preset a name means, without regard to case; null for a name of none.
const OsPreset* FindOsPreset(const std::string& name);

}  // namespace setupsim
