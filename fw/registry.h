// Registry keys that close themselves, and the reads the launcher makes of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "os/system.h"

namespace fw {

// An open registry key, closed when the object goes.
class RegistryKey {
 public:
  RegistryKey() = default;
  RegistryKey(os::RegKey root, const std::string& path, std::uint32_t access) {
    Open(root, path, access);
  }
  ~RegistryKey() { Close(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens root\path (closing the key held before); answers the system's code, 0 when open.
  std::uint32_t Open(os::RegKey root, const std::string& path, std::uint32_t access);
  void Close();
  explicit operator bool() const { return key_ != 0; }
  os::RegKey get() const { return key_; }

  // The value's bytes, read into a buffer of maxData bytes (a larger value is not read);
  // nullopt when the key is not open or the value cannot be read.
  std::optional<std::string> Query(const std::string& name, std::uint32_t maxData) const;
  // A text value as a zeroed buffer of maxData bytes holds it: up to its first zero.
  std::optional<std::string> QueryText(const std::string& name, std::uint32_t maxData) const;

 private:
  os::RegKey key_ = 0;
};

// A text value of root\path (opened with `access`) as QueryText reads it; nullopt when the
// key or the value cannot be read.
std::optional<std::string> ReadRegistryText(os::RegKey root, const std::string& path,
                                            const std::string& name, std::uint32_t maxData,
                                            std::uint32_t access = os::kKeyRead);

}  // namespace fw
