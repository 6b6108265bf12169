#include "core/icf_copy.h"

#include "core/setup_context.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "fw/text_file.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {

constexpr std::size_t kIcfLineBuffer = 1024;

}  // namespace

int PrepareIcfCopy(const std::string& path) {
  os::System& sys = os::sys();
  if (fw::FileExists(path)) return 1;
  std::string source = fw::LauncherFolder() + kSetupIcfName;
  if (!fw::FileExists(source)) return 1;
  if (!sys.CopyFile(source, path, false)) return 0;
  std::uint32_t attributes = sys.FileAttributes(path);
  if (attributes != os::kInvalidFileAttributes && (attributes & os::kFileAttributeReadOnly))
    sys.SetFileAttributes(path, attributes & ~os::kFileAttributeReadOnly);
  return 1;
}

void RemoveIcfCopy() {
  const SetupContext& c = Ctx();
  if (c.remoteStatus || c.masterSetup || c.setupIcfPath.empty()) return;
  if (fw::FileExists(c.setupIcfPath)) os::sys().DeleteFile(c.setupIcfPath);
}

bool IcfAsksForSharedComponents(const std::string& icfPath) {
  fw::TextFileReader file(icfPath);
  std::string line;
  while (file.ReadString(kIcfLineBuffer - 1, &line))
    if (fw::Contains(line, kSccMarker)) return true;
  return false;
}

}  // namespace app
