// Runs a program named by a medium's command text and waits until it has ended, while
// the calling thread's windows keep being served.
#pragma once

#include <cstdint>
#include <string>

#include "os/system.h"

namespace install {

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
