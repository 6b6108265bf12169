/*
 * Holds a fixed table of named Windows versions for the simulator and finds one by name. Nt fills
 * an os::OsVersion for an NT-platform release with its service pack and product type, and Win98
 * fills the one Windows-platform entry. OsPresets builds the table on its first call. FindOsPreset
 * scans it in table order, matching a name or any of its other names regardless of case, and
 * returns a pointer into that table.
 */
#include "tools/setupsim/os_presets.h"

#include "fw/text.h"

namespace setupsim {

namespace {

// A service pack of 0 leaves csdVersion as OsVersion sets it; Nt(4, 0, 1381, 6) gets
// servicePackMajor 6 and csdVersion "Service Pack 6". productType defaults to workstation, so only
// the server entries pass kProductServer.
os::OsVersion Nt(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                 std::uint16_t servicePack, std::uint8_t productType = os::kProductWorkstation) {
  os::OsVersion v;
  v.major = major;
  v.minor = minor;
  v.build = build;
  v.platformId = os::kPlatformNt;
  v.servicePackMajor = servicePack;
  v.productType = productType;
  if (servicePack) v.csdVersion = "Service Pack " + std::to_string(servicePack);
  return v;
}

// No service pack, product type or csdVersion is set, so those keep OsVersion's own defaults.
os::OsVersion Win98() {
  os::OsVersion v;
  v.major = 4;
  v.minor = 10;
  v.build = 2222;
  v.platformId = os::kPlatformWindows;
  return v;
}

}  // namespace

const std::vector<OsPreset>& OsPresets() {
  // A function-local static is built once, so the returned reference and FindOsPreset's pointers
  // stay valid for the rest of the run. Each entry is a name, its other names, the text shown to a
  // reader, and the version.
  static const std::vector<OsPreset> presets = {
      {"win98", {"98"}, "Windows 98", Win98()},
      {"nt351", {}, "Windows NT 3.51", Nt(3, 51, 1057, 5)},
      {"nt4sp5", {}, "Windows NT 4.0 SP5", Nt(4, 0, 1381, 5)},
      {"nt4sp6", {"nt4"}, "Windows NT 4.0 SP6", Nt(4, 0, 1381, 6)},
      {"2000", {"win2000", "win2k"}, "Windows 2000 SP4 (NT 5.0)", Nt(5, 0, 2195, 4)},
      {"xp", {"winxp"}, "Windows XP SP2 (NT 5.1)", Nt(5, 1, 2600, 2)},
      {"2003",
       {"server2003", "win2003"},
       "Windows Server 2003 SP1 (NT 5.2)",
       Nt(5, 2, 3790, 1, os::kProductServer)},
      {"2003r2",
       {"server2003r2"},
       "Windows Server 2003 R2 SP2 (NT 5.2)",
       Nt(5, 2, 3790, 2, os::kProductServer)},
      {"vista", {"winvista"}, "Windows Vista SP1 (NT 6.0)", Nt(6, 0, 6001, 1)},
      {"2008",
       {"server2008"},
       "Windows Server 2008 SP2 (NT 6.0)",
       Nt(6, 0, 6002, 2, os::kProductServer)},
      {"7", {"win7"}, "Windows 7 SP1 (NT 6.1)", Nt(6, 1, 7601, 1)},
      {"2008r2",
       {"server2008r2"},
       "Windows Server 2008 R2 SP1 (NT 6.1)",
       Nt(6, 1, 7601, 1, os::kProductServer)},
      {"8", {"win8"}, "Windows 8 (NT 6.2)", Nt(6, 2, 9200, 0)},
      {"2012",
       {"server2012"},
       "Windows Server 2012 (NT 6.2)",
       Nt(6, 2, 9200, 0, os::kProductServer)},
      {"8.1", {"win8.1", "win81"}, "Windows 8.1 (NT 6.3)", Nt(6, 3, 9600, 0)},
      {"2012r2",
       {"server2012r2"},
       "Windows Server 2012 R2 (NT 6.3)",
       Nt(6, 3, 9600, 0, os::kProductServer)},
      {"10", {"win10"}, "Windows 10 22H2 (NT 10.0.19045)", Nt(10, 0, 19045, 0)},
      {"2016",
       {"server2016"},
       "Windows Server 2016 (NT 10.0.14393)",
       Nt(10, 0, 14393, 0, os::kProductServer)},
      {"2019",
       {"server2019"},
       "Windows Server 2019 (NT 10.0.17763)",
       Nt(10, 0, 17763, 0, os::kProductServer)},
      {"2022",
       {"server2022"},
       "Windows Server 2022 (NT 10.0.20348)",
       Nt(10, 0, 20348, 0, os::kProductServer)},
      {"11", {"win11"}, "Windows 11 23H2 (NT 10.0.22631)", Nt(10, 0, 22631, 0)},
      {"2025",
       {"server2025"},
       "Windows Server 2025 (NT 10.0.26100)",
       Nt(10, 0, 26100, 0, os::kProductServer)},
  };
  return presets;
}

const OsPreset* FindOsPreset(const std::string& name) {
  for (const OsPreset& p : OsPresets()) {
    // An entry's name is tried before its other names, and the first entry in table order that
    // matches wins.
    if (fw::EqualsNoCase(name, p.name)) return &p;
    for (const char* other : p.otherNames)
      if (fw::EqualsNoCase(name, other)) return &p;
  }
  // A name no entry or other name matches yields null, which callers must check before use.
  return nullptr;
}

}  // namespace setupsim
