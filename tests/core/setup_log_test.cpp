/*
 * Tests the setup log and the installer's log: where _SETUP.LOG lies for different TEMP spellings,
 * that lines are appended in call order, how trailing backslashes are stripped or added under a
 * double-byte code page, and how installer log lines are appended, cut when too long, or not
 * written without a path. Each test uses the simulated machine of LauncherTest and reads the files
 * back from it.
 */
#include "core/setup_log.h"

#include <gtest/gtest.h>

#include "fw/paths.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

TEST_F(LauncherTest, SetupLogLiesInTempWhateverItsTrailingBackslashes) {
  // With two, one or no trailing backslashes the log path has exactly one separator before
  // _SETUP.LOG.
  for (const char* temp : {"C:\\TEMP\\", "C:\\TEMP\\\\", "C:\\TEMP"}) {
    sim->SetTempPath(temp);
    EXPECT_EQ(app::SetupLogPath(), "C:\\TEMP\\_SETUP.LOG") << temp;
  }
}

TEST_F(LauncherTest, SetupLogLinesAreAppended) {
  app::WriteSetupLog("WaitCheckInstallStatus - %s", "begin");
  // An empty argument leaves the format's text as it is; this line is kept in the log, even though
  // the outcome test filters it out.
  app::WriteSetupLog("Success call AddPermissionToNTBRootReg() function.%s", "");
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  std::size_t first = log.find("WaitCheckInstallStatus - begin\r\n");
  std::size_t second = log.find("Success call AddPermissionToNTBRootReg() function.\r\n");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
}

struct StripCase {
  std::string path;
  std::string expected;
};

TEST_F(LauncherTest, StripTrailingBackslashesKeepsADoubleByteTrailByte) {
  // Code page 932 is where a backslash byte can be the trail byte of a double-byte character.
  sim->SetCodePage(932);
  const StripCase cases[] = {
      {"", ""},
      {"\\", ""},
      {"C:\\a\\\\", "C:\\a"},
      {"\x82\\", "\x82\\"},                  // two bytes: one character, kept
      {"ab\x95\\", "ab\x95\\"},              // trail byte 0x5C of a double-byte character
      {"ab\x95\\\\", "ab\x95\\"},            // a backslash after that character goes
      {"a\x82\x9F\\", "a\x82\x9F"},          // after a complete character: removed
      {"\x82\x82\x82\\", "\x82\x82\x82\\"},  // lead, trail (lead-valued), lead + 5C: kept
  };
  for (const StripCase& t : cases) {
    std::string path = t.path;
    // The returned value is the length left after stripping, so it must equal the expected
    // string's size.
    EXPECT_EQ(fw::StripTrailingBackslashes(path), t.expected.size());
    EXPECT_EQ(path, t.expected);
  }
}

TEST_F(LauncherTest, AddTrailingBackslashLeavesOneAndEmptyStaysEmpty) {
  std::string path = "C:\\TEMP\\\\";
  // The two backslashes become one and the returned length is 8; an empty path gets none and stays
  // at length 0.
  EXPECT_EQ(fw::AddTrailingBackslash(path), 8u);
  EXPECT_EQ(path, "C:\\TEMP\\");
  std::string empty;
  EXPECT_EQ(fw::AddTrailingBackslash(empty), 0u);
}

TEST_F(LauncherTest, InstallerLogLinesFollowWhatTheFileHeld) {
  app::Ctx().msiLogPath = "C:\\logs\\agent.log";
  sim->WriteFileText("C:\\logs\\agent.log", "earlier\n");
  app::WriteMsiLogLine("one");
  app::WriteMsiLogLine("two");
  app::WriteMsiLogLine("three");
  // Each line follows the file's earlier content, prefixed with "Parameter: " and ended by "\n".
  EXPECT_EQ(sim->ReadFileText("C:\\logs\\agent.log").value_or(""),
            "earlier\nParameter: one\nParameter: two\nParameter: three\n");
}

TEST_F(LauncherTest, OverlongInstallerLogLineIsCutButEnds) {
  app::Ctx().msiLogPath = "C:\\agent.log";
  app::WriteMsiLogLine(std::string(2000, 'z'));
  std::string log = sim->ReadFileText("C:\\agent.log").value_or("");
  // 2000 characters go in, but the file holds only 519 bytes, and its last byte is still the
  // newline.
  EXPECT_EQ(log.size(), 519u);
  EXPECT_EQ(log.back(), '\n');
}

TEST_F(LauncherTest, NoInstallerLogPathWritesNothing) {
  app::WriteMsiLogLine("one");
  // msiLogPath is not set, and _SETUP.LOG is checked to show the line did not land there.
  EXPECT_FALSE(sim->Exists("C:\\TEMP\\_SETUP.LOG"));
}

TEST_F(LauncherTest, StaleSetupExeLogIsRemoved) {
  sim->WriteFileText("C:\\TEMP\\setupexe.log", "old");
  app::DeleteStaleSetupExeLog();
  EXPECT_FALSE(sim->Exists("C:\\TEMP\\setupexe.log"));
  app::DeleteStaleSetupExeLog();  // nothing there: nothing happens
}

}  // namespace
