/*
 * Checks how the install worker builds and launches the msiexec command line. ChooseCommandFormat
 * picks one of eight formats from the run mode, multiLanguage, minorPackage and whether the
 * product descriptor is registered under Products. ComposeCommandLine then renders that format
 * with PackagePath and CopyPath. Further tests cover the mapped-drive resolution in
 * DecideNetworkSetupDir, the PATH handed to the installer, the plug-in's build check, the launch
 * options, overlong command lines, and how the package, transform and language folder are held
 * while the installer runs. The fixture places the package and both transforms on the share and on
 * D:.
 */
#include "install/install_worker.h"

#include <gtest/gtest.h>

#include <functional>

#include "core/setup_context.h"
#include "install/msiexec_command.h"
#include "tests/support/launcher_fixture.h"

namespace {

// The size check comes first, so compare is never given a start position below zero.
bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

using testing_support::LauncherTest;

// A value named after the product descriptor under this key marks the product as registered.
// Registered writes AgentDesc=1.0 here.
constexpr const char* kProducts = "SOFTWARE\\Quorvane\\Norvale Tessmark\\Products";

int g_buildChecks = 0;
// Registered as the plug-in export CheckBuildNumberForBrisal. It counts calls so a test can see
// whether the worker asked it.
std::int32_t CheckBuild(std::int32_t) {
  ++g_buildChecks;
  return 0;  // reinstall
}

class InstallWorkerTest : public LauncherTest {
 protected:
  void SetUp() override {
    UseMediumPaths();
    app::SetupContext& c = app::Ctx();
    // A UNC setup folder with language 1031, so every expected COPYPATH is \\srv\media\cd1\1031.
    c.setupDir = "\\\\srv\\media\\cd1\\";
    c.packageFile = "agent.msi";
    c.language = "1031";
    SetupInf("[Setup]\nProductDescriptor=AgentDesc\n");
    // The package and transforms the worker hands over, on the share and on D:.
    for (const std::string folder : {std::string("\\\\srv\\media\\cd1\\"), kMedium})
      for (const char* name : {"agent.msi", "1031.mst", "1033.mst"})
        sim->WriteFileText(folder + name, "the medium's");
  }
  void Registered() { sim->SetRegString(kProducts, "AgentDesc", "1.0"); }
};

struct FormatCase {
  int masterSetup, multiLanguage, minorPackage;
  bool registered;
  const char* commandLine;
  int format;
  const char*
      expected;  // after msiexec.exe /i "\\srv\media\cd1\agent.msi" SETUPDIR="\\srv\media\cd1\"
};

TEST_F(InstallWorkerTest, EightFormatsByRunModeAndPackage) {
  // Non-master, single-language runs use format 1 with LANGUAGEID=1033, or format 2 (REINSTALL)
  // only when a minor package finds the product registered; unregistered, they fall back to 1.
  // Multi-language runs add TRANSFORMS=1031.mst and LANGUAGEID=1031 as formats 3/4. Master setups
  // splice in the caller's commandLine, and format 7 drops LANGUAGEID.
  const FormatCase cases[] = {
      {0, 0, 0, false, "", 1, "   LANGUAGEID=1033 COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {0, 0, 1, true, "", 2,
       " REINSTALL=ALL REINSTALLMODE=vomus   COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {0, 0, 1, false, "", 1, "   LANGUAGEID=1033 COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {0, 1, 0, false, "", 3,
       "   TRANSFORMS=1031.mst LANGUAGEID=1031 COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {0, 1, 1, true, "", 4,
       " REINSTALL=ALL REINSTALLMODE=vomus   TRANSFORMS=1031.mst LANGUAGEID=1031 "
       "COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {0, 1, 1, false, "", 3,
       "   TRANSFORMS=1031.mst LANGUAGEID=1031 COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {1, 0, 0, false, "MASTERSETUP=1", 5,
       " TRANSFORMS=1031.mst MASTERSETUP=1  LANGUAGEID=1031 "
       "COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {1, 1, 0, false, "MASTERSETUP=1 LANGUAGEID=1041", 6,
       " TRANSFORMS=1031.mst MASTERSETUP=1 LANGUAGEID=1041  "
       "COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {1, 1, 1, false, "MASTERSETUP=1", 7,
       " MASTERSETUP=1  TRANSFORMS=1031.mst COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
      {1, 1, 1, true, "MASTERSETUP=1", 8,
       " TRANSFORMS=1031.mst REINSTALL=ALL REINSTALLMODE=vomus MASTERSETUP=1  "
       "COPYPATH=\"\\\\srv\\media\\cd1\\1031\""},
  };
  const std::string head =
      "msiexec.exe /i \"\\\\srv\\media\\cd1\\agent.msi\" SETUPDIR=\"\\\\srv\\media\\cd1\\\"";
  for (const FormatCase& t : cases) {
    app::SetupContext& c = app::Ctx();
    c.mode = testing_support::ModeOf(0, t.masterSetup);
    c.multiLanguage = t.multiLanguage;
    c.minorPackage = t.minorPackage;
    c.commandLine = t.commandLine;
    sim->DeleteRegKeyTree(kProducts);
    if (t.registered) Registered();
    SCOPED_TRACE(t.format);
    ASSERT_EQ(install::ChooseCommandFormat(), t.format);
    // A master setup is unattended: its line ends as every quiet run's does.
    const std::string allUsers = t.masterSetup ? " ALLUSERS=\"AllUsers\"" : "";
    EXPECT_EQ(install::ComposeCommandLine(t.format, install::PackagePath(), install::CopyPath()),
              head + t.expected + allUsers);
  }
}

TEST_F(InstallWorkerTest, QuietAndLogArgumentsAreAppended) {
  app::SetupContext& c = app::Ctx();
  c.mode = app::RunMode::kQuiet;
  c.msiLogRequested = 1;
  c.msiLogPath = "C:\\TEMP\\agent.log";
  // A quiet run appends ALLUSERS, then /lv+ with the quoted log path when a log is requested.
  EXPECT_TRUE(EndsWith(install::ComposeCommandLine(3, "p", "c"),
                       "COPYPATH=\"c\" ALLUSERS=\"AllUsers\" /lv+ \"C:\\TEMP\\agent.log\""));
  c.msiLogPath.clear();  // asked for, but no path: no /lv
  EXPECT_TRUE(EndsWith(install::ComposeCommandLine(3, "p", "c"), "ALLUSERS=\"AllUsers\""));
}

TEST_F(InstallWorkerTest, PackageAndCopyPaths) {
  app::SetupContext& c = app::Ctx();
  struct Case {
    const char* packageFile;
    const char* dbFolder;
    const char* package;
    const char* copy;
  } cases[] = {
      {"agent.msi", "", "\\\\srv\\media\\cd1\\agent.msi", "\\\\srv\\media\\cd1\\1031"},
      {"SQL\\agent.msi", "SQL", "\\\\srv\\media\\cd1\\SQL\\agent.msi",
       "\\\\srv\\media\\cd1\\SQL\\1031"},
      {"D:\\pkgs\\agent.msi", "Oracle", "D:\\pkgs\\agent.msi", "\\\\srv\\media\\cd1\\Oracle\\1031"},
      {"\\\\srv\\pkgs\\agent.msi", "", "\\\\srv\\pkgs\\agent.msi", "\\\\srv\\media\\cd1\\1031"},
  };
  for (const Case& t : cases) {
    c.packageFile = t.packageFile;
    c.dbFolder = t.dbFolder;
    EXPECT_EQ(install::PackagePath(), t.package);
    EXPECT_EQ(install::CopyPath(), t.copy);
  }
}

TEST_F(InstallWorkerTest, MappedDriveBecomesItsNetworkPath) {
  // The entry with no local name is skipped. The lowercase "x:" entry must still match "X:\", and
  // the rest of the path is appended to the remote name.
  sim->SetNetConnections({{std::string("Y:"), std::string("\\\\other\\share")},
                          {std::nullopt, std::string("\\\\nolocal\\share")},
                          {std::string("x:"), std::string("\\\\srv\\share")}});
  struct Case {
    const char* setupDir;
    const char* resolved;
  } cases[] = {
      {"X:\\setups\\cd1\\", "\\\\srv\\share\\setups\\cd1\\"},
      {"D:\\setups\\", "D:\\setups\\"},  // a local drive
      {"\\\\srv\\media\\", "\\\\srv\\media\\"},
  };
  for (const Case& t : cases) {
    app::Ctx().setupDir = t.setupDir;
    app::DecideNetworkSetupDir();
    EXPECT_EQ(app::Ctx().setupDir, t.resolved);
  }
  // When enumeration fails, setupDir keeps its drive form.
  sim->SetNetConnections({}, false);  // enumeration fails: unchanged
  app::Ctx().setupDir = "X:\\setups\\";
  app::DecideNetworkSetupDir();
  EXPECT_EQ(app::Ctx().setupDir, "X:\\setups\\");
}

TEST_F(InstallWorkerTest, BaseProductPathReachesTheInstaller) {
  app::SetupContext& c = app::Ctx();
  c.setupDir = kMedium;
  c.mode = app::RunMode::kMasterSetup;
  c.setupIcfPath = "C:\\m\\setup.icf";
  sim->WriteFileText(c.setupIcfPath, "[Base]\nProductPath=C:\\Program Files\\Product\\\n");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  const std::string system = "C:\\WINDOWS\\system32;C:\\WINDOWS";
  struct Case {
    const char* descriptor;
    int minorPackage;
    std::string path;
  } cases[] = {
      {"NorvaleTB", 0, system + ";C:\\Program Files\\Product\\"},
      {"NorvaleTB", 1, "C:\\user"},  // a minor update finds the folder on PATH already
      {"norvaletb", 0, "C:\\user"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.descriptor) + " " + std::to_string(t.minorPackage));
    sim->SetEnvironmentVariable("PATH", std::string("C:\\user"));
    c.minorPackage = t.minorPackage;
    SetupInf(std::string("[Setup]\nProductDescriptor=") + t.descriptor + "\n");
    install::InstallWorker(nullptr);
    EXPECT_EQ(sim->Launches().back().environment.at("PATH"), t.path);
  }
}

// The plug-in's build check decides between an update and a reinstall of an installed
// product; with none installed there is nothing to ask it about.
TEST_F(InstallWorkerTest, BuildCheckIsAskedOnlyOfAnInstalledProduct) {
  // With the product registered, the minor package asks the plug-in once and its 0 gives format 4.
  // Unregistered, it yields format 3 with no call.
  SetupInf("[Setup]\nProductDescriptor=AgentDesc\n[Upgrade]\nGUIDLL=plug.dll\n");
  sim->RegisterLibrary(kMedium + "plug.dll",
                       {{"CheckBuildNumberForBrisal", reinterpret_cast<void*>(&CheckBuild)}});
  app::Ctx().minorPackage = 1;
  for (bool registered : {true, false}) {
    SCOPED_TRACE(registered);
    g_buildChecks = 0;
    sim->DeleteRegKeyTree(kProducts);
    if (registered) Registered();
    EXPECT_EQ(install::ChooseCommandFormat(), registered ? 4 : 3);
    EXPECT_EQ(g_buildChecks, registered ? 1 : 0);
  }
}

// Started from a mapped drive, the installer is given the share's path in every place, so
// that it can still reach the medium from its service, where the mapping does not exist.
TEST_F(InstallWorkerTest, MappedDriveMediumIsGivenToTheInstallerAsItsShare) {
  // setup.exe runs from X:, which maps to \\srv\share. The package exists only under the server
  // path, so the run succeeds only if the worker uses the share form for the package, SETUPDIR,
  // COPYPATH and the working folder. The working folder has no trailing backslash.
  sim->SetModuleFileName("X:\\setups\\cd1\\setup.exe");
  sim->WriteFileText("X:\\setups\\cd1\\setup.inf", "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n");
  sim->SetNetConnections({{std::string("X:"), std::string("\\\\srv\\share")}});
  sim->MakeDirectory("\\\\srv\\share\\setups\\cd1");  // what X: shows, seen from the server
  sim->WriteFileText("\\\\srv\\share\\setups\\cd1\\agent.msi", "the medium's package");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  app::ResetContext();
  EXPECT_EQ(RunLauncher("/q"), 0);
  ASSERT_EQ(sim->Launches().size(), 1u);
  const os::SimLaunch& run = sim->Launches()[0];
  EXPECT_EQ(run.commandLine,
            "msiexec.exe /i \"\\\\srv\\share\\setups\\cd1\\agent.msi\" "
            "SETUPDIR=\"\\\\srv\\share\\setups\\cd1\\\" /q  LANGUAGEID=1033 "
            "COPYPATH=\"\\\\srv\\share\\setups\\cd1\\1033\" ALLUSERS=\"AllUsers\"");
  EXPECT_EQ(run.workDir, "\\\\srv\\share\\setups\\cd1");
}

TEST_F(InstallWorkerTest, InstallerStartsDetachedFromTheSetupFolder) {
  app::SetupContext& c = app::Ctx();
  c.setupDir = kMedium;
  sim->RegisterProgramExitCode(kSystemMsiexec, 3010);
  install::InstallWorker(nullptr);
  ASSERT_EQ(sim->Launches().size(), 1u);
  const os::SimLaunch& run = sim->Launches()[0];
  EXPECT_EQ(run.workDir, "D:\\");
  EXPECT_TRUE(run.inheritHandles);
  EXPECT_EQ(run.creationFlags, os::kDetachedProcess);
  EXPECT_EQ(c.exitCode, 3010u);
}

TEST_F(InstallWorkerTest, OverlongCommandLineIsNeverRun) {
  app::SetupContext& c = app::Ctx();
  c.setupDir = kMedium;
  c.mode = app::RunMode::kMasterSetup;
  c.masterHost = "M";
  // Forty thousand characters push the composed line past the length the worker accepts. It logs
  // the length, launches nothing, leaves exitCode at 0 and sends status 26.
  c.commandLine = std::string(40000, 'a');
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  install::InstallWorker(nullptr);
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_EQ(c.exitCode, 0u);
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("characters long, more than Windows accepts"), std::string::npos);
  ASSERT_FALSE(Statuses().empty());
  EXPECT_EQ(Statuses()[0].code, 26u);  // reported as a failed start
}

// The package is judged on the handle that then holds it until the installer ends: one
// that another user added or replaced, a link or another name of a trusted package is
// never handed over, and the one handed over cannot be swapped while the installer runs.
// A missing one is not handed over either: another user could create it before the
// installer opens it.
TEST_F(InstallWorkerTest, PackageHandedOverIsTrustedAndHeldUntilTheInstallerEnds) {
  const std::string package = "D:\\agent.msi", trusted = "C:\\trusted\\agent.msi";
  struct Case {
    const char* what;
    std::function<void(os::SimMachine&)> arrange;
    bool installed;
    const char* logged;  // a text of the setup log; empty: none asked for
  } cases[] = {
      {"the medium's own", [](os::SimMachine&) {}, true, ""},
      {"replaced by another user",
       [&](os::SimMachine& m) { m.SetFileOwner(package, os::kSimOtherUserSid); }, false,
       "the package D:\\agent.msi is not used: it belongs to S-1-5-21-1111-2222-3333-1001"},
      {"a symbolic link to a trusted package",
       [&](os::SimMachine& m) {
         m.MoveElsewhere(package, trusted);
         m.MakeSymbolicLink(package, trusted);
       },
       false, "is not used: it is a link"},
      {"another name of a trusted package",
       [&](os::SimMachine& m) { m.MakeHardLink(package, trusted); }, false,
       "is not used: it has other names"},
      {"missing", [&](os::SimMachine& m) { m.MoveElsewhere(package, trusted); }, false,
       "the package D:\\agent.msi is not handed over: it is not there"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // Each case gets a fresh simulated machine and a reset context, so files moved or linked by
    // one arrange step cannot affect the next.
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().packageFile = "agent.msi";
    app::Ctx().language = "1031";
    machine->WriteFileText(package, "the medium's package");
    machine->WriteFileText("D:\\1031.mst", "the medium's transform");
    machine->MakeDirectory("D:\\1031");
    t.arrange(*machine);
    bool swapped = true, written = true, transformSwapped = true, folderSwapped = true;
    // This runs in place of the installer while the worker still holds its handles. Each move and
    // the write attempt records whether it succeeded, and the installed case expects all four to
    // fail.
    machine->RegisterProgram(kSystemMsiexec, [&](os::SimMachine& m, const os::SimLaunch&) {
      // While the installer runs, another user tries to put their own package in place.
      swapped = m.MoveElsewhere(package, "D:\\agent.old");
      // The transform and the language folder (COPYPATH) it hands over are held as well.
      transformSwapped = m.MoveElsewhere("D:\\1031.mst", "D:\\1031.old");
      folderSwapped = m.MoveElsewhere("D:\\1031", "D:\\1031.folder");
      os::Handle file =
          m.OpenFile(package, os::kGenericWrite, os::kFileShareRead, os::kOpenExisting);
      written = file != 0;
      if (file != 0) m.CloseHandle(file);
      return 0u;
    });
    install::InstallWorker(nullptr);
    EXPECT_EQ(machine->Launches().size(), t.installed ? 1u : 0u);
    if (t.installed) {
      EXPECT_FALSE(swapped);
      EXPECT_FALSE(transformSwapped);
      EXPECT_FALSE(folderSwapped);
      EXPECT_FALSE(written);
      EXPECT_EQ(machine->ReadFileText(package), "the medium's package");
    }
    const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    EXPECT_NE(log.find(t.logged), std::string::npos) << log;
    // Once the installer has ended the package is let go.
    EXPECT_TRUE(machine->MoveElsewhere(package, "D:\\agent.later") || !machine->Exists(package));
  }
}

}  // namespace
