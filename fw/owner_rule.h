// The owner rule of an elevated launcher. It runs as an administrator or SYSTEM, often from
// a folder where other users can add files and with a TEMP that others can write. A file
// that someone else added there is owned by that user; such a file is not run, loaded,
// read for settings or secrets, or written through. Trusted owners: the owner of
// setup.exe itself (whoever copied or unpacked the medium), the running user, SYSTEM,
// Administrators and TrustedInstaller. A launcher that is not elevated has no more rights
// than whoever added the file, and trusts what it finds.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "os/system.h"

namespace fw {

enum class OwnerVerdict {
  kTrusted,          // a trusted owner, or the launcher is not elevated
  kNoOwners,         // the file system keeps no owners: nothing can be told, it is used
  kOtherOwner,       // another user made it: not used
  kOwnerUnreadable,  // missing, or its owner cannot be read: not used
};

struct OwnerCheck {
  OwnerVerdict verdict = OwnerVerdict::kOwnerUnreadable;
  std::string owner;        // the owner's SID, for kOtherOwner
  std::uint32_t error = 0;  // the system error, for kOwnerUnreadable
  bool Passes() const {
    return verdict == OwnerVerdict::kTrusted || verdict == OwnerVerdict::kNoOwners;
  }
};

OwnerCheck CheckOwner(const std::string& path);

// The rule applied to an owner already read (from a handle, or by name).
OwnerCheck JudgeOwner(const os::FileOwner& owner, std::uint32_t readError);

// A file or folder opened itself (os::System::OpenItself) and judged on that handle: it is
// no link (reparse point), has one name, and its owner passes the rule. While the object
// lives, the handle stays open and nobody may write, rename or delete it, so the path leads
// to the file that was judged: the launcher uses it by that path while it holds it. An
// absent file is refused, never passed over.
class HeldFile {
 public:
  HeldFile() = default;
  HeldFile(const std::string& path, bool forDelete);
  ~HeldFile() { Close(); }
  HeldFile(HeldFile&& other) noexcept { *this = std::move(other); }
  HeldFile& operator=(HeldFile&& other) noexcept;
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  bool Passes() const { return held_ != 0; }
  os::Handle handle() const { return held_; }
  const OwnerCheck& owner() const { return owner_; }
  // Why it was refused, for a log line ("it is a link (reparse point)").
  const std::string& refusal() const { return refusal_; }
  // Deletes it once closed (os::System::DeleteHeld); false where the system cannot.
  bool DeleteOnClose();
  void Close();

 private:
  os::Handle held_ = 0;
  OwnerCheck owner_;
  std::string refusal_;
};

// The first folder on the way down to `path` (from the one below its root, "C:\" or
// "\\server\share\", to the one that holds it) that is a link (a junction or symbolic
// link), each judged on a handle opened without following links (os::System::OpenItself)
// and by name, as Wine needs; empty when none is. A folder that cannot be opened cannot be
// told and is passed over. For what the launcher writes or deletes off the medium: a
// junction that another user put in place of a folder would lead the write or the delete to
// a file of elsewhere.
std::string LinkedFolderOnTheWay(const std::string& path);

// The same, with each folder judged held (others may read it and add to it, nobody may
// rename or delete it) while the object lives, so that none is swapped for a junction
// between the check and the write below it.
class FoldersOnTheWay {
 public:
  explicit FoldersOnTheWay(const std::string& path);
  ~FoldersOnTheWay();
  FoldersOnTheWay(const FoldersOnTheWay&) = delete;
  FoldersOnTheWay& operator=(const FoldersOnTheWay&) = delete;
  // The first folder that is a link; empty when none is.
  const std::string& link() const { return link_; }

 private:
  std::vector<os::Handle> held_;
  std::string link_;
};

// Opens a log to append to as os::System::OpenFileToAppend does, also refusing (with
// kErrorCantAccessFile) a file that fails the rule: one that another user made first in a
// shared TEMP would let that user read what the launcher writes, and change it; and one
// with a link among the folders on its way (LinkedFolderOnTheWay).
std::uintptr_t OpenOwnFileToAppend(const std::string& path, std::uint32_t share);

// Why a file fails the rule, for a log line: "it belongs to S-1-5-21-...".
std::string OwnerRefusalText(const OwnerCheck& check);

}  // namespace fw
