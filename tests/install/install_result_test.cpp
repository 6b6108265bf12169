/*
 * Checks how the install worker turns the installer's exit code into status messages, the
 * context's exit code, the reboot flag and the after-install steps. SetUp gives every test a
 * medium holding the package, a language 1033 catalogue with keys 9013 and 9069, and the registry
 * root key. Each test then sets the run mode, the status flags and simulated system texts,
 * registers msiexec's exit code and calls InstallWorker. Describe flattens the recorded statuses
 * into one string, so a whole sequence is compared at once. Table-driven tests clear the mailslot
 * messages before each case, so only that run's statuses are compared.
 */
#include <gtest/gtest.h>

#include "core/setup_context.h"
#include "install/install_worker.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;
using testing_support::Utf16;

// Registry key that SetUp creates. The tests read the reboot value and the Products subkey under
// it, and PermissionStepIsLogged deletes it to make the permission step fail.
constexpr const char* kRootKey = "SOFTWARE\\Quorvane\\Norvale Tessmark";

int g_afterUpgradeCalls = 0;
// Registered as the plug-in's AfterUpgrade export. It counts calls in g_afterUpgradeCalls and
// returns 0, so a test can see how often the worker invokes it.
std::int32_t AfterUpgrade(std::int32_t) {
  ++g_afterUpgradeCalls;
  return 0;
}

class InstallResultTest : public LauncherTest {
 protected:
  // Key 9013 takes the package path through %s, which gives the quoted "Cannot load D:\agent.msi."
  // texts. Key 9069 is the text seen in 30/2P[Restart needed].
  void SetUp() override {
    UseMediumPaths();
    app::SetupContext& c = app::Ctx();
    c.packageFile = "agent.msi";
    c.language = "1033";
    c.masterHost = "MASTER";
    c.msiLogPath = "C:\\TEMP\\agent.log";
    SetupRes("[1033]\n9013=Cannot load %s.\n9069=Restart needed\n");
    GiveMediumItsFiles(*sim, kMedium, "MSIPKG=agent.msi");
    sim->MakeRegKey(kRootKey);
  }
  // The exit code must be registered before the worker runs, because the worker launches msiexec
  // and reads that code back.
  void RunInstaller(std::uint32_t exitCode) {
    sim->RegisterProgramExitCode(kSystemMsiexec, exitCode);
    install::InstallWorker(nullptr);
  }
  std::string Describe() {
    std::string out;
    for (const cls::StatusMessage& s : Statuses()) {
      // Each status becomes code/level followed by the form letter, e.g. "5/1S ". Only the P and T
      // forms append their text, so code 26, level 3, form T and text x gives "26/3T[x] ".
      out += std::to_string(s.code) + "/" + std::to_string(s.level) + s.form;
      if (s.form == 'P' || s.form == 'T') out += "[" + s.text + "]";
      out += " ";
    }
    return out;
  }
};

// masterSetup selects the mode through ModeOf and remoteStatus turns on the status-host messages.
// A null statuses field means only the last status (code 26) and its failureText are checked.
struct ResultCase {
  std::uint32_t exitCode;
  int masterSetup, remoteStatus;
  const char* statuses;
  const char* failureText;  // when statuses is null: the text of the last status, 26/3
};

TEST_F(InstallResultTest, OutcomeReachesMasterSetupAndStatusHost) {
  sim->SetSystemMessage(5, std::string("Access is denied."));
  sim->SetSystemMessage(1603, std::string("Fatal error during installation."));
  sim->SetSystemMessage(1234, std::nullopt);
  const char* msg10 =
      "Installation failure.  Please check the setup log for detail.";  // the built-in default
  // Success gives 4/2P[] to a master setup and 5/1S 4/2S to the status host. Exit 3010 gives code
  // 30 with the 9069 text. Exit 5 sends its system text plus " (5)" to both the master (P) and the
  // host (T).
  const ResultCase cases[] = {
      {0, 1, 0, "4/2P[] ", nullptr},
      {0, 0, 1, "5/1S 4/2S ", nullptr},
      {0, 1, 1, "5/1S 4/2P[] ", nullptr},
      {3010, 1, 0, "30/2P[Restart needed] ", nullptr},
      {3010, 0, 1, "5/1S 30/2S ", nullptr},
      {5, 1, 1, "5/1S 26/3P[Access is denied. (5)] 26/3T[Access is denied. (5)] ", nullptr},
      {1603, 1, 0, nullptr, msg10},
      {1234, 0, 1, nullptr, nullptr},  // no system text: message 10 and the number
  };
  for (const ResultCase& t : cases) {
    sim->ClearMailslotMessages();
    app::SetupContext& c = app::Ctx();
    c.mode = testing_support::ModeOf(0, t.masterSetup);
    c.remoteStatus = t.remoteStatus;
    // Reset on every case, so only the 3010 case can make the final check see 1.
    c.rebootNeeded = 0;
    // Only master-setup cases carry a product code. The others leave it empty.
    c.productCode = t.masterSetup ? "AGENT" : "";
    RunInstaller(t.exitCode);
    SCOPED_TRACE(t.exitCode);
    EXPECT_EQ(c.exitCode, t.exitCode);
    if (t.statuses) {
      EXPECT_EQ(Describe(), t.statuses);
    } else {
      std::vector<cls::StatusMessage> s = Statuses();
      ASSERT_FALSE(s.empty());
      EXPECT_EQ(s.back().code, 26u);
      EXPECT_EQ(s.back().text,
                t.failureText ? std::string(t.failureText) : std::string(msg10) + " (error 1234)");
    }
    EXPECT_EQ(c.rebootNeeded, t.exitCode == 3010 ? 1 : 0);
  }
}

// An operator looks the installer's code up: the failure text carries it, beside the
// system's text or after message 10, and alone when there is no text at all. 1603 keeps
// message 10 as it stands, which names the log.
TEST_F(InstallResultTest, FailureTextCarriesTheInstallersCode) {
  // System texts end in CRLF and are expected trimmed: "File not found.\r\n" becomes "File not
  // found. (2)". With no system text, key 10 is formatted with the log path and " (error 1234)" is
  // added. An empty key 10 leaves just "error 1234". For 1603, a non-empty key 10 is used without
  // the number, and an empty one falls back to the system text plus " (1603)".
  struct Case {
    std::uint32_t exitCode;
    std::optional<std::string> systemText;
    const char* message10;  // the catalogue's key 10; null: no key (the built-in default)
    std::string logPath;
    std::string failureText;
  } cases[] = {
      {2, std::string("File not found.\r\n"), "Failed, see %s.", "C:\\TEMP\\agent.log",
       "File not found. (2)"},
      {1234, std::nullopt, "Failed, see %s.", "C:\\TEMP\\agent.log",
       "Failed, see C:\\TEMP\\agent.log. (error 1234)"},
      {1234, std::nullopt, nullptr, "",
       "Installation failure.  Please check the setup log for detail. (error 1234)"},
      {1234, std::nullopt, "", "", "error 1234"},
      {1603, std::string("Fatal error during installation.\r\n"), "Failed, see %s.",
       "C:\\TEMP\\agent.log", "Failed, see C:\\TEMP\\agent.log."},
      {1603, std::string("Fatal error during installation.\r\n"), "", "",
       "Fatal error during installation. (1603)"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.exitCode) + " / " + (t.message10 ? t.message10 : "no key 10"));
    sim->ClearMailslotMessages();
    sim->SetSystemMessage(t.exitCode, t.systemText);
    // A null message10 writes a 1033 section with no key 10, so the worker must fall back to its
    // built-in default.
    SetupRes(t.message10 ? std::string("[1033]\n10=") + t.message10 + "\n" : "[1033]\n");
    app::SetupContext& c = app::Ctx();
    c.mode = app::RunMode::kMasterSetup;
    c.msiLogPath = t.logPath;
    RunInstaller(t.exitCode);
    ASSERT_FALSE(Statuses().empty());
    EXPECT_EQ(Statuses().back().code, 26u);
    EXPECT_EQ(Statuses().back().text, t.failureText);
  }
}

// The user's own /l log is the one the text sends the operator to, not LogFile's.
TEST_F(InstallResultTest, MessageTenNamesTheLogTheInstallerWrites) {
  SetupRes("[1033]\n10=Failed, see %s.\n");
  struct Case {
    const char* msiLogPath;
    const char* userLogPath;
    const char* failureText;
  } cases[] = {
      {"C:\\TEMP\\agent.log", "", "Failed, see C:\\TEMP\\agent.log."},
      {"", "C:\\logs\\mine.log", "Failed, see C:\\logs\\mine.log."},
      {"", "", "Failed, see ."},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.failureText);
    sim->ClearMailslotMessages();
    app::SetupContext& c = app::Ctx();
    c.mode = app::RunMode::kMasterSetup;
    c.msiLogPath = t.msiLogPath;
    c.userLogPath = t.userLogPath;
    RunInstaller(1603);
    EXPECT_EQ(Statuses().back().text, t.failureText);
  }
}

TEST_F(InstallResultTest, MessageTenFromTheLanguageSectionWithTheLogPath) {
  // SetUp chose language 1033 and the log path C:\TEMP\agent.log, which is why key 10 is read from
  // [1033] and the path lands in %s.
  SetupRes("[1033]\n10=Failed, see %s.\n");
  app::Ctx().mode = app::RunMode::kMasterSetup;
  RunInstaller(1603);
  EXPECT_EQ(Statuses().back().text, "Failed, see C:\\TEMP\\agent.log.");
}

// Without any text the number is the failure text: the run is reported as failed, never as
// installed.
TEST_F(InstallResultTest, EmptyMessageTenAndNoSystemTextReportTheNumber) {
  SetupRes("[1033]\n10=\n");
  sim->SetSystemMessage(1234, std::nullopt);
  app::Ctx().remoteStatus = 1;
  RunInstaller(1234);
  // remoteStatus is on but the mode is not master setup, so only host (S/T) statuses appear and no
  // P status is sent.
  EXPECT_EQ(Describe(), "5/1S 26/3T[error 1234] ");
  EXPECT_EQ(app::Ctx().exitCode, 1234u);
}

// A reboot DWORD of 1 under the root key turns an exit code of 0 into the restart report, code 30.
// The worker then deletes the value, so the next run starts without it.
TEST_F(InstallResultTest, ProductRestartRequestIsTakenAndRemoved) {
  sim->SetRegDword(kRootKey, "reboot", 1);
  app::Ctx().remoteStatus = 1;
  RunInstaller(0);
  EXPECT_EQ(Describe(), "5/1S 30/2S ");
  EXPECT_FALSE(sim->RegValueData(kRootKey, "reboot"));
}

// The order matters: the first run, with remoteStatus 1, must leave the file in place, and only
// then does the second run, with 0, delete it.
TEST_F(InstallResultTest, TemporaryConfigurationCopyIsRemovedOnlyInInteractiveRuns) {
  app::SetupContext& c = app::Ctx();
  c.setupIcfPath = "C:\\TEMP\\setup.icf";
  sim->WriteFileText(c.setupIcfPath, "[Install]\n");
  c.remoteStatus = 1;
  RunInstaller(0);
  EXPECT_TRUE(sim->Exists(c.setupIcfPath));
  c.remoteStatus = 0;
  RunInstaller(0);
  EXPECT_FALSE(sim->Exists(c.setupIcfPath));
}

// The root key exists after SetUp, so the first run logs success. Once the tree is deleted, the
// same step logs failure. The log accumulates across runs, so the second search only matches text
// from the second run.
TEST_F(InstallResultTest, PermissionStepIsLogged) {
  RunInstaller(0);
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("Success call AddPermissionToNTBRootReg() function.\r\n"), std::string::npos);
  sim->DeleteRegKeyTree(kRootKey);
  RunInstaller(0);
  log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("Failed call AddPermissionToNTBRootReg() function.\r\n"), std::string::npos);
}

// No exit code is registered for msiexec, so the worker cannot start it. exitCode is preset to 7
// to show that it is left alone. With rebootNeeded set, the failure code is 30 instead of 26, and
// a run that is neither master nor remote sends nothing.
TEST_F(InstallResultTest, InstallerThatCannotStartIsReportedQuoted) {
  struct Case {
    int masterSetup, remoteStatus, rebootNeeded;
    const char* statuses;
  } cases[] = {
      {1, 0, 0, "26/3P[\"Cannot load D:\\agent.msi.\"] "},
      {0, 1, 0, "26/3S "},
      {1, 1, 1, "30/3P[\"Cannot load D:\\agent.msi.\"] 30/3S "},
      {0, 0, 0, ""},
  };
  for (const Case& t : cases) {
    sim->ClearMailslotMessages();
    app::SetupContext& c = app::Ctx();
    c.mode = testing_support::ModeOf(0, t.masterSetup);
    c.remoteStatus = t.remoteStatus;
    c.rebootNeeded = t.rebootNeeded;
    c.exitCode = 7;
    c.setupIcfPath = "C:\\TEMP\\setup.icf";
    sim->WriteFileText(c.setupIcfPath, "[Install]\n");
    install::InstallWorker(nullptr);  // no msiexec.exe anywhere
    EXPECT_EQ(Describe(), t.statuses);
    EXPECT_EQ(c.exitCode, 7u);                 // untouched
    EXPECT_TRUE(sim->Exists(c.setupIcfPath));  // no after-install steps
  }
}

// One product's master setup meets another installation: when that one ends and the log
// shows this product installed, the master hears of a success, and the deployment tool
// still gets the installer's own 1618.
TEST_F(InstallResultTest, BusyInstallerEndingInSuccessIsReportedAsSuccess) {
  struct Case {
    const char* productCode;
    const char* statuses;
  } cases[] = {
      {"zodidez", "4/2P[] "},
      {"AGENT", "26/3P[Another installation is in progress. (1618)] "},
  };
  // The other installation is started before the run and joined after it, so the worker meets a
  // busy installer. Which statuses follow depends only on the context's productCode: one code
  // gives 4/2P[], the other the 1618 failure text.
  sim->SetSystemMessage(1618, std::string("Another installation is in progress."));
  sim->WriteFileText(app::Ctx().msiLogPath,
                     Utf16("Product: QV Norvale Tessmark Backup Agent for Microsoft SharePoint -- "
                           "Installation operation completed successfully."));
  for (const Case& t : cases) {
    SCOPED_TRACE(t.productCode);
    sim->ClearMailslotMessages();
    app::SetupContext& c = app::Ctx();
    c.mode = app::RunMode::kMasterSetup;
    c.productCode = t.productCode;
    os::Handle other = StartOtherInstallation(1200);
    RunInstaller(os::kMsiInstallInProgress);
    JoinOtherInstallation(other);
    EXPECT_EQ(Describe(), t.statuses);
    EXPECT_EQ(c.exitCode, os::kMsiInstallInProgress);
  }
}

// The product registered, by this run or an earlier version, gets its after-install steps
// even when this install failed.
TEST_F(InstallResultTest, AfterInstallStepsFollowTheRegistrationNotTheResult) {
  // The setup file names product descriptor AGENT, a plug-in exporting AfterUpgrade and one
  // post-install command, after.exe on the medium.
  SetupInf(
      "[Setup]\nProductDescriptor=AGENT\n[Upgrade]\nGUIDLL=plug.dll\n"
      "[PostInstall]\nCommand1=after.exe\n");
  sim->RegisterLibrary(kMedium + "plug.dll",
                       {{"AfterUpgrade", reinterpret_cast<void*>(&AfterUpgrade)}});
  sim->RegisterProgramExitCode(kMedium + "after.exe", 0);
  struct Case {
    bool registered;
    std::uint32_t exitCode;
    int afterUpgrade;
    std::size_t launches;  // the installer, then the post-install command
  } cases[] = {
      {true, 1603, 1, 2},
      {true, 0, 1, 2},
      {false, 0, 0, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.exitCode) + (t.registered ? " registered" : ""));
    g_afterUpgradeCalls = 0;
    // The Products subkey is rebuilt for each case, so registration depends only on that case's
    // flag. A registered product gets both steps even after exit 1603, and an unregistered one
    // launches only the installer.
    sim->DeleteRegKeyTree(std::string(kRootKey) + "\\Products");
    if (t.registered) sim->SetRegString(std::string(kRootKey) + "\\Products", "AGENT", "5.0");
    std::size_t before = sim->Launches().size();
    RunInstaller(t.exitCode);
    EXPECT_EQ(g_afterUpgradeCalls, t.afterUpgrade);
    ASSERT_EQ(sim->Launches().size() - before, t.launches);
    if (t.launches == 2) EXPECT_EQ(sim->Launches().back().programPath, "D:\\after.exe");
  }
}

TEST_F(InstallResultTest, WholeRunExitsWithTheInstallersCode) {
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  for (std::uint32_t code : {0u, 1603u, 3010u}) {
    // The context is reset for each code, so a previous launcher run's state cannot leak into the
    // next one. RunLauncher is expected to return the installer's code unchanged.
    app::ResetContext();
    sim->RegisterProgramExitCode(kSystemMsiexec, code);
    EXPECT_EQ(RunLauncher("/q"), static_cast<int>(code));
  }
}

}  // namespace
