// The setup log (_SETUP.LOG in the TEMP folder), the "Parameter: " lines of the Windows
// Installer log.
#pragma once

#include <initializer_list>
#include <string>

namespace app {

// Appends one line to _SETUP.LOG: the format with its "%s" filled by the argument.
void WriteSetupLog(const std::string& format, const std::string& argument);
std::string SetupLogPath();
// The fresh private name the setup log took because another user made _SETUP.LOG first;
// empty when the log is _SETUP.LOG itself.
const std::string& SetupLogElsewhere();

// Adds "Parameter: <text>" and a line feed to the Windows Installer log (msiLogPath);
// does nothing when no log is in use or it cannot be opened.
void WriteMsiLogLine(std::string text);
// The same to the log `log`. A file that is a link, has other names or was made by another
// user (fw/owner_rule.h) is refused: in a TEMP that others can write it may lead to a file
// the launcher must not change, or one that user reads.
enum class MsiLogAppend { kWritten, kNotOpened, kRefused };
MsiLogAppend AppendMsiLogLine(const std::string& log, const std::string& text);
// The same, but the log is made empty first: the launcher's first line of a run starts the
// file, so that it holds this run's lines and then the installer's, and never an earlier
// run's.
MsiLogAppend StartMsiLog(const std::string& log, const std::string& text);

// The log the installer writes, as the texts that send someone to it name it: the file of
// the user's own /l switch, otherwise LogFile's (empty when there is none).
const std::string& InstallerLogPath();

// A setupexe.log left in the TEMP folder by earlier setups is removed.
void DeleteStaleSetupExeLog();

}  // namespace app
