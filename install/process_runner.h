// Starting the launcher's programs: a medium's command text run while the calling
// thread's windows keep being served, and the one way every program is started.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "fw/process.h"
#include "os/system.h"

namespace install {

// A program as the launcher starts it: by the full path of its file (never a search), with
// its command line, from `folder` (none: the launcher's current folder), without a console
// of its own (DETACHED_PROCESS, with `moreFlags` beside it).
struct DetachedStart {
  std::string program;
  std::string commandLine;
  std::optional<std::string> folder;
  bool inheritHandles = true;
  std::uint32_t moreFlags = 0;  // a priority class
};
// Starts the program detached, calls `started` once it runs (a status, a wait box), waits
// for it as told, reads its exit code into *exitCode (when given) and closes its handles.
// False, with the system's error as the last error, when it cannot be started.
bool StartDetached(const DetachedStart& program, fw::Wait wait, std::uint32_t* exitCode = nullptr,
                   const std::function<void()>& started = nullptr);

// Command text rule: the program is the text up to the first "/", the rest (from that
// "/") its arguments; a text without ":" and not beginning with "\" is relative to the
// launcher's folder. A wait box shows `message` while the program runs (none when empty).
int RunCommandAndWait(std::string command, std::string message);
// The same without handle inheritance, at normal priority, in `directory` (none: the
// launcher's current directory).
int RunCommandInDirAndWait(std::string command, const std::string* directory, std::string message);
// The full path of a program of the system folder. The launcher starts the system's
// programs by this path, never by a search that would look in its own folder (the medium,
// which others may write to), the current folder or PATH first.
std::string SystemProgramPath(const std::string& fileName);
// A program's path as the first word of a command line: quoted when it holds a blank.
std::string QuotedProgram(const std::string& path);
// What a medium's command text starts: the program by its full path, the command line
// (the program quoted when it holds a blank, then the arguments) and the program's folder.
// False when the text names no valid path.
struct ResolvedCommand {
  std::string program;
  std::string commandLine;
  std::string programFolder;
};
bool ResolveCommand(const std::string& command, ResolvedCommand* out);

}  // namespace install
