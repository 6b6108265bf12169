// setupsim's dry run: the launcher's own logic on a medium folder, told as a plan.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "os/sim/sim_machine.h"
#include "tests/kit/scratch_medium.h"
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

// A block rule's warning closes itself in a quiet run: the plan shows it as any box, unless
// no one answered it and it closed itself.
TEST(SetupSimPlanTest, BlockWarningOfAQuietRunIsAStepUnlessItClosedItself) {
  kit::ScratchMedium medium;
  medium.Write("setup.inf",
               "[Setup]\nProductName=%PRODUCT%\nMSIPKG=agent.msi\nMultiLanguage=0\n"
               "[Upgrade]\nBlockReg0=SOFTWARE\\Quorvane\\Versions\nBlockSubtype0=5\n"
               "BlockVer0=11.0\nBlockMsgID0=BLOCKED\n");
  medium.Write("setupres.ini", "[1033]\nPRODUCT=Kit Agent\nBLOCKED=Version %s is installed.\n");
  struct Case {
    std::vector<int> answers;
    bool shown;
  } cases[] = {{{}, true}, {{os::kIdTimedOut}, false}};
  for (const Case& t : cases) {
    setupsim::Scenario s;
    s.mediumFolder = medium.folder();
    s.commandLine = "/q";
    // A version record: eight bytes, minor, major, the build (low byte first), the subtype.
    s.registry.push_back({"SOFTWARE\\Quorvane\\Versions", "1", "hex", "",
                          std::string(8, '\x5A') + std::string("\x00\x0B\x2C\x01\x05", 5)});
    s.messageBoxAnswers = t.answers;
    setupsim::PlanReport r = Plan(s);
    EXPECT_FALSE(r.msiexecCommandLine);
    ASSERT_EQ(r.checks.size(), 3u);
    EXPECT_EQ(r.checks[2], "block rules: BLOCKED by BlockReg0=\"SOFTWARE\\Quorvane\\Versions\"");
    const std::string box =
        "message box \"Kit Agent\" (warning, OK): \"Version 11.0 is installed.\" -> OK";
    const std::string status =
        "status to \\\\.\\mailslot\\SetupStatus: code=26 level=3 "
        "text=\"Version 11.0 is installed.\" from=SIMPC";
    const std::vector<std::string> steps =
        t.shown ? std::vector<std::string>{box, status} : std::vector<std::string>{status};
    EXPECT_EQ(r.steps, steps);
  }
}

TEST(SetupSimPlanTest, PlatformRefusalTellsTheUserWhy) {
  setupsim::Scenario s = On("winnt_only");  // SystemVersion=Winnt
  s.os = "xp";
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
// (looked for beside the package). Each ending says why; a package's --exit code is for the
// runs that install that package only.
TEST(SetupSimPlanTest, InstallerFailsAsWindowsForWhatIsMissing) {
  struct Case {
    const char* commandLine;
    std::uint32_t exitCode;
    const char* why;
  } cases[] = {
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1033.mst /lv \"C:\\TEMP\\a.log\"", 3010,
       "as --exit msiexec.exe=3010 gives"},
      {"msiexec.exe /i \"D:\\other.msi\" TRANSFORMS=1033.mst", 1619,
       "the package D:\\other.msi does not exist"},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1031.mst", 1624,
       "the transform D:\\1031.mst does not exist"},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=1033.mst;1031.mst", 1624, "1031.mst"},
      {"msiexec.exe /i \"D:\\agent.msi\" TRANSFORMS=:embedded", 3010, "--exit msiexec.exe"},
      {"msiexec.exe /i agent.msi TRANSFORMS=1033.mst", 3010, ""},  // in the folder it runs in
      {"msiexec.exe /i \"D:\\pkg\\agent.msi\" TRANSFORMS=1033.mst", 1624, "D:\\pkg\\1033.mst"},
      {"msiexec.exe /i \"D:\\other.msi\" /lv \"C:\\Logs\\Agent\\a.log\"", 1622,
       "its log's folder C:\\Logs\\Agent\\ does not exist"},
      {"msiexec.exe /i \"D:\\agent.msi\" /l*v \"C:\\Logs\\a.log\"", 1622, "C:\\Logs\\"},
      {"msiexec.exe /i \"D:\\parts.msi\" /qn REBOOT=\"R\"", 1641, "as --exit parts.msi=1641 gives"},
  };
  os::SimMachine machine;
  machine.MakeDirectory("C:\\TEMP");
  machine.MakeDirectory("D:\\pkg");
  machine.WriteFileText("D:\\agent.msi", "package");
  machine.WriteFileText("D:\\parts.msi", "package");
  machine.WriteFileText("D:\\pkg\\agent.msi", "package");
  machine.WriteFileText("D:\\1033.mst", "transform");
  const std::map<std::string, std::uint32_t> exitCodes = {{"msiexec.exe", 3010},
                                                          {"parts.msi", 1641}};
  for (const Case& c : cases) {
    os::SimLaunch launch;
    launch.commandLine = c.commandLine;
    launch.workDir = "D:\\";
    setupsim::InstallerEnd end = setupsim::SimulatedInstallerEnd(machine, launch, exitCodes);
    EXPECT_EQ(end.code, c.exitCode) << c.commandLine;
    EXPECT_NE(end.why.find(c.why), std::string::npos) << c.commandLine << ": " << end.why;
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

namespace {

// A deployment agent runs setup.exe as SYSTEM in a session no one sees: its TEMP is the
// Windows folder's, where a log asked for there can be written, and the setup log says no
// one sees the window station.
TEST(SetupSimPlanTest, SystemRunLogsInWindowsTempUnseen) {
  std::string error;
  std::optional<setupsim::Scenario> parsed = setupsim::ParseOptions(
      {"--system", "--args", "/qn /l*v C:\\Windows\\Temp\\agent.log", "m"}, &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->tempFolder, "C:\\WINDOWS\\Temp\\");
  setupsim::Scenario s = On("good");
  s.systemAccount = parsed->systemAccount;
  s.tempFolder = parsed->tempFolder;
  s.commandLine = parsed->commandLine;
  setupsim::PlanReport r = Plan(s);
  EXPECT_EQ(r.exitCode, 0u);
  ASSERT_TRUE(r.msiexecCommandLine);
  EXPECT_NE(r.msiexecCommandLine->find("C:\\Windows\\Temp\\agent.log"), std::string::npos);
  bool unseen = false;
  for (const std::string& line : r.setupLog)
    unseen = unseen || line.find("window station not visible") != std::string::npos;
  EXPECT_TRUE(unseen);
}

// The plan says why the installer ended as it did, and a package's own --exit code is
// for its run only.
TEST(SetupSimPlanTest, InstallerEndingSaysWhy) {
  struct Case {
    const char* medium;
    std::map<std::string, std::uint32_t> exitCodes;
    std::uint32_t exitCode;
    const char* why;
  } cases[] = {
      // An absent package is not handed over: the run reads as the installer's 1619.
      {"missing_package", {}, 1619, "text=\"The installation package cannot be opened. (1619)\""},
      {"good",
       {{"agent.msi", 1603}, {"msiexec.exe", 3010}},
       1603,
       "ends with 1603: as --exit agent.msi=1603 gives"},
      {"good", {{"other.msi", 1603}}, 0, "ends with 0: installed (no --exit for it)"},
  };
  for (const Case& c : cases) {
    setupsim::Scenario s = On(c.medium);
    s.commandLine = "/q";
    s.exitCodes = c.exitCodes;
    setupsim::PlanReport r = Plan(s);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.why;
    bool told = false;
    for (const std::string& step : r.steps) told = told || step.find(c.why) != std::string::npos;
    EXPECT_TRUE(told) << c.why;
  }
}

// Options a pipeline gets wrong are usage errors, not runs that quietly ignore them.
TEST(SetupSimPlanTest, OptionsAreCheckedAsTheyAreParsed) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty: accepted
  } cases[] = {
      {{"--plugin", "BeforeUpgrade=1", "m"}, ""},
      {{"--plugin", "BeforeUpgarde=1", "m"}, "unknown --plugin export BeforeUpgarde"},
      {{"--plugin", "beforeupgrade=1", "m"}, "unknown --plugin export beforeupgrade"},
      {{"--check", "--exclude", "unknown-key,code-page", "m"}, ""},
      {{"--check", "--exclude", "unknown-keys", "m"}, "unknown rule \"unknown-keys\""},
      {{"--check", "--exclude", "", "m"}, "unknown rule \"\""},
      {{"--check", "--sarif-root", ".", "m"}, ""},
      {{"--system", "--temp", "D:\\T", "m"}, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<setupsim::Scenario> s = setupsim::ParseOptions(c.args, &error);
    EXPECT_EQ(s.has_value(), std::string(c.error).empty()) << c.args[1] << ": " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  std::optional<setupsim::Scenario> s = setupsim::ParseOptions({"m"}, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->os, "11");  // today's Windows, unless --os says otherwise
  EXPECT_FALSE(s->systemAccount);
  EXPECT_EQ(s->tempFolder, "C:\\TEMP\\");
}

}  // namespace
