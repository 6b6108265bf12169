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

// Opens a log to append to as os::System::OpenFileToAppend does, also refusing (with
// kErrorCantAccessFile) a file that fails the rule: one that another user made first in a
// shared TEMP would let that user read what the launcher writes, and change it.
std::uintptr_t OpenOwnFileToAppend(const std::string& path, std::uint32_t share);

// Why a file fails the rule, for a log line: "it belongs to S-1-5-21-...".
std::string OwnerRefusalText(const OwnerCheck& check);

}  // namespace fw
