// Small helpers of the shared-component installs: registry texts, the comparison of Ingres
// locations, and the removal of files that hold passwords.
#pragma once

#include <string>

#include "fw/buffers.h"
#include "os/system.h"

namespace components {

// Registry places the shared-component installs read, under HKEY_LOCAL_MACHINE.
constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kSystemEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const char* kIdentityComponentKey = "SOFTWARE\\Quorvane\\Embedded KSM";
constexpr const char* kIngresInstallationKey = "SOFTWARE\\Quorvane\\Ingres\\EI_Installation";

using fw::kPathBuffer;

// Reads a registry text into `buffer` as a 260-byte buffer holds it (a longer value is
// cut); non-zero on success. On failure the buffer is left untouched.
int ReadRegistryString(os::RegKey root, const std::string& subkey, const std::string& valueName,
                       std::string* buffer);

// Deletes a file that holds a password once it is no longer needed: at Remove, or when
// the object goes (also when the process is being ended). With kAndItsFolder the folder
// the launcher made for the file goes too, once empty.
class ScopedSecretFile {
 public:
  enum Folder { kFileOnly, kAndItsFolder };
  explicit ScopedSecretFile(std::string path = std::string(), Folder folder = kFileOnly)
      : path_(std::move(path)), folder_(folder) {
    Hold();
  }
  ~ScopedSecretFile() { Remove(); }
  ScopedSecretFile(const ScopedSecretFile&) = delete;
  ScopedSecretFile& operator=(const ScopedSecretFile&) = delete;

  void Reset(std::string path) {
    Remove();
    path_ = std::move(path);
    Hold();
  }
  const std::string& Path() const { return path_; }
  void Remove();

 private:
  // A file in a private folder of its own is kept open, readable by the program that needs
  // it but not deletable: another launcher of this user that starts meanwhile takes this
  // run's folder for a killed run's leftover and would remove the file while its installer
  // reads it.
  void Hold();

  std::string path_;
  Folder folder_;
  os::Handle held_ = 0;
};

}  // namespace components
