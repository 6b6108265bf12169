#include "core/icf_copy.h"

#include "core/setup_context.h"
#include "core/trusted_files.h"
#include "fw/paths.h"
#include "fw/private_files.h"
#include "fw/text.h"
#include "fw/text_file.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {

constexpr std::size_t kIcfLineBuffer = 1024;

}  // namespace

int PrepareIcfCopy(std::string* path) {
  os::System& sys = os::sys();
  SetupContext& c = Ctx();
  if (fw::FileExists(*path) && TrustedByOwner("the configuration file", *path)) return 1;
  std::string source = fw::LauncherFolder() + kSetupIcfName;
  if (!fw::FileExists(source)) return 1;
  std::string folder = fw::MakePrivateTempFolder();
  if (folder.empty()) return 0;
  std::string copy = folder + kSetupIcfName;
  if (!fw::CopyToPrivateFile(source, copy)) {
    sys.RemoveDirectory(folder);
    return 0;
  }
  // Held open without delete sharing, so that another run's clean-up of killed runs'
  // leftovers cannot take it away while this run uses it.
  c.icfCopyHandle = sys.OpenFile(copy, os::kGenericRead, os::kFileShareRead | os::kFileShareWrite,
                                 os::kOpenExisting);
  c.icfCopyFolder = folder;
  *path = copy;
  return 1;
}

void RemoveIcfCopy(bool restartPending) {
  os::System& sys = os::sys();
  SetupContext& c = Ctx();
  if (c.remoteStatus || c.masterSetup || c.setupIcfPath.empty()) return;
  if (c.icfCopyHandle != 0) sys.CloseHandle(c.icfCopyHandle);
  c.icfCopyHandle = 0;
  if (c.icfCopyFolder.empty() && restartPending) return;
  if (fw::FileExists(c.setupIcfPath)) sys.DeleteFile(c.setupIcfPath);
  if (!c.icfCopyFolder.empty()) sys.RemoveDirectory(c.icfCopyFolder);
  c.icfCopyFolder.clear();
}

bool IcfAsksForSharedComponents(const std::string& icfPath) {
  fw::TextFileReader file(icfPath);
  std::string line;
  while (file.ReadString(kIcfLineBuffer - 1, &line))
    if (fw::Contains(line, kSccMarker)) return true;
  return false;
}

}  // namespace app
