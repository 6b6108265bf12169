#include "install/process_runner.h"

#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "core/setup_log.h"
#include "install/pre_post_commands.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class ProcessRunnerTest : public LauncherTest {
 protected:
  ProcessRunnerTest() {
    UseMediumPaths();
    sim->MakeDirectory("C:\\cur");
    sim->SetCurrentDirectory("C:\\cur");
  }
  std::string SetupLog() { return sim->ReadFileText(app::SetupLogPath()).value_or(""); }
};

struct CommandCase {
  const char* command;
  const char* program;  // registered, and expected to be the one started
  const char* arguments;
  const char* workDir;  // as the process sees it
};

TEST_F(ProcessRunnerTest, CommandTextIsResolvedAndRunFromTheProgramsFolder) {
  const CommandCase cases[] = {
      {"tool.exe /x", "D:\\tool.exe", "/x", "D:\\"},  // beside the launcher
      {"tool.exe", "D:\\tool.exe", "", "D:\\"},       // no arguments
      {"sub\\t.exe /a /b", "D:\\sub\\t.exe", "/a /b", "D:\\sub"},
      {"C:\\bin\\t.exe /q", "C:\\bin\\t.exe", "/q", "C:\\bin"},  // full path
      // Never from the current folder (C:\cur): a colon in the arguments, a leading
      // backslash or a drive without its backslash keep the program in the launcher's folder.
      {"t.exe /p:C", "D:\\t.exe", "/p:C", "D:\\"},
      {"\\root\\t.exe", "D:\\root\\t.exe", "", "D:\\root"},
      {"\\\\srv\\tools\\t.exe /s", "\\\\srv\\tools\\t.exe", "/s", "\\\\srv\\tools"},
      {"x\\..\\tool.exe /y", "D:\\tool.exe", "/y", "D:\\"},  // made a full path
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.command);
    std::size_t before = sim->Launches().size();
    sim->RegisterProgramExitCode(c.program, 0);
    install::RunCommandAndWait(c.command, "");
    ASSERT_EQ(sim->Launches().size(), before + 1);
    const os::SimLaunch& launch = sim->Launches().back();
    EXPECT_EQ(launch.programPath, c.program);
    EXPECT_EQ(launch.workDir, c.workDir);
    std::string line = launch.commandLine;
    EXPECT_EQ(line.rfind(c.program, 0), 0u) << line;  // the full path first
    if (*c.arguments != '\0') {
      EXPECT_EQ(line.substr(line.size() - std::string(c.arguments).size()), c.arguments);
    } else {
      EXPECT_EQ(line, c.program);
    }
    EXPECT_TRUE(launch.inheritHandles);
    EXPECT_EQ(launch.creationFlags, os::kDetachedProcess);
  }
}

TEST_F(ProcessRunnerTest, InDirRunnerUsesTheGivenFolderOrTheCurrentOne) {
  sim->RegisterProgramExitCode("D:\\db\\inst.exe", 0);
  sim->MakeDirectory("C:\\work");
  const std::string work = "C:\\work";
  install::RunCommandInDirAndWait("db\\inst.exe /s", &work, "");
  install::RunCommandInDirAndWait("db\\inst.exe /s", nullptr, "");
  ASSERT_EQ(sim->Launches().size(), 2u);
  for (const os::SimLaunch& launch : sim->Launches()) {
    EXPECT_EQ(launch.programPath, "D:\\db\\inst.exe");
    EXPECT_FALSE(launch.inheritHandles);
    EXPECT_EQ(launch.creationFlags, os::kNormalPriorityClass | os::kDetachedProcess);
  }
  EXPECT_EQ(sim->Launches()[0].workDir, "C:\\work");
  EXPECT_EQ(sim->Launches()[1].workDir, "C:\\cur");
}

TEST_F(ProcessRunnerTest, WaitsUntilTheProgramHasEnded) {
  struct WaitCase {
    std::uint32_t exitCode;
    std::uint32_t runMs;
  };
  // 259 is also what a running process answers: the signalled handle tells them apart.
  for (WaitCase c : {WaitCase{0, 5000}, WaitCase{1603, 0}, WaitCase{os::kStillActive, 2000}}) {
    SCOPED_TRACE(c.exitCode);
    sim->RegisterProgramExitCode("D:\\tool.exe", c.exitCode, c.runMs);
    std::uint64_t start = sim->NowMs();
    install::RunCommandAndWait("tool.exe", "");
    std::uint64_t waited = sim->NowMs() - start;
    EXPECT_GE(waited, c.runMs);
    EXPECT_LT(waited, c.runMs + 1000u);
  }
}

TEST_F(ProcessRunnerTest, WaitBoxShowsTheMessageWhileTheProgramRuns) {
  sim->RegisterProgramExitCode("D:\\tool.exe", 0, 3000);
  install::RunCommandAndWait("tool.exe", "Installing the agent");
  install::RunCommandInDirAndWait("tool.exe", nullptr, "");
  ASSERT_EQ(sim->WaitBoxes().size(), 1u);  // none for an empty message
  EXPECT_EQ(sim->WaitBoxes()[0].message, "Installing the agent");
  EXPECT_TRUE(sim->WaitBoxes()[0].destroyed);
  install::RunCommandAndWait("missing.exe", "Not shown");
  EXPECT_EQ(sim->WaitBoxes().size(), 1u);
}

// The runner's own wait box uses the dialog font that start-up made.
TEST_F(ProcessRunnerTest, WaitBoxUsesTheApplicationsDialogFont) {
  app::CSetupApp theApp;
  theApp.CreateDialogFont();
  ASSERT_NE(theApp.m_hDialogFont, 0u);
  sim->RegisterProgramExitCode("D:\\tool.exe", 0, 3000);
  install::RunCommandAndWait("tool.exe", "Installing the agent");
  ASSERT_EQ(sim->WaitBoxes().size(), 1u);
  EXPECT_EQ(sim->WaitBoxes()[0].font, theApp.m_hDialogFont);
}

// The pre-install commands run on the main window's thread: while one runs, the window's
// messages are still handled, or the program looks hung to the system and the user.
TEST_F(ProcessRunnerTest, MainWindowIsServedWhileACommandRuns) {
  struct Recorder : os::MainWindowEvents {
    explicit Recorder(os::SimMachine& m) : machine(m) {}
    bool TitleWanted() override { return false; }
    void OnUserMessage(std::uint32_t, std::uintptr_t, std::intptr_t) override {
      handledAt.push_back(machine.NowMs());
    }
    void OnDestroyed() override {}
    os::SimMachine& machine;
    std::vector<std::uint64_t> handledAt;
  } events(*sim);
  os::Handle window = sim->CreateMainWindow(os::MainWindowSpec(), &events);
  ASSERT_NE(window, 0u);
  sim->RegisterProgramExitCode("D:\\tool.exe", 0, 3000);
  std::uint64_t start = sim->NowMs();
  ASSERT_TRUE(sim->PostWindowMessage(window, os::kWmUser + 1, 0, 0));
  install::RunCommandAndWait("tool.exe", "");
  ASSERT_EQ(events.handledAt.size(), 1u);
  EXPECT_LT(events.handledAt[0], start + 3000);  // before the command ended
  sim->DestroyWindow(window);
}

TEST_F(ProcessRunnerTest, ProgramThatCannotStartIsLoggedAndPassedOver) {
  sim->WriteFileText("D:\\notaprogram.exe", "text");
  for (const char* command : {"missing.exe /x", "notaprogram.exe"}) {
    install::RunCommandAndWait(command, "Please wait");
    EXPECT_NE(SetupLog().find(std::string("RunCommandAndWait - Failed to launch ") + command),
              std::string::npos)
        << SetupLog();
  }
  install::RunCommandInDirAndWait("%s%n.exe", nullptr, "");
  EXPECT_NE(SetupLog().find("RunCommandInDirAndWait - Failed to launch %s%n.exe"),
            std::string::npos);
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_TRUE(sim->MessageBoxes().empty());
}

TEST_F(ProcessRunnerTest, CommandListsRunInOrderUpToTheFirstMissingIndex) {
  std::vector<std::string> ran;
  for (const char* name : {"a", "b", "c", "d"}) {
    sim->RegisterProgram(
        std::string("D:\\") + name + ".exe",
        [&ran, name](os::SimMachine&, const os::SimLaunch& launch) {
          ran.push_back(name + launch.commandLine.substr(launch.programPath.size()));
          return 0u;
        });
  }
  struct ListCase {
    const char* inf;
    std::vector<std::string> expected;
  };
  const ListCase cases[] = {
      {"[PreInstall]\nCommand1=a.exe /1\nMessage1=First\nCommand2=missing.exe\nCommand3=b.exe\n"
       "[PostInstall]\nCommand1=c.exe\n",
       {"a /1", "b"}},
      {"[PreInstall]\nCommand2=a.exe\n", {}},  // gap at 1: nothing runs
      {"[PreInstall]\nCommand1=a.exe\nCommand2=\nCommand3=b.exe\n", {"a"}},  // empty ends it
      {"[PostInstall]\nCommand1=d.exe\n", {}},                               // other phase only
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.inf);
    ran.clear();
    SetupInf(c.inf);
    EXPECT_NE(install::RunPreInstallCommands(), 0);
    EXPECT_EQ(ran, c.expected);
  }
  SetupInf("[PostInstall]\nCommand1=d.exe /z\nCommand2=c.exe\n[PreInstall]\nCommand1=a.exe\n");
  ran.clear();
  EXPECT_NE(install::RunPostInstallCommands(), 0);
  EXPECT_EQ(ran, (std::vector<std::string>{"d /z", "c"}));
}

// A medium's command is judged on the handle that holds its program while it runs: one
// that another user added or replaced, or a link to a trusted one, is not started, and the
// one started cannot be swapped meanwhile.
TEST_F(ProcessRunnerTest, ProgramAnotherUserAddedIsNotStartedAndTheOneStartedIsHeld) {
  struct Case {
    const char* what;
    const char* owner;  // null: the medium's own
    bool link;
    bool started;
    const char* logged;
  } cases[] = {
      {"the medium's own", nullptr, false, true, ""},
      {"another user's", os::kSimOtherUserSid, false, false,
       "the program D:\\tool.exe is not used: it belongs to S-1-5-21-1111-2222-3333-1001"},
      {"a link to a trusted program", nullptr, true, false,
       "the program D:\\tool.exe is not used: it is a link"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    bool swapped = true;
    const std::string program = t.link ? "C:\\bin\\tool.exe" : "D:\\tool.exe";
    machine->RegisterProgram(program, [&](os::SimMachine& m, const os::SimLaunch&) {
      swapped = m.MoveElsewhere(program, "D:\\old.exe");
      return 0u;
    });
    if (t.link) machine->MakeSymbolicLink("D:\\tool.exe", program);
    if (t.owner != nullptr) machine->SetFileOwner(program, t.owner);
    install::RunCommandAndWait("tool.exe /x", "");
    EXPECT_EQ(machine->Launches().size(), t.started ? 1u : 0u);
    if (t.started) EXPECT_FALSE(swapped);
    const std::string log = machine->ReadFileText(app::SetupLogPath()).value_or("");
    EXPECT_NE(log.find(t.logged), std::string::npos) << log;
  }
}

}  // namespace
