// The launcher's arguments come from the process's full command line: the program name is
// skipped as Windows skips it, whatever bytes above 0x7F or double-byte characters the
// folder's name holds, so only the user's options reach the installer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/setup_app.h"
#include "fw/application.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// Folder names in their ANSI code page: "Müller" in 1252, and in 932 "表示ソ", whose first
// and last characters end with the byte of a backslash.
const std::string kMueller = "M\xFCller";
const std::string kHyoujiSo = "\x95\x5C\x8E\xA6\x83\x5C";

struct ArgumentsCase {
  std::uint32_t codePage;
  std::string commandLine;
  std::string arguments;
};

TEST(ProgramArguments, SkipsTheProgramNameAsWindowsDoes) {
  os::ScopedSimMachine sim;
  const ArgumentsCase cases[] = {
      {1252, "\"C:\\" + kMueller + "\\setup.exe\" /q", "/q"},
      {1252, "C:\\" + kMueller + "\\setup.exe /q LOCALIZED=1", "/q LOCALIZED=1"},
      {1252, "C:\\\xE9t\xE9\\setup.exe\t \t/q", "/q"},
      {1252, "C:\\\xFF\xA0\\setup.exe", ""},
      {932, "\"C:\\" + kHyoujiSo + "\\setup.exe\" /q", "/q"},
      {932, "C:\\" + kHyoujiSo + "\\setup.exe /q", "/q"},
      {932, "C:\\" + kHyoujiSo + " /l\"C:\\" + kHyoujiSo + "\\a.log\"",
       "/l\"C:\\" + kHyoujiSo + "\\a.log\""},
      // A quote ends a quoted name even where no blank follows it.
      {1252, "\"C:\\a b\\setup.exe\"/q", "/q"},
      {1252, "\"C:\\no closing quote /q", ""},
      {1252, "setup.exe", ""},
      {1252, "", ""},
      // A lead byte at the very end has no trail byte to take along.
      {932, "setup\x95", ""},
      // Quotes inside an unquoted name do not group: the name ends at the first blank.
      {1252, "C:\\x\"y z\"\\setup.exe /q", "z\"\\setup.exe /q"},
  };
  for (const ArgumentsCase& t : cases) {
    sim->SetCodePage(t.codePage);
    EXPECT_EQ(fw::ProgramArguments(t.commandLine), t.arguments) << t.commandLine;
  }
}

// The whole launcher, started from such a folder: the installer's command line holds the
// user's options right after SETUPDIR and nothing of the launcher's own path.
struct FolderCase {
  std::uint32_t codePage;
  std::string folder;  // ends with a backslash
  bool quotedName;
  std::string options;
};

class LauncherFolderTest : public LauncherTest {};

TEST_F(LauncherFolderTest, OnlyTheUsersOptionsReachTheInstaller) {
  const FolderCase cases[] = {
      {1252, "C:\\Users\\" + kMueller + "\\agent\\", true, "/q"},
      {1252, "C:\\Users\\" + kMueller + "\\agent\\", false, "/q"},
      {1252,
       "\\\\srv\\Fran\xE7"
       "ais\\",
       true, "/q LOCALIZED=1"},
      {932, "C:\\" + kHyoujiSo + "\\", true, "/q"},
      {932, "C:\\" + kHyoujiSo + "\\", false, "/q"},
  };
  for (const FolderCase& t : cases) {
    app::ResetContext();
    sim->SetCodePage(t.codePage);
    sim->SetModuleFileName(t.folder + "setup.exe");
    sim->WriteFileText(t.folder + "setup.inf", "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n");
    sim->WriteFileText(t.folder + "agent.msi", "package");
    sim->RegisterProgramExitCode(kSystemMsiexec, 0);
    const std::string program = t.folder + "setup.exe";
    sim->SetCommandLine((t.quotedName ? "\"" + program + "\"" : program) + " " + t.options);
    const std::size_t launchesBefore = sim->Launches().size();

    app::CSetupApp theApp;
    EXPECT_EQ(theApp.Run(), 0);

    SCOPED_TRACE(program);
    EXPECT_EQ(app::Ctx().commandLine, t.options);
    ASSERT_EQ(sim->Launches().size(), launchesBefore + 1);
    const std::string& installer = sim->Launches().back().commandLine;
    const std::string expected = "msiexec.exe /i \"" + t.folder + "agent.msi\" SETUPDIR=\"" +
                                 t.folder + "\" " + t.options + "  LANGUAGEID=1033";
    EXPECT_EQ(installer.substr(0, expected.size()), expected);
  }
}

}  // namespace
