#include "install/process_runner.h"

#include "core/setup_log.h"
#include "core/trusted_files.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/process.h"
#include "fw/text.h"
#include "os/constants.h"
#include "ui/wait_box.h"

namespace install {

using fw::kPathBuffer;

// The program is the text up to the first "/", the arguments the rest from that "/" on.
// A text that is not rooted is taken in the launcher's folder.
bool ResolveCommand(const std::string& command, ResolvedCommand* out) {
  std::string text = fw::InFolder(fw::LauncherFolder(), command);
  std::size_t slash = text.find('/');
  std::string program = text.substr(0, slash);
  std::string arguments = slash == std::string::npos ? std::string() : text.substr(slash);
  std::string full;
  if (!os::sys().FullPathName(program, kPathBuffer, &full)) return false;
  fw::PathParts parts = fw::SplitPath(full);
  out->program = full;
  out->programFolder = parts.drive + parts.dir;
  out->commandLine = QuotedProgram(full) + (arguments.empty() ? "" : " " + arguments);
  return true;
}

namespace {

// The wait box with the message, in the application's dialog font; none for no message.
os::Handle OpenWaitBox(const std::string& message) {
  return message.empty() ? 0 : ui::ShowWaitBox(message);
}

void CloseWaitBox(os::Handle box) {
  if (box != 0) os::sys().DestroyWindow(box);
}

int Run(const std::string& command, const std::optional<std::string>& directory,
        bool useProgramFolder, bool inherit, std::uint32_t moreFlags, const std::string& message,
        const char* caller) {
  ResolvedCommand resolved;
  bool started = false;
  os::Handle box = 0;
  bool absent = false;
  fw::HeldFile program;
  // The program is judged on the handle that holds it while it runs; one another user
  // added or replaced is not started, and neither is an absent one (another user could put
  // one there first): either fails as a program that could not start.
  if (ResolveCommand(command, &resolved) &&
      (program = app::HoldToHandOver("the program", resolved.program, &absent)).Passes()) {
    DetachedStart start;
    // Started by its full path: a blank in the medium's path must not make Windows try
    // "C:\Users\Public\Downloads\Sample.exe" for "...\Downloads\Sample Medium\x.exe".
    start.program = resolved.program;
    start.commandLine = resolved.commandLine;
    start.folder =
        useProgramFolder ? std::optional<std::string>(resolved.programFolder) : directory;
    start.inheritHandles = inherit;
    start.moreFlags = moreFlags;
    started = StartDetached(start, fw::Wait::ServingMessages(), nullptr,
                            [&] { box = OpenWaitBox(message); });
  }
  if (!started) {
    app::WriteSetupLog(std::string(caller) + " - Failed to launch %s", command);
    return 0;
  }
  CloseWaitBox(box);
  return 1;
}

}  // namespace

bool StartDetached(const DetachedStart& program, fw::Wait wait, std::uint32_t* exitCode,
                   const std::function<void()>& started) {
  os::ProcessStart start;
  start.applicationName = program.program;
  start.commandLine = program.commandLine;
  start.workDir = program.folder;
  start.inheritHandles = program.inheritHandles;
  start.creationFlags = program.moreFlags | os::kDetachedProcess;
  return fw::RunAndWait(start, wait, exitCode, started);
}

int RunCommandAndWait(std::string command, std::string message) {
  return Run(command, std::nullopt, true, true, 0, message, "RunCommandAndWait");
}

int RunCommandInDirAndWait(std::string command, const std::string* directory, std::string message) {
  std::optional<std::string> dir;
  if (directory != nullptr) dir = *directory;
  return Run(command, dir, false, false, os::kNormalPriorityClass, message,
             "RunCommandInDirAndWait");
}

std::string SystemProgramPath(const std::string& fileName) {
  std::string folder = fw::CutToBuffer(os::sys().SystemDirectory(), kPathBuffer);
  fw::AddTrailingBackslash(folder);
  return folder + fileName;
}

std::string QuotedProgram(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

}  // namespace install
