#include "checks/platform.h"

#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "fw/registry.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace checks {

namespace {

std::string ReadRegText(const std::string& keyPath, const std::string& name) {
  return fw::ReadRegistryText(os::kHkeyLocalMachine, keyPath, name, fw::kPathBuffer).value_or("");
}

}  // namespace

int IsOsVersionAtLeast(unsigned major, unsigned minor, unsigned servicePack) {
  os::System& sys = os::sys();
  os::OsVersion v = sys.Version();
  if (v.major != major) return v.major > major ? 1 : 0;
  if (v.minor != minor) return v.minor > minor ? 1 : 0;
  if (servicePack == 0 || v.platformId != os::kPlatformNt) return 1;
  std::string data =
      fw::RegistryKey(os::kHkeyLocalMachine, "System\\CurrentControlSet\\Control\\Windows",
                      os::kKeyQueryValue)
          .Query("CSDVersion", 4)
          .value_or("");
  if (data.size() < 2) return 0;
  unsigned level = static_cast<std::uint8_t>(data[0]) | (static_cast<std::uint8_t>(data[1]) << 8);
  return level >= servicePack ? 1 : 0;
}

int GetProcessorClass() {
  std::string id = ReadRegText("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "Identifier");
  // Windows names Intel's 64-bit processors "Intel64 Family ..."; older releases wrote EM64T.
  if (fw::Contains(id, "AMD64") || fw::Contains(id, "EM64T") || fw::Contains(id, "Intel64"))
    return kProcessorX64;
  if (fw::Contains(id, "ia64")) return kProcessorItanium;
  return kProcessorOther;
}

bool IsWindows64Bit() {
  return !ReadRegText("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir (x86)")
              .empty();
}

namespace {

// The releases by the version Windows reports, and for NT 10, where one version number
// covers them all, by the first build of each. Windows tells a program the true version
// only when its manifest names that Windows as supported (ui/setup.manifest.in names them
// up to 10 and 11); to others Windows 8.1 and later report 6.2.
struct Release {
  std::uint32_t major, minor, firstBuild;
  bool server;
  const char* name;
};
constexpr Release kReleases[] = {
    {6, 0, 0, false, "Windows Vista"},
    {6, 0, 0, true, "Windows Server 2008"},
    {6, 1, 0, false, "Windows 7"},
    {6, 1, 0, true, "Windows Server 2008 R2"},
    {6, 2, 0, false, "Windows 8"},
    {6, 2, 0, true, "Windows Server 2012"},
    {6, 3, 0, false, "Windows 8.1"},
    {6, 3, 0, true, "Windows Server 2012 R2"},
    {10, 0, 0, false, "Windows 10"},
    {10, 0, 22000, false, "Windows 11"},
    {10, 0, 14393, true, "Windows Server 2016"},
    {10, 0, 17763, true, "Windows Server 2019"},
    {10, 0, 20348, true, "Windows Server 2022"},
    {10, 0, 26100, true, "Windows Server 2025"},
};

}  // namespace

std::string RunningWindowsName() {
  const os::OsVersion v = os::sys().Version();
  const bool server = v.productType != os::kProductWorkstation;
  // A release this table does not know yet still reads truly, by its version number.
  std::string name = server ? "Windows Server" : "Windows";
  for (const Release& r : kReleases)
    if (r.major == v.major && r.minor == v.minor && r.server == server && v.build >= r.firstBuild)
      name = r.name;
  std::string bits = "32-bit";
  if (IsWindows64Bit()) {
    const int processor = GetProcessorClass();
    bits = processor == kProcessorX64       ? "x64"
           : processor == kProcessorItanium ? "Itanium"
                                            : "64-bit";
  }
  return name + " " + bits + " (" + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
         std::to_string(v.build) + ")";
}

namespace {

using app::GetMessageText;
using app::Plan;
using app::ReportFailure;
using app::RunPlan;

constexpr const char* kNtFamilyName = "/Windows 2000/Windows XP/Windows 2003";

// Tells the user (unless quiet) and the status host that the platform is refused.
Admission RefusePlatform(const std::string& text) {
  app::WriteSetupLog("CheckPlatform - refused: %s", text);
  if (!Plan().quiet()) app::InformUser("CheckPlatform", text, os::kMbOk | os::kMbIconError);
  ReportFailure(text);
  return Admission::kRefused;
}

Admission RefusePlatformNamed(const std::string& name) {
  return RefusePlatform(GetMessageText(app::kMsgPlatformRefused) + " " + name);
}

}  // namespace

bool ListsNtFamily(const std::string& listed) {
  for (const app::PlatformToken& platform : app::kPlatformTokens)
    if (platform.admitsNtFamily && fw::Contains(listed, platform.token)) return true;
  return false;
}

// Admits the machine when the medium's SystemVersion list names its platform.
Admission CheckPlatform(const std::string& productName) {
  os::System& sys = os::sys();
  const RunPlan& c = Plan();
  std::string listed = sys.ProfileString(c.setupInfPath, app::kSectionSetup, app::kKeySystemVersion,
                                         "", fw::kPathBuffer);
  if (listed.empty()) return Admission::kAdmitted;
  auto lists = [&listed](const char* token) { return fw::Contains(listed, token); };

  os::OsVersion version = sys.Version();
  if (version.platformId == os::kPlatformWindows)
    return lists(app::kPlatformWin9x) ? Admission::kAdmitted
                                      : RefusePlatformNamed(app::kPlatformWin9x);
  if (version.platformId != os::kPlatformNt) return Admission::kRefused;

  int processor = checks::GetProcessorClass();
  // NT 6.0 and later: the refusal names the Windows that runs (Windows 11 is no "Vista").
  if (checks::IsOsVersionAtLeast(6, 0, 0) &&
      !lists(processor == checks::kProcessorX64 ? app::kPlatformVistaAmd64 : app::kPlatformVista))
    return RefusePlatformNamed(RunningWindowsName());
  if (checks::IsOsVersionAtLeast(5, 1, 0) && checks::IsWindows64Bit()) {
    if (processor == checks::kProcessorOther) return RefusePlatformNamed("current platform");
    if (processor == checks::kProcessorItanium && !lists(app::kPlatformWinXP64))
      return RefusePlatformNamed(app::kPlatformWinXP64);
    if (processor == checks::kProcessorX64 && !lists(app::kPlatformAmd64))
      return RefusePlatformNamed(app::kPlatformAmd64);
  }
  if (!ListsNtFamily(listed))
    return RefusePlatformNamed(std::string(app::kPlatformWinnt) + kNtFamilyName);
  if (!checks::IsOsVersionAtLeast(4, 0, 0)) return RefusePlatformNamed("Winnt 3.51");

  os::OsVersion extended = sys.Version();
  if (extended.extendedQueryWorks && (extended.major != 4 || extended.servicePackMajor >= 6))
    return Admission::kAdmitted;
  return RefusePlatform(fw::FormatText(GetMessageText(app::kMsgServicePackRefused), {productName}));
}

}  // namespace checks
