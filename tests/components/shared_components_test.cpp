/*
 * Tests the shared-components step of setup. InstallShared reads the answer file (ICF) and the INF
 * command, takes the local-database branch or the remote Ingres Net branch with a vnode, runs the
 * database installer and checks the II_SYSTEM it leaves behind. Each case resets the app context
 * and the registry keys, writes fresh ICF and INF text and registers a simulated installer. It
 * then checks the log's first and last lines and counts launches of the installer and of cmd.exe,
 * which only the vnode step starts. KdbCommandLine is also tested alone for which format strings
 * it accepts as commands.
 */
#include "components/shared_components.h"

#include <gtest/gtest.h>

#include "tests/components/components_fixture.h"

namespace {

using testing_support::ComponentsTest;

// The program that kThreeArgs and the other INF commands name, so its launches can be counted.
constexpr const char* kKdbSetup = "C:\\kdb\\setup.exe";
constexpr const char* kCmd = "C:\\WINDOWS\\system32\\cmd.exe";
constexpr const char* kEiKey = "SOFTWARE\\Quorvane\\Ingres\\EI_Installation";
// Three %s conversions; the expected log lines show them filled in order with the install folder,
// the ICF path and a response file, which is scc.rsp locally and ingresnet.rsp remotely.
constexpr const char* kThreeArgs = "Command_KDB=C:\\kdb\\setup.exe /dir=%s /icf=%s /rsp=%s\n";
// The vnode answers other than KDBHost; without user, password or ID the vnode step makes no
// vnode.
constexpr const char* kVnodeAnswers = "KDBUser=ingres\nKDBPassword=pw\nKDBID=II\n";

class SharedComponentsTest : public ComponentsTest {
 protected:
  SharedComponentsTest() {
    // Every log starts with the launcher's arguments, so each case's first line is expected to be
    // "/q".
    theApp.m_lpCmdLine = "/q";
    // cmd.exe runs netutil for the vnode; exit code 0 lets that step finish.
    sim->RegisterProgramExitCode(kCmd, 0);
  }
  // The database installer; it sets the system's II_SYSTEM when given a value.
  void RegisterKdbSetup(std::optional<std::string> writesIngres) {
    // The optional is captured by value because the lambda outlives this call; when it is empty
    // the installer sets no II_SYSTEM, which the "no II_SYSTEM" failure case relies on.
    sim->RegisterProgram(kKdbSetup, [writesIngres](os::SimMachine& m, const os::SimLaunch&) {
      if (writesIngres) m.SetRegString(kEnvKey, "II_SYSTEM", *writesIngres);
      return 0u;
    });
  }
  // Launches accumulate across cases on the one machine, so callers take a count before each case
  // and subtract it afterwards.
  std::size_t LaunchesOf(const std::string& program) {
    std::size_t n = 0;
    for (const os::SimLaunch& l : sim->Launches()) n += l.programPath == program;
    return n;
  }
};

TEST_F(SharedComponentsTest, Branches) {
  struct Case {
    const char* name;
    std::string icf;
    std::string inf;
    std::optional<std::string> existingIngres;  // EI_Installation II_SYSTEM
    std::optional<std::string> installerWrites;
    std::string commandLogLine;  // empty: the installer is not run
    bool vnode;
    const char* lastLine;
  } cases[] = {
      {"local database in the default folder", "LocalKDB=YES\n", kThreeArgs, std::nullopt,
       "c:\\program files\\QV\\INGRES [EI]",
       "Setup.exe: KDB Install command: C:\\kdb\\setup.exe /dir=C:\\Program Files\\QV\\Ingres "
       "[EI] /icf=C:\\TEMP\\setup.icf /rsp=scc.rsp",
       false, "Setup.exe: Install Ingres KDB completed!"},
      {"local database reuses an existing Ingres", "LocalKDB=YES\n", kThreeArgs, "E:\\Ingres",
       "E:\\Ingres",
       "Setup.exe: KDB Install command: C:\\kdb\\setup.exe /dir=E:\\Ingres "
       "/icf=C:\\TEMP\\setup.icf /rsp=scc.rsp",
       false, "Setup.exe: Install Ingres KDB completed!"},
      {"lower-case yes is the remote branch, which never reuses an existing Ingres",
       "LocalKDB=yes\nKDBHost=DBSRV\n" + std::string(kVnodeAnswers), kThreeArgs, "E:\\Ingres",
       kIngresDir,
       "Setup.exe: Ingres Net Install command: C:\\kdb\\setup.exe /dir=C:\\Program "
       "Files\\QV\\Ingres [EI] /icf=C:\\TEMP\\setup.icf /rsp=ingresnet.rsp",
       true, "Setup.exe: Run netutil command to create vnode"},
      {"a command without placeholders is run unchanged", "LocalKDB=YES\n",
       "Command_KDB=C:\\kdb\\setup.exe /silent\n", std::nullopt, kIngresDir,
       "Setup.exe: KDB Install command: C:\\kdb\\setup.exe /silent", false,
       "Setup.exe: Install Ingres KDB completed!"},
      {"the database is on this computer", "KDBHost=SimPC\n" + std::string(kVnodeAnswers),
       kThreeArgs, std::nullopt, kIngresDir, "", false, "/q"},
      {"no local command", "LocalKDB=YES\n", "", std::nullopt, std::nullopt, "", false,
       "Setup.exe: Install KDB"},
      {"no remote command", "KDBHost=DBSRV\n", "", std::nullopt, std::nullopt, "", false,
       "Setup.exe: Install Ingres NET"},
      {"a command of more than three conversions is refused", "LocalKDB=YES\n",
       "Command_KDB=C:\\kdb\\setup.exe %s %s %s %s\n", std::nullopt, kIngresDir, "", false,
       "Setup.exe: Command_KDB is not a command format and is not run: C:\\kdb\\setup.exe %s %s "
       "%s %s"},
  };
  for (const Case& t : cases) {
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().setupIcfPath = kIcf;
    // &t - cases is the case's index, so the first case logs to C:\logs\0.log and no case reads
    // another's lines.
    app::Ctx().msiLogPath = std::string("C:\\logs\\") + std::to_string(&t - cases) + ".log";
    sim->DeleteRegKeyTree(kEiKey);
    if (t.existingIngres) sim->SetRegString(kEiKey, "II_SYSTEM", *t.existingIngres);
    sim->DeleteRegKeyTree(kEnvKey);
    sim->MakeRegKey(kEnvKey);
    sim->MakeDirectory(kIngresDir);
    // LocaleKSM=NO is appended so the identity-component check does not end the setup, as
    // LocaleKSM=YES does in FailedChecksEndTheSetup.
    Icf(t.icf + "LocaleKSM=NO\n");
    PreInstallScc(t.inf);
    RegisterKdbSetup(t.installerWrites);
    std::size_t kdbRunsBefore = LaunchesOf(kKdbSetup), vnodeRunsBefore = LaunchesOf(kCmd);

    int result = 0;
    // InstallShared returns nullopt when setup goes on and stores 1 in result for every case here,
    // even when no command is run.
    ASSERT_EQ(InstallShared(&result), std::nullopt) << t.name;
    EXPECT_EQ(result, 1) << t.name;
    std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty()) << t.name;
    EXPECT_EQ(lines.front(), "/q") << t.name;  // the launcher's arguments come first
    EXPECT_EQ(lines.back(), t.lastLine) << t.name;
    // The installer runs exactly once when the case names a command log line, and never otherwise;
    // the "database is on this computer" case runs nothing and logs nothing after "/q".
    EXPECT_EQ(LaunchesOf(kKdbSetup) - kdbRunsBefore, t.commandLogLine.empty() ? 0u : 1u) << t.name;
    if (!t.commandLogLine.empty()) {
      EXPECT_TRUE(Logged(t.commandLogLine)) << t.name;
    }
    // cmd.exe is only started by the vnode step, so one launch means a vnode was made; only the
    // remote branch with full answers expects one.
    EXPECT_EQ(LaunchesOf(kCmd) - vnodeRunsBefore, t.vnode ? 1u : 0u) << t.name;
  }
}

// The shared components' own Parameter: line of the launcher's arguments hides secrets as
// the start-up line does.
TEST_F(SharedComponentsTest, ArgumentsLineMasksSecrets) {
  // A tab separator and an unterminated quote; the expected line shows each secret replaced by ***
  // up to the next separator or the end, quoted remainder included.
  theApp.m_lpCmdLine = "/q DBPWD=hunter2\tSQLSA_PASS=\"x y";
  Icf("KDBHost=SimPC\nLocaleKSM=NO\n");
  ASSERT_EQ(InstallShared(), std::nullopt);
  ASSERT_FALSE(LogLines().empty());
  EXPECT_EQ(LogLines().front(), "/q DBPWD=***\tSQLSA_PASS=***");
}

TEST_F(SharedComponentsTest, FailedChecksEndTheSetup) {
  struct Case {
    const char* name;
    std::string icf;
    std::optional<std::string> existingIngres;
    std::optional<std::string> installerWrites;
    bool programFilesReadable;
    const char* lastLine;
  } cases[] = {
      {"local: trailing backslash", "LocalKDB=YES\n", std::nullopt, std::string(kIngresDir) + "\\",
       true, "Setup.exe: KDB Install location does not match II_SYSTEM"},
      {"local: no II_SYSTEM", "LocalKDB=YES\n", std::nullopt, std::nullopt, true,
       "Setup.exe: KDB Install location does not match II_SYSTEM"},
      {"local: neither Ingres nor Program Files", "LocalKDB=YES\n", std::nullopt, kIngresDir, false,
       "Setup.exe: Can not find ProgramFilesDir"},
      {"remote: other folder", "KDBHost=DBSRV\n" + std::string(kVnodeAnswers), std::nullopt,
       "C:\\Ingres", true, "Setup.exe: Ingres NET Install location does not match II_SYSTEM"},
      {"remote: no Program Files", "KDBHost=DBSRV\n", "E:\\Ingres", "E:\\Ingres", false,
       "Setup.exe: Can not find ProgramFilesDir"},
      {"identity component not installed", "LocalKDB=YES\nLocaleKSM=YES\n", std::nullopt,
       kIngresDir, true, "Setup.exe: Install eKSM failed!"},
  };
  for (const Case& t : cases) {
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().setupIcfPath = kIcf;
    app::Ctx().msiLogPath = std::string("C:\\logs\\") + std::to_string(&t - cases) + ".log";
    sim->DeleteRegKeyTree(kEiKey);
    if (t.existingIngres) sim->SetRegString(kEiKey, "II_SYSTEM", *t.existingIngres);
    sim->DeleteRegKeyTree(kEnvKey);
    sim->MakeRegKey(kEnvKey);
    // Denying the CurrentVersion key hides ProgramFilesDir, which the "no Program Files" cases
    // need to reach their failure line.
    sim->SetRegAccessDenied(kCurrentVersionKey, !t.programFilesReadable);
    Icf(t.icf);
    PreInstallScc(kThreeArgs);
    RegisterKdbSetup(t.installerWrites);
    std::size_t vnodeRunsBefore = LaunchesOf(kCmd);

    // Each check failure, including a II_SYSTEM that differs from the install folder only by a
    // trailing backslash, returns kExitFailure.
    EXPECT_EQ(InstallShared(), app::kExitFailure) << t.name;
    ASSERT_FALSE(LogLines().empty()) << t.name;
    EXPECT_EQ(LogLines().back(), t.lastLine) << t.name;
    EXPECT_EQ(LaunchesOf(kCmd), vnodeRunsBefore) << t.name;
    // After a failure no heartbeat follows within 30 seconds of simulated time, which shows the
    // heartbeat was stopped rather than left running.
    std::size_t beats = Heartbeats().size();
    sim->AdvanceClock(30000);
    EXPECT_EQ(Heartbeats().size(), beats) << t.name;  // stopped before the end
  }
}

TEST_F(SharedComponentsTest, HostNameComparison) {
  struct Case {
    std::optional<std::string> hostName;
    const char* kdbHost;
    bool installsIngresNet;
    bool logsMissingName;
  } cases[] = {
      {"simpc", "SIMPC", false, false},
      {"simpc", "simpc2", true, false},
      {std::nullopt, "DBSRV", true, true},  // compared as an empty name
      {std::nullopt, "", false, true},
      {"", "DBSRV", true, false},  // Winsock cannot start: an empty name, nothing logged
  };
  for (const Case& t : cases) {
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().setupIcfPath = kIcf;
    app::Ctx().msiLogPath = std::string("C:\\logs\\") + std::to_string(&t - cases) + ".log";
    // nullopt makes the host-name lookup fail, which logs the missing name; an empty string stands
    // for Winsock failing to start, which yields an empty name silently.
    sim->SetHostName(t.hostName);
    Icf(std::string("KDBHost=") + t.kdbHost + "\n");
    PreInstallScc("");
    // Both outcomes let setup go on; the comparison ignores case, so "simpc" matches "SIMPC", and
    // an unknown name compared as empty matches an empty KDBHost.
    EXPECT_EQ(InstallShared(), std::nullopt) << t.kdbHost;
    EXPECT_EQ(Logged("Setup.exe: Install Ingres NET"), t.installsIngresNet) << t.kdbHost;
    EXPECT_EQ(Logged("Setup.exe: Using existing KDB. Can not get local host name"),
              t.logsMissingName)
        << t.kdbHost;
  }
}

// Only %s conversions are allowed and at most three of them; %d, %n, a lone % and even an escaped
// %% make the format no command.
TEST_F(SharedComponentsTest, OnlyFormatsOfAtMostThreeStringConversionsAreCommands) {
  struct Case {
    const char* format;
    std::optional<std::string> command;
  } cases[] = {
      {"setup.exe", "setup.exe"},
      {"setup.exe %s", "setup.exe F"},
      {"setup.exe %s %s %s", "setup.exe F I R"},
      {"setup.exe %s%s%s%s", std::nullopt},
      {"setup.exe %d", std::nullopt},
      {"setup.exe %s %n", std::nullopt},
      {"setup.exe 100%", std::nullopt},
      {"setup.exe 100%%", std::nullopt},
  };
  for (const Case& t : cases)
    EXPECT_EQ(components::KdbCommandLine(t.format, "F", "I", "R"), t.command) << t.format;
}

}  // namespace
