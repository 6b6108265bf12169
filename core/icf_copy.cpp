#include "core/icf_copy.h"

#include "core/setup_context.h"
#include "core/trusted_files.h"
#include "fw/owner_rule.h"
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

IcfPreparation PrepareIcfCopy(const std::string& path) {
  if (fw::FileExists(path))
    return TrustedByOwner("the configuration file", path) ? IcfPreparation::kReady
                                                          : IcfPreparation::kOtherOwner;
  const std::string source = fw::LauncherFolder() + kSetupIcfName;
  if (!fw::FileExists(source)) return IcfPreparation::kReady;
  // A new file: one that appeared since the look above is not written through.
  if (!fw::CopyToPrivateFile(source, path)) return IcfPreparation::kNotCopied;
  Ctx().icfCopied = true;
  return IcfPreparation::kReady;
}

void RemoveIcfCopy(bool restartPending) {
  const RunPlan& c = Plan();
  if (c.remoteStatus || c.masterSetup() || c.setupIcfPath.empty()) return;
  if (restartPending && !Ctx().icfCopied) return;
  const std::string& path = c.setupIcfPath;
  Ctx().icfCopied = false;
  // Whatever the run's programs wrote there goes too, through a handle that is the file
  // itself (no link, one name); another user's file is theirs (and was not used). Where
  // Windows cannot delete by handle, the file so checked goes by its name.
  fw::HeldFile held(path, true);
  if (!held.Passes() || held.DeleteOnClose()) return;
  held.Close();
  os::sys().DeleteFile(path);
}

bool IcfAsksForSharedComponents(const std::string& icfPath) {
  fw::TextFileReader file(icfPath);
  std::string line;
  while (file.ReadString(kIcfLineBuffer - 1, &line))
    if (fw::Contains(line, kSccMarker)) return true;
  return false;
}

}  // namespace app
