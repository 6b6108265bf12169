// setupsim's dry run: the launcher's own logic on a medium folder, told as a plan.
#include <gtest/gtest.h>

#include <filesystem>

#include "os/sim/sim_machine.h"
#include "tools/setupsim/machine_setup.h"
#include "tools/setupsim/plan.h"
#include "tools/setupsim/scenario.h"
#include "tools/setupsim/simulated_installer.h"

namespace {

setupsim::Scenario On(const std::string& medium) {
  setupsim::Scenario s;
  s.mediumFolder = (std::filesystem::path(__FILE__).parent_path() / "media" / medium).string();
  return s;
}

setupsim::PlanReport Plan(const setupsim::Scenario& scenario) {
  setupsim::PlanReport report;
  std::string error;
  EXPECT_TRUE(setupsim::RunPlan(scenario, &report, &error)) << error;
  return report;
}

TEST(SetupSimPlanTest, MsiexecLineOfEachRunMode) {
  struct Case {
    const char* args;
    const char* line;
  } cases[] = {
      {"",
       "msiexec.exe /i \"D:\\agent.msi\" SETUPDIR=\"D:\\\"   LANGUAGEID=1033 "
       "COPYPATH=\"D:\\1033\""},
      {"/q",
       "msiexec.exe /i \"D:\\agent.msi\" SETUPDIR=\"D:\\\" /q  LANGUAGEID=1033 "
       "COPYPATH=\"D:\\1033\" ALLUSERS=\"AllUsers\""},
      {"MASTERSETUP=1 PRODNAME=KIT",
       "msiexec.exe /i \"D:\\agent.msi\" SETUPDIR=\"D:\\\" TRANSFORMS=1033.mst MASTERSETUP=1 "
       "PRODNAME=KIT  LANGUAGEID=1033 COPYPATH=\"D:\\1033\" ALLUSERS=\"AllUsers\""},
  };
  for (const Case& c : cases) {
    setupsim::Scenario s = On("good");
    s.commandLine = c.args;
    setupsim::PlanReport r = Plan(s);
    ASSERT_TRUE(r.msiexecCommandLine) << c.args;
    EXPECT_EQ(*r.msiexecCommandLine, c.line) << c.args;
    EXPECT_EQ(r.exitCode, 0u);
  }
}

TEST(SetupSimPlanTest, InstallersExitCodeIsTheLaunchersAndReachesTheStatusHost) {
  setupsim::Scenario s = On("good");
  s.commandLine = "/q /r";
  s.exitCodes["msiexec.exe"] = 1603;
  setupsim::PlanReport r = Plan(s);
  EXPECT_EQ(r.exitCode, 1603u);
  ASSERT_EQ(r.statuses.size(), 2u);
  EXPECT_NE(r.statuses[0].find("code=5 level=1"), std::string::npos) << r.statuses[0];
  EXPECT_NE(r.statuses[1].find("code=26 level=3"), std::string::npos) << r.statuses[1];
}

TEST(SetupSimPlanTest, RefusalShowsTheChecksOutcomeAndStartsNothing) {
  setupsim::Scenario s = On("good");
  s.otherSetupRunning = true;
  setupsim::PlanReport r = Plan(s);
  EXPECT_FALSE(r.msiexecCommandLine);
  ASSERT_FALSE(r.checks.empty());
  EXPECT_EQ(r.checks[0],
            "single-instance guard: REFUSED, another setup of \"Kit Agent\" is running");
  ASSERT_EQ(r.steps.size(), 1u);
  EXPECT_NE(r.steps[0].find("Another Kit Agent setup is running."), std::string::npos)
      << r.steps[0];
}

TEST(SetupSimPlanTest, PlatformRefusalTellsTheUserWhy) {
  setupsim::Scenario s = On("winnt_only");  // SystemVersion=Winnt
  s.processor = "x64";
  setupsim::PlanReport r = Plan(s);
  EXPECT_EQ(r.checks[1], "platform check: REFUSED (SystemVersion \"Winnt\")");
  EXPECT_FALSE(r.msiexecCommandLine);
  ASSERT_EQ(r.steps.size(), 1u);
  EXPECT_NE(r.steps[0].find("(error, OK): \"Setup does not support AMD64\""), std::string::npos)
      << r.steps[0];
}

}  // namespace

// A folder name whose last double-byte character ends with a backslash's byte ("表" is
// 0x95 0x5C in code page 932) still gets its separator; in code page 1252 that byte is one.
TEST(SetupSimPlanTest, RootAndTempKeepTheirSeparatorInEachCodePage) {
  const std::string hyou = "\x95\x5C";
  struct Case {
    const char* codePage;
    std::string given;
    std::string folder;
  } cases[] = {
      {"932", "C:\\media\\" + hyou, "C:\\media\\" + hyou + "\\"},
      {"932", "C:\\media\\" + hyou + "\\", "C:\\media\\" + hyou + "\\"},
      {"1252", "C:\\media\\" + hyou, "C:\\media\\" + hyou},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<setupsim::Scenario> s = setupsim::ParseOptions(
        {"--root", c.given, "--temp", c.given, "--codepage", c.codePage, "medium"}, &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->mediumRoot, c.folder) << c.codePage;
    EXPECT_EQ(s->tempFolder, c.folder) << c.codePage;
  }

  std::string error;
  std::optional<setupsim::Scenario> parsed = setupsim::ParseOptions(
      {"--codepage", "932", "--root", "C:\\" + hyou, "--args", "/q", "x"}, &error);
  ASSERT_TRUE(parsed) << error;
  setupsim::Scenario s = On("good");
  s.mediumRoot = parsed->mediumRoot;
  s.codePage = parsed->codePage;
  s.commandLine = parsed->commandLine;
  setupsim::PlanReport r = Plan(s);
  ASSERT_TRUE(r.msiexecCommandLine);
  const std::string head =
      "msiexec.exe /i \"C:\\" + hyou + "\\agent.msi\" SETUPDIR=\"C:\\" + hyou + "\\\" /q ";
  EXPECT_EQ(r.msiexecCommandLine->substr(0, head.size()), head);
}

namespace {

// The simulated installer ends as Windows' does when its command line names what is not
// there, checking in Windows' order: the log it opens first, the package, the transforms
// (looked for beside the package).
TEST(SetupSimPlanTest, InstallerFailsAsWindowsForWhatIsMissing) {
  struct Case {
    const char* commandLine;
    std::uint32_t exitCode;
  } cases[] = {
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1033.mst /lv \"C:\\TEMP\\a.log\"", 3010},
      {"msiexec.exe /i \"D:\\other.msi\" TRANSFORMS=1033.mst", 1619},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1031.mst", 1624},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1033.mst;1031.mst", 1624},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=:embedded", 3010},
      {"msiexec.exe /i agent.msi TRANSFORMS=1033.mst", 3010},  // in the folder it runs in
      {"msiexec.exe /i \"D:\\pkg\\agent.msi\" TRANSFORMS=1033.mst", 1624},
      {"msiexec.exe /i \"D:\\other.msi\" /lv \"C:\\Logs\\Agent\\a.log\"", 1622},
      {"msiexec.exe /i \"D:\\agent.msi\" /l*v \"C:\\Logs\\a.log\"", 1622},
  };
  os::SimMachine machine;
  machine.MakeDirectory("C:\\TEMP");
  machine.MakeDirectory("D:\\pkg");
  machine.WriteFileText("D:\\agent.msi", "package");
  machine.WriteFileText("D:\\pkg\\agent.msi", "package");
  machine.WriteFileText("D:\\1033.mst", "transform");
  for (const Case& c : cases) {
    os::SimLaunch launch;
    launch.commandLine = c.commandLine;
    launch.workDir = "D:\\";
    EXPECT_EQ(setupsim::SimulatedInstallerExit(machine, launch, 3010), c.exitCode) << c.commandLine;
  }
}

TEST(SetupSimPlanTest, MissingPackageEndsTheDryRunWith1619) {
  setupsim::Scenario s = On("missing_package");
  s.commandLine = "/q";
  EXPECT_EQ(Plan(s).exitCode, 1619u);
}

// The names of Windows people use, with the version each reports.
TEST(SetupSimPlanTest, OsNamesOfEveryWindowsVersion) {
  struct Case {
    const char* name;
    const char* preset;
    const char* description;
  } cases[] = {
      {"xp", "xp", "(NT 5.1)"},
      {"2003", "2003", "(NT 5.2)"},
      {"Vista", "vista", "(NT 6.0)"},
      {"7", "7", "(NT 6.1)"},
      {"win8", "8", "(NT 6.2)"},
      {"8.1", "8.1", "(NT 6.3)"},
      {"win10", "10", "(NT 10.0.19045)"},
      {"11", "11", "(NT 10.0.22631)"},
      {"server2008r2", "2008r2", "Server 2008 R2 SP1 (NT 6.1)"},
      {"2019", "2019", "Server 2019 (NT 10.0.17763)"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<setupsim::Scenario> s = setupsim::ParseOptions({"--os", c.name, "m"}, &error);
    ASSERT_TRUE(s) << c.name << ": " << error;
    EXPECT_EQ(s->os, c.preset);
    EXPECT_NE(setupsim::DescribeSystem(*s).find(c.description), std::string::npos)
        << setupsim::DescribeSystem(*s);
  }
}

// A value the registry cannot hold is a usage error (the caller exits with 2), never a
// crash of the parse or of the machine's set-up.
TEST(SetupSimPlanTest, RegistryValuesAreCheckedAsTheyAreParsed) {
  struct Case {
    const char* option;
    bool accepted;
    std::string data;
  } cases[] = {
      {"SOFTWARE\\X\\v=hex:zz", false, ""},
      {"SOFTWARE\\X\\v=hex:0", false, ""},
      {"SOFTWARE\\X\\v=dword:abc", false, ""},
      {"SOFTWARE\\X\\v=dword:4294967296", false, ""},
      {"SOFTWARE\\X\\v=dword:-1", false, ""},
      {"SOFTWARE\\X\\v=dword:", false, ""},
      {"v=sz:text", false, ""},
      {"SOFTWARE\\X\\v=hex:0B,34", true, "\x0B\x34"},
      {"SOFTWARE\\X\\v=dword:0x01020304", true, "\x04\x03\x02\x01"},
      {"SOFTWARE\\X\\v=sz:a=b", true, "a=b"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<setupsim::Scenario> s = setupsim::ParseOptions({"--reg", c.option, "m"}, &error);
    EXPECT_EQ(s.has_value(), c.accepted) << c.option << ": " << error;
    if (s && c.accepted) {
      EXPECT_EQ(s->registry.at(0).data, c.data) << c.option;
    }
  }
}

// A program given by a path the machine cannot hold a program at, or where the medium
// needs a folder, is a usage error too.
TEST(SetupSimPlanTest, ProgramPathsAreCheckedAsTheMachineIsSetUp) {
  struct Case {
    const char* program;
    bool accepted;
  } cases[] = {
      {"C:\\tools\\a.exe", true},
      {"\\\\server\\share\\a.exe", true},
      {"C:\\", false},
      {"\\\\server\\share", false},
      {"C:\\WINDOWS\\system32", false},
      {"D:\\1033", false},  // the medium's folder 1033, made after the programs
  };
  for (const Case& c : cases) {
    setupsim::Scenario s = On("no_transform");
    s.exitCodes[c.program] = 5;
    setupsim::PlanReport report;
    std::string error;
    EXPECT_EQ(setupsim::RunPlan(s, &report, &error), c.accepted) << c.program;
    EXPECT_EQ(error.empty(), c.accepted) << c.program << ": " << error;
  }
}

}  // namespace
