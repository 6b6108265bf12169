#include "fw/paths.h"

#include "fw/text.h"
#include "os/system.h"

namespace fw {

namespace {
bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

bool IsRootedPath(const std::string& path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  return StartsWith(path, "\\\\");
}

std::string InFolder(const std::string& folder, const std::string& name) {
  if (IsRootedPath(name)) return name;
  return folder + (StartsWith(name, "\\") ? name.substr(1) : name);
}

bool FileExists(const std::string& path) {
  return os::sys().FileAttributes(path) != os::kInvalidFileAttributes;
}

bool IsDirectory(const std::string& path) {
  std::uint32_t attributes = os::sys().FileAttributes(path);
  return attributes != os::kInvalidFileAttributes && (attributes & os::kFileAttributeDirectory);
}

std::string LauncherFolder() {
  PathParts parts = SplitPath(CutToBuffer(os::sys().ModuleFileName(), 261));
  return parts.drive + parts.dir;
}

}  // namespace fw
