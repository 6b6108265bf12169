/*
 * Reads registry texts cut to the path-buffer size and keeps or deletes the files that hold
 * passwords.
 */
#include "components/registry_files.h"

#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/registry.h"
#include "fw/text.h"

namespace components {

namespace {
constexpr std::uint32_t kRegistryValueBuffer = 1024;
}  // namespace

int ReadRegistryString(os::RegKey root, const std::string& subkey, const std::string& valueName,
                       std::string* buffer) {
  // Read through a 1024-byte buffer, then cut to kPathBuffer; a failed read returns 0 before the
  // buffer is touched.
  std::optional<std::string> text =
      fw::ReadRegistryText(root, subkey, valueName, kRegistryValueBuffer, os::kKeyQueryValue);
  if (!text) return 0;
  *buffer = fw::CutToBuffer(*text, fw::kPathBuffer);
  return 1;
}

void ScopedSecretFile::Hold() {
  if (path_.empty() || folder_ != kAndItsFolder) return;
  // Shared for reading and writing but not deleting, so nobody can delete the file while this
  // handle stays open.
  held_ = os::sys().OpenFile(path_, os::kGenericRead, os::kFileShareRead | os::kFileShareWrite,
                             os::kOpenExisting);
}

void ScopedSecretFile::Remove() {
  // Closed first: the held handle would keep the file from being deleted.
  if (held_ != 0) os::sys().CloseHandle(held_);
  held_ = 0;
  if (path_.empty()) return;
  os::sys().DeleteFile(path_);
  if (folder_ == kAndItsFolder) {
    fw::PathParts parts = fw::SplitPath(path_);
    os::sys().RemoveDirectory(parts.drive + parts.dir);
  }
  // Clearing the path makes a later Remove, such as the destructor's, a no-op.
  path_.clear();
}

}  // namespace components
