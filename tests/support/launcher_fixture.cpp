/*
 * Builds a simulated installation medium and runs the launcher against it. The constructor and
 * destructor both reset the shared setup context, so no test sees another's state, and the
 * constructor names the program D:\setup.exe. SetupInf writes setup.inf and then, through
 * GiveMediumItsFiles, creates the packages and transforms it names where they are missing.
 * StartOtherInstallation creates the Installer's InProgress key and starts a simulated thread that
 * deletes it after a virtual delay. JoinOtherInstallation must then wait for that thread and close
 * its handle. Statuses decodes the mailslot messages written so far.
 */
#include "tests/support/launcher_fixture.h"

#include <sstream>

#include "app/setup_app.h"

namespace testing_support {

// Each char is followed by a zero byte, so "ab" becomes 'a','\0','b','\0'. This is right only for
// ASCII; a char above 0x7F is not widened.
std::string Utf16(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

const std::string LauncherTest::kMedium = "D:\\";
const std::string LauncherTest::kSystemMsiexec = "C:\\WINDOWS\\system32\\msiexec.exe";

LauncherTest::LauncherTest() {
  app::ResetContext();
  sim->SetModuleFileName(kMedium + "setup.exe");
}

LauncherTest::~LauncherTest() { app::ResetContext(); }

void LauncherTest::SetupInf(const std::string& content) {
  sim->WriteFileText(kMedium + "setup.inf", content);
  GiveMediumItsFiles(*sim, kMedium, content);
}

void LauncherTest::GiveMediumItsFiles(os::SimMachine& machine, const std::string& folder,
                                      const std::string& inf) {
  std::istringstream lines(inf);
  for (std::string line; std::getline(lines, line);) {
    // Drops a trailing carriage return so that CRLF text yields keys that compare equal and paths
    // without a stray '\r'.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    // Section headers are not tracked, so a matching key in any section counts. Keys are compared
    // whole, so "MSIPKG = x" with spaces is skipped.
    if (value.empty() || (key != "MSIPKG" && key != "MINORPKG" && key != "MSMSetup")) continue;
    // A value is full when index 1 is a drive colon ("C:\x.msi") or it starts with two
    // backslashes. Anything else is joined to folder, so "SQL\a.msi" with "D:\" gives
    // "D:\SQL\a.msi". The size check keeps value[1] in range.
    const bool full = value.size() > 2 && (value[1] == ':' || value.compare(0, 2, "\\\\") == 0);
    const std::string path = full ? value : folder + value;
    // Files that already exist keep their content, so a test can write its own content first.
    if (!machine.Exists(path)) machine.WriteFileText(path, "package");
    if (key == "MSMSetup") continue;
    // This is the directory with its trailing backslash. With no backslash, rfind's npos plus one
    // wraps to 0, giving an empty prefix.
    const std::string beside = path.substr(0, path.rfind('\\') + 1);
    for (const char* id : {"1033"})
      if (!machine.Exists(beside + id + ".mst")) machine.WriteFileText(beside + id + ".mst", "mst");
  }
}

void LauncherTest::UseMediumPaths() {
  app::SetupContext& c = app::Ctx();
  c.setupDir = kMedium;
  c.setupInfPath = kMedium + "setup.inf";
  c.setupResPath = kMedium + "setupres.ini";
}

int LauncherTest::RunLauncher(const std::string& commandLine) {
  app::CSetupApp theApp;
  return theApp.Run(commandLine);
}

os::Handle LauncherTest::StartOtherInstallation(std::uint32_t ms) {
  static const std::string kInProgress =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\InProgress";
  sim->MakeRegKey(kInProgress);
  return sim->StartThread(
      [this, ms] {
        sim->Sleep(ms);
        sim->DeleteRegKeyTree(kInProgress);
        return 0u;
      },
      0);
}

void LauncherTest::JoinOtherInstallation(os::Handle other) {
  sim->WaitForSingleObject(other, os::kInfinite);
  sim->CloseHandle(other);
}

std::vector<cls::StatusMessage> LauncherTest::Statuses() {
  std::vector<cls::StatusMessage> out;
  for (const os::SimMailslotMessage& m : sim->MailslotMessages())
    if (auto decoded = cls::DecodeStatus(m.data)) out.push_back(*decoded);
  return out;
}

}  // namespace testing_support
