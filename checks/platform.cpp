#include "checks/platform.h"

#include <cstdint>
#include <string>

#include "core/catalogue.h"
#include "core/setup_context.h"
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

using app::Ctx;
using app::GetMessageText;
using app::ReportFailure;
using app::SetupContext;

constexpr const char* kNtFamilyName = "/Windows 2000/Windows XP/Windows 2003";

// Tells the user (unless quiet) and the status host that the platform is refused.
int RefusePlatform(const std::string& text) {
  app::WriteSetupLog("CheckPlatform - refused: %s", text);
  if (!Ctx().quiet) app::InformUser("CheckPlatform", text, os::kMbOk | os::kMbIconError);
  ReportFailure(text);
  return 0;
}

int RefusePlatformNamed(const std::string& name) {
  return RefusePlatform(GetMessageText(app::kMsgPlatformRefused) + " " + name);
}

}  // namespace

bool ListsNtFamily(const std::string& listed) {
  for (const app::PlatformToken& platform : app::kPlatformTokens)
    if (platform.admitsNtFamily && fw::Contains(listed, platform.token)) return true;
  return false;
}

// Admits the machine when the medium's SystemVersion list names its platform.
int CheckPlatform(const std::string& productName) {
  os::System& sys = os::sys();
  const SetupContext& c = Ctx();
  std::string listed = sys.ProfileString(c.setupInfPath, app::kSectionSetup, app::kKeySystemVersion,
                                         "", fw::kPathBuffer);
  if (listed.empty()) return 1;
  auto lists = [&listed](const char* token) { return fw::Contains(listed, token); };

  os::OsVersion version = sys.Version();
  if (version.platformId == os::kPlatformWindows)
    return lists(app::kPlatformWin9x) ? 1 : RefusePlatformNamed(app::kPlatformWin9x);
  if (version.platformId != os::kPlatformNt) return 0;

  int processor = checks::GetProcessorClass();
  if (checks::IsOsVersionAtLeast(6, 0, 0)) {
    if (processor == checks::kProcessorX64) {
      if (!lists(app::kPlatformVistaAmd64)) return RefusePlatformNamed("Windows VISTA64");
    } else if (!lists(app::kPlatformVista)) {
      return RefusePlatformNamed("Windows VISTA32");
    }
  }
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
    return 1;
  return RefusePlatform(fw::FormatText(GetMessageText(app::kMsgServicePackRefused), {productName}));
}

}  // namespace checks
