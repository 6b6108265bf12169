// An elevated launcher whose medium lies in a folder others can write: what a file planted
// beside the medium or in the current folder can and cannot make it do.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "app/setup_app.h"
#include "core/setup_context.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class ElevatedTest : public LauncherTest {
 protected:
  // A program that must never run: it records that it did.
  void Plant(const std::string& path) {
    sim->RegisterProgram(path, [this, path](os::SimMachine&, const os::SimLaunch&) {
      plantedRan_.push_back(path);
      return 0u;
    });
  }
  std::vector<std::string> plantedRan_;
};

// The installer, the component package and the service registration: the system's msiexec.exe,
// whatever lies beside the launcher or in the current folder.
TEST_F(ElevatedTest, SystemProgramsAreStartedByTheirFullPath) {
  sim->MakeDirectory("C:\\cur");
  sim->SetCurrentDirectory("C:\\cur");
  Plant(kMedium + "msiexec.exe");
  Plant("C:\\cur\\msiexec.exe");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{3, 1, 4000, 0});
  SetupInf("[Setup]\nMSIPKG=agent.msi\n[Components]\nMSMSetup=comp.msi\n");
  sim->WriteFileText(kMedium + "comp.msi", "package");

  EXPECT_EQ(RunLauncher("/q"), 0);
  EXPECT_TRUE(plantedRan_.empty());
  // The component package, the product and the service registration that follows it.
  ASSERT_EQ(sim->Launches().size(), 3u);
  for (const os::SimLaunch& launch : sim->Launches())
    EXPECT_EQ(launch.programPath, kSystemMsiexec) << launch.commandLine;
}

// A medium in "...\Downloads\Sample Medium\": its commands start the medium's programs, never
// "...\Downloads\Sample.exe", and the program is quoted on their command lines.
TEST_F(ElevatedTest, BlankInTheMediumsPathStartsTheMediumsProgram) {
  const std::string downloads = "C:\\Users\\Public\\Downloads\\";
  const std::string medium = downloads + "Sample Medium\\";
  sim->SetModuleFileName(medium + "setup.exe");
  Plant(downloads + "Sample.exe");
  sim->RegisterProgramExitCode(medium + "tools\\step.exe", 0);
  sim->RegisterProgramExitCode(medium + "msisetup.exe", 0);
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{2, 0, 0, 0});
  sim->WriteFileText(medium + "setup.inf",
                     "[Setup]\nMSIPKG=agent.msi\n[PreInstall]\nCommand1=tools\\step.exe /pre\n"
                     "[Components]\nMSISetup=msisetup.exe\n");

  app::CSetupApp theApp;
  theApp.Run("/q");
  EXPECT_TRUE(plantedRan_.empty());
  std::vector<std::string> started;
  for (const os::SimLaunch& launch : sim->Launches())
    started.push_back(launch.programPath + " | " + launch.commandLine);
  const std::vector<std::string> expected = {
      medium + "msisetup.exe | \"" + medium + "msisetup.exe\" /Q",
      medium + "tools\\step.exe | \"" + medium + "tools\\step.exe\" /pre",
  };
  ASSERT_GE(started.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(started.begin(), started.begin() + 2), expected);
}

}  // namespace

// The unattended language comes from setup.icf, which anyone may have edited: only a
// language number reaches the installer's command line.
TEST_F(ElevatedTest, LanguageIdIsALanguageNumberOrIgnored) {
  struct Case {
    const char* value;
    const char* language;
    bool logged;
  } cases[] = {
      {"1031", "1031", false},     {"1033 /qb REBOOT=Force", "1033", true},
      {"..\\..\\x", "1033", true}, {"0", "1033", true},
      {"70000", "1033", true},     {"%s%n", "1033", true},
  };
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  sim->WriteFileText(kMedium + "1031.mst", "transform");
  for (const Case& t : cases) {
    app::ResetContext();
    sim->DeleteFile("C:\\TEMP\\_SETUP.LOG");
    sim->WriteFileText(kMedium + "setup.icf",
                       std::string("[Install]\nLanguageID=") + t.value + "\n");
    EXPECT_EQ(RunLauncher("/q"), 0);
    SCOPED_TRACE(t.value);
    EXPECT_EQ(app::Ctx().language, t.language);
    const std::string& line = sim->Launches().back().commandLine;
    EXPECT_EQ(line.find(" /qb"), std::string::npos) << line;
    EXPECT_NE(line.find(std::string("COPYPATH=\"D:\\") + t.language + "\""), std::string::npos)
        << line;
    std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    EXPECT_EQ(log.find("is no language number") != std::string::npos, t.logged) << log;
  }
}

// A catalogue that claims two thousand million languages still shows its dialog at once.
TEST_F(ElevatedTest, HugeLanguageNumberReadsABoundedList) {
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1031");
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  SetupRes(
      "[LANGUAGE]\nLANGUAGENUMBER=2000000000\n[1033]\nLANGUAGE0=English 1033\n"
      "LANGUAGE1=Deutsch 1031\n");
  EXPECT_EQ(RunLauncher(""), 0);
  ASSERT_EQ(sim->Dialogs().size(), 1u);
  EXPECT_EQ(sim->Dialogs()[0].language.items, (std::vector<std::string>{"English", "Deutsch"}));
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("LANGUAGENUMBER 2000000000: only the first entries are read"),
            std::string::npos)
      << log;
}

// An interactive run works on a copy of setup.icf in a private folder in TEMP, which holds
// the medium's passwords: every ending removes it with its folder, also one that waits for
// a restart to run the setup again (nothing has written to it yet; the run after the
// restart makes its own). What each run started and showed tells that it ended as the row
// says.
TEST_F(ElevatedTest, TempConfigurationCopyGoesOnEveryEnding) {
  const std::string package = "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n";
  struct Case {
    const char* ending;
    std::string inf;
    std::string icf;
    std::optional<std::uint32_t> msiexec;  // none: the installer cannot start
    std::size_t launches, boxes, dialogs;
    bool endedAtOnce;
  } cases[] = {
      {"installed", package, "[Install]\n", 0u, 2, 0, 0, false},
      // The interactive user is told in a box why nothing was installed.
      {"installer cannot start", package, "[Install]\n", std::nullopt, 0, 1, 0, false},
      {"no package", "[Setup]\nMultiLanguage=0\n", "[Install]\n", 0u, 0, 1, 0, false},
      {"platform refused", package + "SystemVersion=VISTA\n", "[Install]\n", 0u, 0, 1, 0, false},
      {"block rule refused",
       package +
           "[Upgrade]\nBlockReg0=SOFTWARE\\Quorvane\\Older\nBlockSubtype0=5\nBlockMsgID0=OLD\n",
       "[Install]\n", 0u, 0, 1, 0, false},
      {"language dialog cancelled", "[Setup]\nMSIPKG=agent.msi\n", "[Install]\n", 0u, 0, 0, 1,
       false},
      {"shared components failed", package, "[SCC]\nLocaleKSM=YES\neKSMPass=secret\n", 0u, 0, 0, 0,
       true},
      {"component package asks for a restart", package + "[Components]\nMSMSetup=comp.msi\n",
       "[Install]\n", 3010u, 1, 0, 0, false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.ending);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(kMedium + "setup.exe");
    machine->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{3, 1, 4000, 0});
    machine->WriteFileText(kMedium + "setup.inf", t.inf);
    GiveMediumItsFiles(*machine, kMedium, t.inf);
    machine->WriteFileText(kMedium + "setup.icf", t.icf);
    machine->WriteFileText(kMedium + "comp.msi", "package");
    machine->SetRegValue("SOFTWARE\\Quorvane\\Older", "1", os::kRegBinary,
                         std::string(8, 'Z') + std::string("\x00\x0B\x2C\x01\x05", 5));
    machine->MakeDirectory(kMedium + "1033");
    machine->MakeDirectory(kMedium + "1031");
    machine->WriteFileText(kMedium + "setupres.ini",
                           "[LANGUAGE]\nLANGUAGENUMBER=2\n[1033]\nLANGUAGE0=English 1033\n"
                           "LANGUAGE1=Deutsch 1031\nOLD=An older version is installed.\n");
    machine->QueueDialogAnswer(os::kIdCancel, 0);
    machine->QueueMessageBoxAnswer(os::kIdNo);  // no restart now
    if (t.msiexec) machine->RegisterProgramExitCode(kSystemMsiexec, *t.msiexec);
    app::CSetupApp theApp;
    bool endedAtOnce = false;
    try {
      theApp.Run("");
    } catch (const os::SimProcessExit&) {
      // Ended at once, as the process does: what the loop would have closed is closed here.
      endedAtOnce = true;
      if (theApp.m_pMainWnd != nullptr) theApp.m_pMainWnd->DestroyFrame();
    }
    EXPECT_EQ(machine->Launches().size(), t.launches);
    EXPECT_EQ(machine->MessageBoxes().size(), t.boxes);
    EXPECT_EQ(machine->Dialogs().size(), t.dialogs);
    EXPECT_EQ(endedAtOnce, t.endedAtOnce);
    EXPECT_TRUE(machine->Exists(kMedium + "setup.icf"));
    std::vector<std::string> left;
    EXPECT_TRUE(machine->ListFolder("C:\\TEMP\\*", &left));
    left.erase(std::remove(left.begin(), left.end(), "_SETUP.LOG"), left.end());
    EXPECT_TRUE(left.empty()) << left.front();
  }
}

// Run as SYSTEM, the launcher's TEMP is one that users can write: a setup log or a bare
// LogFile name that someone planted there as a link to another file, or as a file of their
// own that they can read, is refused, so the launcher never writes through it, and the
// installer is not given it either.
TEST_F(ElevatedTest, PlantedLinksInTempAreNotWrittenThrough) {
  const std::string target = "C:\\WINDOWS\\system32\\config\\protected.txt";
  struct Case {
    const char* kind;
    const char* planted;
  } cases[] = {
      {"hard link", "C:\\TEMP\\agent.log"},
      {"reparse point", "C:\\TEMP\\agent.log"},
      {"hard link", "C:\\TEMP\\_SETUP.LOG"},
      {"reparse point", "C:\\TEMP\\_SETUP.LOG"},
      {"another user's file", "C:\\TEMP\\agent.log"},
      {"another user's file", "C:\\TEMP\\_SETUP.LOG"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.kind) + " " + t.planted);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(kMedium + "setup.exe");
    machine->WriteFileText(kMedium + "setup.inf",
                           "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\nLogFile=agent.log\n");
    GiveMediumItsFiles(*machine, kMedium, "MSIPKG=agent.msi");
    machine->RegisterProgramExitCode(kSystemMsiexec, 0);
    machine->WriteFileText(target, "keep");
    const std::string kind = t.kind;
    if (kind == "hard link") {
      machine->MakeHardLink(target, t.planted);
    } else {
      machine->WriteFileText(t.planted, "");
      if (kind == "reparse point") machine->MakeReparsePoint(t.planted);
      if (kind == "another user's file") machine->SetFileOwner(t.planted, os::kSimOtherUserSid);
    }
    EXPECT_EQ(RunLauncher("/q"), 0);
    EXPECT_EQ(machine->ReadFileText(target), "keep");
    if (kind != "hard link") EXPECT_EQ(machine->ReadFileText(t.planted), "");
    ASSERT_FALSE(machine->Launches().empty());
    const std::string& line = machine->Launches()[0].commandLine;
    bool logPlanted = std::string(t.planted) == "C:\\TEMP\\agent.log";
    EXPECT_EQ(line.find("/lv") == std::string::npos, logPlanted) << line;
    if (logPlanted) {
      std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
      EXPECT_NE(log.find("C:\\TEMP\\agent.log is a link, has other names or was made by "
                         "another user; the installer writes no log."),
                std::string::npos)
          << log;
    }
  }
}

// A path cut at its 260-byte buffer would name another folder: the launcher of a medium
// copied deep into a folder tree must not read its parent's setup.inf, and a TEMP path that
// does not fit takes no log or configuration copy. Such a run ends at once.
TEST_F(ElevatedTest, PathsLongerThanTheirBufferEndTheRun) {
  const std::string parent = "C:\\" + std::string(200, 'p') + "\\";
  const std::string deep = parent + std::string(80, 'd') + "\\";
  struct Case {
    const char* what;
    std::string launcher;
    std::string temp;
    const char* logLine;  // null: no setup log can be written
  } cases[] = {
      {"launcher", deep + "setup.exe", "C:\\TEMP\\",
       "InitInstance - the path of setup.exe is longer than 259 characters: "},
      {"TEMP", kMedium + "setup.exe", parent + std::string(60, 't') + "\\", nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(t.launcher);
    machine->MakeDirectory(t.temp);
    machine->SetTempPath(t.temp);
    for (const std::string& folder : {parent, kMedium})
      machine->WriteFileText(folder + "setup.inf", "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n");
    machine->WriteFileText(kMedium + "setup.icf", "[Install]\nAdminPassword=secret\n");
    machine->RegisterProgramExitCode(kSystemMsiexec, 0);
    EXPECT_EQ(RunLauncher(""), 1603);
    EXPECT_TRUE(machine->Launches().empty());
    ASSERT_EQ(machine->MessageBoxes().size(), 1u);
    EXPECT_NE(machine->MessageBoxes()[0].text.find("longer than 259 characters"),
              std::string::npos);
    std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    if (t.logLine != nullptr) EXPECT_NE(log.find(t.logLine + t.launcher), std::string::npos) << log;
    EXPECT_FALSE(machine->Exists(t.temp.substr(0, 259) + "setup.icf"));
    EXPECT_FALSE(machine->Exists(parent + "_SETUP.LOG"));
  }
}
