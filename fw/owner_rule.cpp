#include "fw/owner_rule.h"

#include <optional>

#include "fw/paths.h"
#include "fw/text.h"
#include "os/system.h"

namespace fw {

OwnerCheck JudgeOwner(const os::FileOwner& owner, std::uint32_t readError) {
  os::System& sys = os::sys();
  OwnerCheck check;
  const os::ProcessUser user = sys.CurrentUser();
  if (!user.elevated) {
    check.verdict = OwnerVerdict::kTrusted;
    return check;
  }
  switch (owner.kind) {
    case os::FileOwner::Kind::kNotKept:
      check.verdict = OwnerVerdict::kNoOwners;
      return check;
    case os::FileOwner::Kind::kUnreadable:
      check.error = readError;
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

OwnerCheck CheckOwner(const std::string& path) {
  os::System& sys = os::sys();
  if (!sys.CurrentUser().elevated) return JudgeOwner(os::FileOwner(), 0);
  const os::FileOwner owner = sys.OwnerOf(path);
  return JudgeOwner(owner, owner.kind == os::FileOwner::Kind::kUnreadable ? sys.LastError() : 0);
}

namespace {

// Asked by name as well, after the handle is open: Wine opens what a Unix link leads to
// even when asked for the link itself, and only the name's attributes tell it.
bool IsLinkByName(const std::string& path) {
  const std::uint32_t attributes = os::sys().FileAttributes(path);
  return attributes != os::kInvalidFileAttributes &&
         (attributes & os::kFileAttributeReparsePoint) != 0;
}

// The first folder between setup.exe's folder and `path` that is a link, for a path on the
// medium; empty when none is. Asked once the file is held: a folder above an open file
// cannot be renamed, so none of them can be swapped for a link afterwards.
std::string LinkOnTheMediumPath(const std::string& path) {
  const std::string root = LauncherFolder();
  if (root.empty() || path.size() <= root.size() ||
      !EqualsNoCase(path.substr(0, root.size()), root))
    return std::string();
  for (std::size_t end = path.find('\\', root.size());
       end != std::string::npos && end + 1 < path.size(); end = path.find('\\', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (IsLinkByName(folder)) return folder;
  }
  return std::string();
}

}  // namespace

FoldersOnTheWay::FoldersOnTheWay(const std::string& path) {
  os::System& sys = os::sys();
  // Below the root: "C:\" is three characters, "\\server\share\" ends at its fourth backslash.
  std::size_t start = 3;
  if (path.compare(0, 2, "\\\\") == 0) {
    start = 2;
    for (int i = 0; i < 2 && start != std::string::npos; ++i) start = path.find('\\', start + 1);
    if (start == std::string::npos) return;
    ++start;
  }
  for (std::size_t end = path.find('\\', start); end != std::string::npos && end + 1 < path.size();
       end = path.find('\\', end + 1)) {
    const std::string folder = path.substr(0, end);
    const os::Handle held = sys.OpenItself(folder, false);
    if (held == 0) continue;  // it cannot be told
    held_.push_back(held);
    os::HeldFacts facts;
    if ((sys.FactsOf(held, &facts) && (facts.attributes & os::kFileAttributeReparsePoint) != 0) ||
        IsLinkByName(folder)) {
      link_ = folder;
      return;
    }
  }
}

FoldersOnTheWay::~FoldersOnTheWay() {
  for (os::Handle held : held_) os::sys().CloseHandle(held);
}

std::string LinkedFolderOnTheWay(const std::string& path) { return FoldersOnTheWay(path).link(); }

HeldFile::HeldFile(const std::string& path, bool forDelete) {
  os::System& sys = os::sys();
  held_ = sys.OpenItself(path, forDelete);
  if (held_ == 0) {
    owner_.error = sys.LastError();
    refusal_ = "it cannot be opened (system error " + ToDecimal(owner_.error) + ")";
    return;
  }
  // Links and other names are refused by any launcher; the owner only matters to one that
  // is elevated (JudgeOwner).
  os::HeldFacts facts;
  if (!sys.FactsOf(held_, &facts)) {
    owner_.error = sys.LastError();
    refusal_ = "what it is cannot be read (system error " + ToDecimal(owner_.error) + ")";
  } else if ((facts.attributes & os::kFileAttributeReparsePoint) != 0 || IsLinkByName(path)) {
    refusal_ = "it is a link (a junction or symbolic link) to another place";
  } else if (!(facts.attributes & os::kFileAttributeDirectory) && facts.links > 1) {
    refusal_ = "it has other names (hard links)";
  } else if (const std::string link = LinkOnTheMediumPath(path); !link.empty()) {
    refusal_ = "the folder " + link + " on its way from setup.exe's folder is a link";
  } else if (const std::string linked = forDelete ? LinkedFolderOnTheWay(path) : std::string();
             !linked.empty()) {
    // What is deleted must be what its path names, not a file a junction leads to.
    refusal_ = "the folder " + linked + " on its way is a link";
  } else {
    owner_ = JudgeOwner(facts.owner,
                        facts.owner.kind == os::FileOwner::Kind::kUnreadable ? sys.LastError() : 0);
    if (owner_.Passes()) return;
    refusal_ = OwnerRefusalText(owner_);
  }
  Close();
}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    Close();
    held_ = std::exchange(other.held_, 0);
    owner_ = other.owner_;
    refusal_ = std::move(other.refusal_);
  }
  return *this;
}

bool HeldFile::DeleteOnClose() { return held_ != 0 && os::sys().DeleteHeld(held_); }

void HeldFile::Close() {
  if (held_ != 0) os::sys().CloseHandle(held_);
  held_ = 0;
}

std::uintptr_t OpenOwnFileToAppend(const std::string& path, std::uint32_t share) {
  os::System& sys = os::sys();
  // The folders are held until the file is open; then, as a folder above an open file cannot
  // be renamed, none can be swapped for a link.
  std::optional<FoldersOnTheWay> folders(path);
  if (!folders->link().empty()) {
    sys.SetLastError(os::kErrorCantAccessFile);
    return 0;
  }
  os::Handle file = sys.OpenFileToAppend(path, share);
  const std::uint32_t openError = sys.LastError();
  folders.reset();
  sys.SetLastError(openError);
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
