/*
 * Tests of the after-install steps, each run against the simulated machine: the fixture's `sim` or
 * a fresh `ScopedSimMachine` per case is set up, one `install::` function is called, and its
 * result, the simulated clock, the started programs and the setup log are checked. The cases cover
 * whether the product's registry descriptor counts as installed, how the product folder joins the
 * system PATH, how the installer log's UTF-16 tail becomes text, and how the wait on another
 * installation polls and reads that tail. The rest cover granting the product root key to group
 * 551 and registering the installer service again.
 */
#include "install/after_install.h"

#include <gtest/gtest.h>

#include "cls/kelm_registry.h"
#include "core/setup_log.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;
using testing_support::Utf16;

// The tail check needs this product line as well as the success text; the "other product" case
// below shows that a different product name is not taken.
const std::string kProductLine =
    "Product: QV Norvale Tessmark Backup Agent for Microsoft SharePoint --";
const std::string kSuccess = "Installation operation completed successfully";
const std::string kLog = "C:\\logs\\agent.log";

// `SetupLog` reads the launcher's own log at `app::SetupLogPath()`, and `Logged` looks for a
// substring anywhere in it, so a line left by an earlier step of the same test also counts.
class AfterInstallTest : public LauncherTest {
 protected:
  const std::string kRoot = cls::CKelmRegistry::m_sTessmarkKey;
  AfterInstallTest() { UseMediumPaths(); }
  std::string SetupLog() { return sim->ReadFileText(app::SetupLogPath()).value_or(""); }
  bool Logged(const std::string& line) { return SetupLog().find(line) != std::string::npos; }
};

TEST_F(AfterInstallTest, ProductIsInstalledWhenItsDescriptorIsRegistered) {
  struct InstalledCase {
    const char* inf;
    std::optional<std::size_t> valueBytes;  // under Products\AGENT
    int expected;
  };
  // Blanks around ProductDescriptor are trimmed, so "  AGENT " finds the AGENT value; 10 and 49
  // bytes count as installed, 60 bytes does not, and a missing value or descriptor gives 0.
  const InstalledCase cases[] = {
      {"[Setup]\nProductDescriptor=  AGENT \n", 10, 1},
      {"[Setup]\nProductDescriptor=AGENT\n", 49, 1},
      {"[Setup]\nProductDescriptor=AGENT\n", 60, 0},  // longer than the read allows
      {"[Setup]\nProductDescriptor=AGENT\n", std::nullopt, 0},
      {"[Setup]\n", 10, 0},
  };
  for (const InstalledCase& c : cases) {
    SCOPED_TRACE(c.inf);
    // Each case rebuilds the Products key, so a value from the case before cannot make this one
    // pass.
    sim->DeleteRegKeyTree(kRoot);
    sim->MakeRegKey(kRoot + "\\Products");
    if (c.valueBytes)
      sim->SetRegValue(kRoot + "\\Products", "AGENT", os::kRegBinary,
                       std::string(*c.valueBytes, 'x'));
    SetupInf(c.inf);
    EXPECT_EQ(install::IsProductInstalled(), c.expected);
  }
}

// An empty system PATH still gets the separator, giving ";C:\Program Files\Product\"; %SystemRoot%
// is expanded from the launcher's environment before the folder is appended.
TEST_F(AfterInstallTest, ProductFolderFollowsTheSystemPath) {
  const std::string env = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  sim->SetEnvironmentVariable("SystemRoot", std::string("C:\\WINDOWS"));
  sim->SetEnvironmentVariable("PATH", std::string("C:\\user"));
  sim->SetRegValue(env, "PATH", os::kRegExpandSz, "");
  install::AddProductPathToPath("C:\\Program Files\\Product\\");
  EXPECT_EQ(sim->GetEnvironmentVariable("PATH"), ";C:\\Program Files\\Product\\");  // empty
  sim->SetRegValue(env, "PATH", os::kRegExpandSz, "%SystemRoot%\\system32;%SystemRoot%");
  install::AddProductPathToPath("C:\\Program Files\\Product\\");
  EXPECT_EQ(sim->GetEnvironmentVariable("PATH"),
            "C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\Program Files\\Product\\");
  // Without a PATH value to read, the folder is added to the launcher's own.
  sim->SetEnvironmentVariable("PATH", std::string("C:\\user"));
  sim->DeleteRegKeyTree(env);
  sim->MakeRegKey(env);
  install::AddProductPathToPath("C:\\P\\");
  EXPECT_EQ(sim->GetEnvironmentVariable("PATH"), "C:\\user;C:\\P\\");
  sim->SetRegAccessDenied(env, true);
  sim->SetEnvironmentVariable("PATH", std::string("C:\\user"));
  install::AddProductPathToPath("C:\\P\\");
  EXPECT_EQ(sim->GetEnvironmentVariable("PATH"), "C:\\user");
}

TEST_F(AfterInstallTest, LogTailIsReadAsUtf16) {
  struct TailCase {
    std::string bytes;
    std::string text;
  };
  // Units are little-endian: 0xE9 0x00 is é. The unit 0x3041 has no ANSI form, so its low byte
  // 0x41 "A" is kept. "odd" is the unit 0x646F, which gives its low byte "o", and the lone "d" is
  // dropped.
  const TailCase cases[] = {
      {Utf16("ok"), "ok"},
      {Utf16("caf") + std::string("\xe9\0", 2), "caf\xe9"},
      {std::string("\x41\x30\x42\0", 4), "AB"},  // no ANSI form: the unit's low byte
      {"odd", "o"},                              // a last half unit is dropped
  };
  for (const TailCase& c : cases) EXPECT_EQ(install::ConvertLogTail(c.bytes), c.text);
  // 5000 characters in give exactly 4000 out, the tail's bound.
  EXPECT_EQ(install::ConvertLogTail(Utf16(std::string(5000, 'a'))).size(), 4000u);
}

TEST_F(AfterInstallTest, WaitForTheOtherInstallationThenCheckTheLogTail) {
  struct LogCase {
    const char* name;
    std::string log;
    int expected;
  };
  // In UTF-16 the 3000 filler characters take 6000 bytes. Success text written before them falls
  // outside the tail the check reads, while text written after them falls inside it.
  const std::string filler(3000, '.');
  const LogCase cases[] = {
      {"success", Utf16(kProductLine + " " + kSuccess), 1},
      {"other product", Utf16("Product: Other --" + kSuccess), 0},
      {"not UTF-16", kProductLine + kSuccess, 0},
      {"in the tail", Utf16(filler + kProductLine + kSuccess), 1},
      {"before the tail", Utf16(kProductLine + kSuccess + filler), 0},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.name);
    sim->WriteFileText(kLog, c.log);
    std::uint64_t start = sim->NowMs();
    // The other installation ends after the third poll.
    os::Handle other = StartOtherInstallation(1200);
    EXPECT_EQ(install::WaitCheckInstallStatus(kLog), c.expected);
    JoinOtherInstallation(other);
    EXPECT_EQ(sim->NowMs() - start, 1500u + 1000u);
    EXPECT_TRUE(Logged("WaitCheckInstallStatus - log file " + kLog));
    EXPECT_TRUE(
        Logged(std::string("WaitCheckInstallStatus - end with ") + (c.expected ? "ok" : "fail")));
  }
}

// The installer log named by LogFile is started afresh by each run: an earlier run's success
// left in it is not taken for this run's when a pushed install met another installation.
TEST_F(AfterInstallTest, LogTailCheckSeesOnlyThisRun) {
  // msiexec returns 1618, the installer's "another installation is in progress" code, which sends
  // the run into the wait and the tail check on LogFile.
  SetupInf("[Setup]\nMSIPKG=agent.msi\nLogFile=" + kLog + "\n");
  const std::string earlierRun = Utf16(kProductLine + " " + kSuccess);
  sim->WriteFileText(kLog, earlierRun);
  sim->RegisterProgramExitCode(kSystemMsiexec, 1618);
  // The other installation is seen, and ends while the launcher waits for it.
  os::Handle other = StartOtherInstallation(1200);
  EXPECT_EQ(RunLauncher("MASTERSETUP=1 PRODNAME=ZODIDEZ"), 1618);
  JoinOtherInstallation(other);
  const std::string log = sim->ReadFileText(kLog).value_or("");
  // `rfind` from position 0 is a prefix test: the file now begins with this run's parameter line,
  // and the earlier success is gone, so the check ends with fail.
  EXPECT_EQ(log.rfind("Parameter: MASTERSETUP=1 PRODNAME=ZODIDEZ\n", 0), 0u) << log;
  EXPECT_EQ(log.find(earlierRun), std::string::npos);
  EXPECT_TRUE(Logged("WaitCheckInstallStatus - end with fail"));
  std::vector<std::string> reported;
  for (const cls::StatusMessage& m : Statuses())
    reported.push_back(std::to_string(m.code) + "/" + std::to_string(m.level));
  EXPECT_EQ(reported, (std::vector<std::string>{"34/1", "5/1", "26/3", "26/3"}));
}

// The log holds a success, but the other installation never appears. After 600 polls of 500 ms,
// that is 300000 ms, the result is 0, and no "log file" line shows that the log was never read.
TEST_F(AfterInstallTest, OtherInstallationNeverSeenGivesUpAfter600Polls) {
  sim->WriteFileText(kLog, Utf16(kProductLine + kSuccess));
  std::uint64_t start = sim->NowMs();
  EXPECT_EQ(install::WaitCheckInstallStatus(kLog), 0);
  EXPECT_EQ(sim->NowMs() - start, 600u * 500u);
  EXPECT_TRUE(Logged("WaitCheckInstallStatus - begin"));
  EXPECT_FALSE(Logged("WaitCheckInstallStatus - log file"));
  EXPECT_TRUE(Logged("WaitCheckInstallStatus - end with fail"));
}

TEST_F(AfterInstallTest, BackupOperatorsAreGrantedTheProductRootKey) {
  const std::string open32 =
      "AddPermissionToNTBRootReg - 32bit Application Access 32bit registry. KEY_ALL_ACCESS";
  const std::string open64 =
      "AddPermissionToNTBRootReg - 64bit Application Access 64bit registry. KEY_ALL_ACCESS";
  const std::string open32to64 =
      "AddPermissionToNTBRootReg - 32bit Application Access 64bit registry. "
      "KEY_ALL_ACCESS|KEY_WOW64_64KEY";
  const std::string added =
      "AddPermissionToNTBRootReg - Success to add the Security Permission On the Registry.";
  const std::string already =
      "AddPermissionToNTBRootReg - Security Permission already added On the Registry.";
  const std::string failed =
      "AddPermissionToNTBRootReg - Failed to add the Security Permission On the Registry.";
  const std::string cannotOpen =
      "AddPermissionToNTBRootReg - Can not open the registry for add access permission.";
  const std::string wowRoot = "SOFTWARE\\Wow6432Node\\Quorvane\\Norvale Tessmark";
  struct GrantCase {
    const char* name;
    bool windows64;
    std::string keyAt;  // as a 64-bit program sees it; empty: no key
    std::optional<std::uint32_t> granted;
    bool unreadable;
    int expected;
    std::vector<std::string> lines;
  };
  // The "already" case starts with `kKeyRead` granted, which counts as already added. 0x2 alone
  // does not count, so the grant is added. When the key's security is unreadable, the grant fails.
  // A key only under Wow6432Node on 32-bit Windows is reached through the 64-bit-registry line.
  const GrantCase cases[] = {
      {"add", false, kRoot, std::nullopt, false, 1, {open32, added}},
      {"already", false, kRoot, os::kKeyRead, false, 1, {open32, already}},
      {"other bits only", false, kRoot, 0x2u, false, 1, {open32, added}},
      {"grant fails", false, kRoot, std::nullopt, true, 0, {open32, failed}},
      {"other view", false, wowRoot, std::nullopt, false, 1, {open64, added}},
      {"64-bit view", true, kRoot, std::nullopt, false, 1, {open32to64, added}},
      {"no key", false, "", std::nullopt, false, 0, {cannotOpen}},
  };
  for (const GrantCase& c : cases) {
    SCOPED_TRACE(c.name);
    os::ScopedSimMachine machine;
    machine->Set64BitWindows(c.windows64);
    if (!c.keyAt.empty()) {
      machine->MakeRegKey(c.keyAt);
      machine->SetRegBuiltinGroupAccess(c.keyAt, 551, c.granted);
      machine->SetRegSecurityUnreadable(c.keyAt, c.unreadable);
    }
    EXPECT_EQ(install::AddPermissionToNTBRootReg(), c.expected);
    std::string log = machine->ReadFileText(app::SetupLogPath()).value_or("");
    std::size_t lines = 0;
    // The '\n' count must equal the expected lines exactly, so a case that logs an extra line
    // fails, and each expected line must end with "\r\n".
    for (std::size_t at = log.find('\n'); at != std::string::npos; at = log.find('\n', at + 1))
      ++lines;
    EXPECT_EQ(lines, c.lines.size()) << log;
    for (const std::string& line : c.lines)
      EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line;
    // After a successful grant, bit 0x1 of group 551's access is set, whatever bits the case
    // started with.
    if (c.expected == 1 && !c.keyAt.empty())
      EXPECT_EQ(machine->RegBuiltinGroupAccess(c.keyAt, 551).value_or(0) & 1u, 1u);
  }
}

TEST_F(AfterInstallTest, InstallerServiceIsRegisteredAgainWhenItsClassIsMissing) {
  const std::string msiexec = "C:\\WINDOWS\\system32\\Msiexec.exe";
  struct ServiceCase {
    const char* name;
    bool classKey;
    os::FileVersion msi;
    bool runs;
  };
  // Only a missing IMsiServer class with msi.dll 4.5 starts Msiexec.exe /regserver; with version
  // 2.0 nothing is started even though the class is missing.
  const ServiceCase cases[] = {
      {"registered", true, {4, 5, 0, 0}, false},
      {"engine too old", false, {2, 0, 0, 0}, false},
      {"missing", false, {4, 5, 0, 0}, true},
  };
  for (const ServiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    os::ScopedSimMachine machine;
    if (c.classKey) machine->MakeRegKey("SOFTWARE\\Classes\\IMsiServer");
    machine->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", c.msi);
    machine->RegisterProgramExitCode(msiexec, 0, 70000);  // longer than the wait
    install::RegisterMsiServerIfMissing();
    ASSERT_EQ(machine->Launches().size(), c.runs ? 1u : 0u);
    if (!c.runs) continue;
    EXPECT_EQ(machine->Launches()[0].commandLine, msiexec + " /regserver");
    EXPECT_EQ(machine->Launches()[0].workDir, "C:\\WINDOWS\\system32");
    // The program runs 70000 ms, yet the clock stands at 60000 + 2000, so the wait stops at its
    // own limit, not at the program's end.
    EXPECT_EQ(machine->NowMs(), 60000u + 2000u);
  }
}

}  // namespace
