// Where the launcher finds what the medium names: its own folder, never the current one.
// An elevated launcher may start in the system folder, and a pushed one anywhere.
#pragma once

#include <string>

namespace fw {

// A path that names its folder whatever the current drive and folder are: a drive letter
// with ":\", or "\\" (a share). "C:tool.exe", "\tool.exe" and "tool.exe /p:C" are not.
bool IsRootedPath(const std::string& path);

// `name` when it is rooted, otherwise `name` inside `folder` (which ends with a backslash);
// a name that begins with one backslash is taken from the folder too, not from the root
// of the current drive.
std::string InFolder(const std::string& folder, const std::string& name);

// True when `path` names an existing file or folder.
bool FileExists(const std::string& path);
// True when `path` names an existing folder.
bool IsDirectory(const std::string& path);

// The running program's drive and folder, ending with a backslash (read as a 261-byte
// buffer holds it).
std::string LauncherFolder();

}  // namespace fw
