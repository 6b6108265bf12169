#include "fw/owner_rule.h"

#include "fw/text.h"
#include "os/system.h"

namespace fw {

OwnerCheck CheckOwner(const std::string& path) {
  os::System& sys = os::sys();
  OwnerCheck check;
  const os::ProcessUser user = sys.CurrentUser();
  if (!user.elevated) {
    check.verdict = OwnerVerdict::kTrusted;
    return check;
  }
  const os::FileOwner owner = sys.OwnerOf(path);
  switch (owner.kind) {
    case os::FileOwner::Kind::kNotKept:
      check.verdict = OwnerVerdict::kNoOwners;
      return check;
    case os::FileOwner::Kind::kUnreadable:
      check.error = sys.LastError();
      return check;
    case os::FileOwner::Kind::kKnown:
      break;
  }
  const std::string& sid = owner.sid;
  bool trusted = sid == user.sid || sid == os::kSystemSid || sid == os::kAdministratorsSid ||
                 sid == os::kTrustedInstallerSid;
  if (!trusted) {
    const os::FileOwner launcher = sys.OwnerOf(sys.ModuleFileName());
    trusted = launcher.kind == os::FileOwner::Kind::kKnown && launcher.sid == sid;
  }
  check.verdict = trusted ? OwnerVerdict::kTrusted : OwnerVerdict::kOtherOwner;
  check.owner = sid;
  return check;
}

std::uintptr_t OpenOwnFileToAppend(const std::string& path, std::uint32_t share) {
  os::System& sys = os::sys();
  os::Handle file = sys.OpenFileToAppend(path, share);
  // Checked while open: without delete sharing the name cannot be given to another file.
  if (file == 0 || CheckOwner(path).Passes()) return file;
  sys.CloseHandle(file);
  sys.SetLastError(os::kErrorCantAccessFile);
  return 0;
}

std::string OwnerRefusalText(const OwnerCheck& check) {
  if (check.verdict == OwnerVerdict::kOtherOwner)
    return "it belongs to " + check.owner +
           ", not to the owner of setup.exe, the running user, SYSTEM, Administrators or "
           "TrustedInstaller";
  return "its owner cannot be read (system error " + ToDecimal(check.error) + ")";
}

}  // namespace fw
