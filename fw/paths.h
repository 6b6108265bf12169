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

// Removes trailing backslashes, keeping one that is the trail byte of a double-byte
// character; answers the new length.
std::size_t StripTrailingBackslashes(std::string& path);
// Exactly one trailing backslash on a non-empty path; answers the new length.
std::size_t AddTrailingBackslash(std::string& path);

// Two paths equal without regard to letter case; the second byte of a double-byte
// character is compared as it is.
bool SamePathNoCase(const std::string& a, const std::string& b);

// The running program's drive and folder, ending with a backslash (read as a 261-byte
// buffer holds it).
std::string LauncherFolder();

}  // namespace fw
