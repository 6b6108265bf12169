/*
 * RegistryKey holds at most one open key, and Open closes the previous key first, so a failed Open
 * leaves the object closed. Query and QueryText read only through an open key. ReadRegistryText
 * opens a temporary key, reads one text value and closes the key when the statement ends.
 */
#include "fw/registry.h"

#include <algorithm>

namespace fw {

std::uint32_t RegistryKey::Open(os::RegKey root, const std::string& path, std::uint32_t access) {
  Close();
  os::RegKey key = 0;
  std::uint32_t status = os::sys().RegOpenKey(root, path, access, &key);
  // On failure key_ stays 0, so operator bool answers false and Query answers nullopt.
  if (status == os::kErrorSuccess) key_ = key;
  return status;
}

void RegistryKey::Close() {
  if (key_ != 0) os::sys().RegCloseKey(key_);
  key_ = 0;
}

std::optional<std::string> RegistryKey::Query(const std::string& name,
                                              std::uint32_t maxData) const {
  if (key_ == 0) return std::nullopt;
  std::uint32_t type = 0;
  std::string data;
  if (os::sys().RegQueryValue(key_, name, &type, &data, maxData) != os::kErrorSuccess)
    return std::nullopt;
  return data;
}

std::optional<std::string> RegistryKey::QueryText(const std::string& name,
                                                  std::uint32_t maxData) const {
  std::optional<std::string> data = Query(name, maxData);
  // find answers npos when there is no zero, and min then keeps all the bytes; "abc\0\0" gives
  // "abc".
  if (data) data->resize(std::min(data->size(), data->find('\0')));
  return data;
}

std::optional<std::string> ReadRegistryText(os::RegKey root, const std::string& path,
                                            const std::string& name, std::uint32_t maxData,
                                            std::uint32_t access) {
  return RegistryKey(root, path, access).QueryText(name, maxData);
}

}  // namespace fw
