/*
 * Tests the restart and installer-engine paths against a simulated machine: the restart prompt,
 * the one-shot reboot request kept in the registry, the engine update and the component package
 * run. Results are read back from what the simulator recorded, such as message boxes, exit-Windows
 * requests, privilege changes, launches, registry values, and mailslot messages decoded into
 * (code, level) pairs. The looped tests build a fresh ScopedSimMachine and reset the context for
 * each case, so no case sees the boxes, launches or context values an earlier one left.
 */
#include "install/restart.h"

#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "cls/kelm_registry.h"
#include "cls/status_message.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// The entry ExitWindowsRequests holds once a restart is carried out; an empty list means no
// restart was asked of the system.
constexpr std::uint32_t kRebootAndForce = 6;
// UpdateInstallerEngine reads this DLL's file version: 3.1.4000 counts as new enough and 2.0 as
// too old in the tests below.
const std::string kMsiDll = "C:\\WINDOWS\\system32\\msi.dll";
// The key whose "setup" value the engine update is expected to delete.
const std::string kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// Every test starts with the medium paths, language 1033 and a resource file that holds the two
// prompt texts, keys 9063 and 9073.
class RestartTest : public LauncherTest {
 protected:
  RestartTest() {
    UseMediumPaths();
    app::Ctx().language = "1033";
    SetupRes("[1033]\n9063=Restart before the install?\n9073=Restart now?\n");
  }
  // Turns on reporting to a host. The "restart" case of ComponentPackageResults runs without it
  // and expects no status message at all.
  void UseStatusHost() {
    app::Ctx().remoteStatus = 1;
    app::Ctx().masterHost = "host";
  }
  // Lists each mailslot message the machine recorded as a (code, level) pair, in sending order.
  // Messages that DecodeStatus rejects are skipped.
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> StatusCodes(
      const os::SimMachine& machine) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> codes;
    for (const os::SimMailslotMessage& m : machine.MailslotMessages())
      if (auto decoded = cls::DecodeStatus(m.data))
        codes.emplace_back(decoded->code, decoded->level);
    return codes;
  }
  app::CSetupApp theApp;
};

// Only a non-quiet run whose message key has text shows the yes/no warning box, and only a Yes
// then requests a forced reboot. On the NT platform the shutdown privilege is enabled before the
// request and disabled after it. On the Windows platform no privilege changes.
TEST_F(RestartTest, PromptRestartsOnlyOnYesOfAnInteractiveUser) {
  struct PromptCase {
    const char* name;
    int quiet;
    int message;
    int answer;
    std::uint32_t platform;
    std::vector<std::uint32_t> exits;
    std::vector<std::string> privileges;
  };
  const PromptCase cases[] = {
      {"yes on NT",
       0,
       9073,
       os::kIdYes,
       os::kPlatformNt,
       {kRebootAndForce},
       {"+SeShutdownPrivilege", "-SeShutdownPrivilege"}},
      {"yes on 98", 0, 9073, os::kIdYes, os::kPlatformWindows, {kRebootAndForce}, {}},
      {"no", 0, 9073, os::kIdNo, os::kPlatformNt, {}, {}},
      {"quiet", 1, 9073, os::kIdYes, os::kPlatformNt, {}, {}},
      {"no text", 0, 9999, os::kIdYes, os::kPlatformNt, {}, {}},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh machine per case keeps queued answers, boxes and exit requests apart, so each case
    // must write its own setupres.ini again.
    os::ScopedSimMachine machine;
    os::OsVersion version = machine->Version();
    version.platformId = c.platform;
    machine->SetVersion(version);
    machine->WriteFileText(kMedium + "setupres.ini", "[1033]\n9073=Restart now?\n");
    machine->QueueMessageBoxAnswer(c.answer);
    // ModeOf(1, 0) makes the run quiet: the "quiet" case queues Yes and still expects no box.
    app::Ctx().mode = testing_support::ModeOf(c.quiet, 0);
    app::Ctx().restartStarted = 0;
    install::PromptRestart(c.message);
    // A box is due only when the run is not quiet and the message is 9073, the only key in this
    // case's resource file. Key 9999 has no text, so nothing is shown and no restart follows.
    bool asked = !c.quiet && c.message == 9073;
    ASSERT_EQ(machine->MessageBoxes().size(), asked ? 1u : 0u);
    if (asked) {
      EXPECT_EQ(machine->MessageBoxes()[0].text, "Restart now?");
      EXPECT_EQ(machine->MessageBoxes()[0].flags, os::kMbYesNo | os::kMbIconWarning);
    }
    EXPECT_EQ(machine->ExitWindowsRequests(), c.exits);
    EXPECT_EQ(machine->PrivilegeChanges(), c.privileges);
  }
}

// The "reboot" value under the product key is read once. A value of 1, in four bytes or one, gives
// 1 and 2 gives 0, and in both cases the value is deleted, so a second take gives 0. Eight bytes
// give 0 and the value stays.
TEST_F(RestartTest, RebootRequestIsTakenOnce) {
  const std::string& key = cls::CKelmRegistry::m_sTessmarkKey;
  struct RequestCase {
    const char* name;
    std::optional<std::string> data;
    int expected;
    bool removed;
  };
  const RequestCase cases[] = {
      {"1", std::string("\x01\0\0\0", 4), 1, true},
      {"2", std::string("\x02\0\0\0", 4), 0, true},
      {"one byte 1", std::string("\x01", 1), 1, true},
      {"too long", std::string(8, '\x01'), 0, false},
      {"none", std::nullopt, 0, false},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is made for each case and its whole tree is deleted afterwards, so the call after
    // the loop finds no product key at all.
    sim->MakeRegKey(key);
    if (c.data) sim->SetRegValue(key, "reboot", os::kRegDword, *c.data);
    EXPECT_EQ(install::TakeRebootRequest(), c.expected);
    EXPECT_EQ(sim->RegValueData(key, "reboot").has_value(), c.data && !c.removed);
    if (c.removed) EXPECT_EQ(install::TakeRebootRequest(), 0);
    sim->DeleteRegKeyTree(key);
  }
  EXPECT_EQ(install::TakeRebootRequest(), 0);  // no product key
}

// With msi.dll at 3.1.4000 nothing is launched and the call returns 0. After the version drops to
// 2.0, the MSISetup program runs once, with /Q, from its own folder and detached. The RunOnce
// "setup" value is removed and rebootNeeded becomes 1.
TEST_F(RestartTest, EngineUpdateRunsOnlyWhenTheEngineIsTooOld) {
  SetupInf("[Components]\nMSISetup=engine\\update.exe\n");
  sim->RegisterProgramExitCode("D:\\engine\\update.exe", 0);
  sim->SetRegString(kRunOnce, "setup", "D:\\setup.exe");
  sim->SetFileVersion(kMsiDll, os::FileVersion{3, 1, 4000, 0});
  EXPECT_EQ(theApp.UpdateInstallerEngine(), 0);
  EXPECT_TRUE(sim->Launches().empty());

  sim->SetFileVersion(kMsiDll, os::FileVersion{2, 0, 0, 0});
  EXPECT_EQ(theApp.UpdateInstallerEngine(), 1);
  ASSERT_EQ(sim->Launches().size(), 1u);
  EXPECT_EQ(sim->Launches()[0].commandLine, "D:\\engine\\update.exe /Q");
  EXPECT_EQ(sim->Launches()[0].workDir, "D:\\engine");
  EXPECT_EQ(sim->Launches()[0].creationFlags, os::kDetachedProcess);
  EXPECT_FALSE(sim->RegValueData(kRunOnce, "setup").has_value());
  EXPECT_EQ(app::Ctx().rebootNeeded, 1);
}

// Exit code 0 succeeds with one status. 3010 succeeds, reports a second status and asks to
// restart, so only Yes leads to a reboot request. 1603 fails and reports without asking. A missing
// program fails with no status. In every case UpdateInstallerEngine must then return the same
// result and leave rebootNeeded equal to it.
TEST_F(RestartTest, EngineSetupResults) {
  struct EngineCase {
    const char* name;
    std::optional<std::uint32_t> exitCode;  // none: the program is missing
    int answer;
    int result;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> statuses;
    std::size_t boxes;
    std::vector<std::uint32_t> exits;
  };
  const EngineCase cases[] = {
      {"success", 0u, os::kIdNo, 1, {{27, 1}}, 0, {}},
      {"restart, yes", 3010u, os::kIdYes, 1, {{27, 1}, {26, 3}}, 1, {kRebootAndForce}},
      {"restart, no", 3010u, os::kIdNo, 1, {{27, 1}, {26, 3}}, 1, {}},
      {"failure", 1603u, os::kIdYes, 0, {{27, 1}, {26, 3}}, 0, {}},
      // Nothing ran, so nothing was updated and no restart is due.
      {"missing", std::nullopt, os::kIdYes, 0, {}, 0, {}},
  };
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    UseStatusHost();
    app::Ctx().language = "1033";
    machine->WriteFileText(kMedium + "setupres.ini", "[1033]\n9063=Restart before?\n");
    machine->SetFileVersion(kMsiDll, os::FileVersion{2, 0, 0, 0});
    // The inf names the same full path that RunEngineSetup gets, so the later
    // UpdateInstallerEngine call reaches the same registered program.
    machine->WriteFileText(kMedium + "setup.inf", "[Components]\nMSISetup=C:\\e\\msi.exe\n");
    if (c.exitCode) machine->RegisterProgramExitCode("C:\\e\\msi.exe", *c.exitCode);
    machine->SetSystemMessage(3010, "Restart required.");
    machine->QueueMessageBoxAnswer(c.answer);
    app::CSetupApp app;
    EXPECT_EQ(install::RunEngineSetup("C:\\e\\msi.exe"), c.result);
    EXPECT_EQ(StatusCodes(*machine), c.statuses);
    EXPECT_EQ(machine->MessageBoxes().size(), c.boxes);
    EXPECT_EQ(machine->ExitWindowsRequests(), c.exits);
    EXPECT_TRUE(machine->PrivilegeChanges().empty());
    // The program's exit code is kept in the context, and a missing program leaves it at 0.
    EXPECT_EQ(app::Ctx().exitCode, c.exitCode.value_or(0));
    EXPECT_EQ(app.UpdateInstallerEngine(), c.result);
    EXPECT_EQ(app::Ctx().rebootNeeded, c.result);
  }
}

// RunMsmSetup installs the MSMSetup package through the system msiexec with /qn and REBOOT="R",
// and adds ALLUSERS only when it reports to a host. Exit code 3010 returns 1; 0, 1603 and a
// missing msiexec return 0. No case shows a message box.
TEST_F(RestartTest, ComponentPackageResults) {
  struct MsmCase {
    const char* name;
    std::optional<std::uint32_t> exitCode;
    int remote;
    int result;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> statuses;
  };
  const MsmCase cases[] = {
      {"restart, host", 3010u, 1, 1, {{29, 1}, {31, 2}}}, {"restart", 3010u, 0, 1, {}},
      {"failure, host", 1603u, 1, 0, {{29, 1}, {26, 3}}}, {"success, host", 0u, 1, 0, {{29, 1}}},
      {"missing installer", std::nullopt, 1, 0, {}},
  };
  for (const MsmCase& c : cases) {
    SCOPED_TRACE(c.name);
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    if (c.remote) UseStatusHost();
    machine->WriteFileText(kMedium + "setup.inf", "[Components]\nMSMSetup=comp\\c.msi\n");
    machine->WriteFileText(kMedium + "comp\\c.msi", "package");
    if (c.exitCode)
      machine->RegisterProgramExitCode("C:\\WINDOWS\\system32\\msiexec.exe", *c.exitCode);
    app::CSetupApp app;
    EXPECT_EQ(app.RunMsmSetup(), c.result);
    EXPECT_EQ(StatusCodes(*machine), c.statuses);
    if (c.exitCode) {
      ASSERT_EQ(machine->Launches().size(), 1u);
      // The command line starts with the bare program name rather than its full path, and it keeps
      // a trailing space even when ALLUSERS is left off.
      EXPECT_EQ(machine->Launches()[0].commandLine,
                std::string("msiexec.exe /i \"D:\\comp\\c.msi\" /qn REBOOT=\"R\" ") +
                    (c.remote ? "ALLUSERS=\"AllUsers\"" : ""));
      EXPECT_EQ(machine->Launches()[0].workDir, "D:\\comp");
    }
    EXPECT_TRUE(machine->MessageBoxes().empty());
  }
}

}  // namespace
