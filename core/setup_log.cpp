#include "core/setup_log.h"

#include "cls/log.h"
#include "core/setup_context.h"
#include "core/status_report.h"
#include "fw/buffers.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "fw/private_files.h"
#include "fw/text.h"
#include "os/constants.h"
#include "os/system.h"

namespace app {

namespace {
using fw::kPathBuffer;
constexpr std::size_t kLineBuffer = fw::kTextBuffer;
}  // namespace

const std::string& SetupLogElsewhere() { return Ctx().setupLogElsewhere; }

std::string SetupLogPath() {
  if (!Ctx().setupLogElsewhere.empty()) return Ctx().setupLogElsewhere;
  std::string temp = os::sys().TempPath();
  fw::AddTrailingBackslash(temp);
  // A path cut at its buffer would name a file in another folder: then there is no log.
  std::string path = temp + "_SETUP.LOG";
  return path.size() < kPathBuffer ? path : std::string();
}

void WriteSetupLog(const std::string& format, const std::string& argument) {
  os::System& sys = os::sys();
  const std::string log = SetupLogPath();
  if (cls::CLog::Write(log, format, {argument}) != 0) return;
  if (sys.LastError() != os::kErrorCantAccessFile) return;
  // _SETUP.LOG is a link, has other names, lies below a folder that is a link, or another
  // user made it first in a shared TEMP: the log goes to a private file of a fresh name
  // instead, and says where.
  if (Ctx().setupLogElsewhere.empty() && !log.empty()) {
    const std::string fresh = fw::MakePrivateTempFile("_SETUP.", ".LOG");
    if (!fresh.empty()) {
      Ctx().setupLogElsewhere = fresh;
      cls::CLog::Write(fresh, "WriteSetupLog - %s",
                       {log +
                        " is a link, has other names, lies below a folder that is a link or "
                        "was made by another user; the setup log is " +
                        fresh + "."});
      cls::CLog::Write(fresh, format, {argument});
      WriteMsiLogLine("Setup.exe: the setup log is " + fresh + ".");
      ReportSetupLogElsewhere();
      return;
    }
  }
  // Told once where it can be read: a log refused as a link or a file of other names.
  static bool told = false;
  if (told) return;
  told = true;
  WriteMsiLogLine("Setup.exe: " + SetupLogPath() +
                  " is a link, has other names, lies below a folder that is a link or was made by "
                  "another user; the setup log is not written.");
}

namespace {

MsiLogAppend AddMsiLogLine(const std::string& log, const std::string& text, bool fresh) {
  os::System& sys = os::sys();
  os::Handle file = fw::OpenOwnFileToAppend(log, os::kFileShareWrite);
  if (file == 0)
    return sys.LastError() == os::kErrorCantAccessFile ? MsiLogAppend::kRefused
                                                       : MsiLogAppend::kNotOpened;
  // Emptied through the handle that was checked, not by opening the name once more.
  if (fresh && !sys.TruncateFile(file)) {
    sys.CloseHandle(file);
    return MsiLogAppend::kNotOpened;
  }
  // The line must fit the line buffer with its terminating zero; an over-long text is cut
  // so that the line still ends with its line feed.
  const std::string prefix = "Parameter: ";
  std::size_t room = kLineBuffer - 1 - prefix.size() - 1;
  sys.WriteFile(file, prefix + fw::CutToBuffer(text, room + 1) + "\n");
  sys.CloseHandle(file);
  return MsiLogAppend::kWritten;
}

}  // namespace

MsiLogAppend AppendMsiLogLine(const std::string& log, const std::string& text) {
  return AddMsiLogLine(log, text, false);
}

MsiLogAppend StartMsiLog(const std::string& log, const std::string& text) {
  return AddMsiLogLine(log, text, true);
}

void WriteMsiLogLine(std::string text) {
  const std::string& log = Plan().msiLogPath;
  if (!log.empty()) AppendMsiLogLine(log, text);
}

const std::string& InstallerLogPath() {
  const RunPlan& c = Plan();
  return c.userLogPath.empty() ? c.msiLogPath : c.userLogPath;
}

void DeleteStaleSetupExeLog() {
  os::System& sys = os::sys();
  std::string stale = fw::CutToBuffer(sys.TempPath(), kPathBuffer) + "setupexe.log";
  // Never through a junction put in place of a folder of TEMP's path: the folders are
  // judged and held until the file is gone, so none can be swapped for a link meanwhile.
  if (sys.FileAttributes(stale) == os::kInvalidFileAttributes) return;
  const fw::FoldersOnTheWay folders(stale);
  if (folders.link().empty()) sys.DeleteFile(stale);
}

}  // namespace app
