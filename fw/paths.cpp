#include "fw/paths.h"

#include "fw/buffers.h"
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

std::size_t StripTrailingBackslashes(std::string& path) {
  os::System& sys = os::sys();
  auto lead = [&sys](char c) { return sys.IsDbcsLeadByte(static_cast<std::uint8_t>(c)); };
  while (!path.empty() && path.back() == '\\') {
    std::size_t n = path.size();
    if (n == 1) {
      path.pop_back();
      continue;
    }
    if (!lead(path[n - 2])) {
      path.pop_back();
      continue;
    }
    if (n == 2) break;
    // Count the unbroken run of lead-byte values before the byte ahead of the backslash:
    // an odd count makes that byte a trail byte, so the backslash stands alone.
    std::size_t run = 0;
    for (std::size_t i = n - 2; i-- > 0 && lead(path[i]);) ++run;
    if (run % 2 == 1)
      path.pop_back();
    else
      break;
  }
  return path.size();
}

std::size_t AddTrailingBackslash(std::string& path) {
  if (StripTrailingBackslashes(path) != 0) path += '\\';
  return path.size();
}

bool SamePathNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  os::System& sys = os::sys();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(a[i])) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (!EqualsNoCase(std::string(1, a[i]), std::string(1, b[i]))) return false;
  }
  return true;
}

std::string LauncherFolder() {
  // One byte more than a path buffer: a module path of 260 bytes still names its folder.
  PathParts parts = SplitPath(CutToBuffer(os::sys().ModuleFileName(), kPathBuffer + 1));
  return parts.drive + parts.dir;
}

}  // namespace fw
