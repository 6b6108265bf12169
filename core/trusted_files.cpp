#include "core/trusted_files.h"

#include "core/setup_context.h"
#include "core/setup_log.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

fw::HeldFile HoldTrusted(const std::string& what, const std::string& path) {
  fw::HeldFile held(path, false);
  if (held.owner().verdict == fw::OwnerVerdict::kNoOwners && !Ctx().ownersNotKeptTold) {
    Ctx().ownersNotKeptTold = true;
    WriteSetupLog(
        "TrustedByOwner - %s lies on a file system that keeps no owners: who added "
        "its files cannot be told, they are used as they are.",
        path);
  }
  if (!held.Passes())
    WriteSetupLog("TrustedByOwner - %s",
                  what + " " + path + " is not used: " + held.refusal() + ".");
  return held;
}

fw::HeldFile HoldTrustedUnlessMissing(const std::string& what, const std::string& path,
                                      bool* missing) {
  os::System& sys = os::sys();
  *missing = false;
  if (sys.FileAttributes(path) == os::kInvalidFileAttributes) {
    const std::uint32_t error = sys.LastError();
    *missing = error == os::kErrorFileNotFound || error == os::kErrorPathNotFound;
    if (*missing) return fw::HeldFile();
  }
  return HoldTrusted(what, path);
}

bool TrustedByOwner(const std::string& what, const std::string& path) {
  return HoldTrusted(what, path).Passes();
}

bool LanguageTrustedByOwner(const std::string& setupDir, const std::string& id) {
  if (!TrustedByOwner("the language folder", setupDir + id)) return false;
  const std::string transform = setupDir + id + kTransformExtension;
  return !fw::FileExists(transform) || TrustedByOwner("the language transform", transform);
}

}  // namespace app
