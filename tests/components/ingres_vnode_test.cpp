#include "components/ingres_vnode.h"

#include <gtest/gtest.h>

#include "tests/components/components_fixture.h"

namespace {

using testing_support::ComponentsTest;

constexpr const char* kScript = "C:\\Program Files\\QV\\Ingres [EI]\\addvnode1.vn";
constexpr const char* kCmd = "C:\\WINDOWS\\system32\\cmd.exe";
constexpr const char* kVnodeIcf = "KDBHost=DBSRV\nKDBUser=ingres\nKDBPassword=pw 1\nKDBID=XY\n";
constexpr const char* kScriptText =
    "create global connection DBSRVvn1 DBSRV wintcp XY\r\n"
    "create global login DBSRVvn1 ingres pw 1\r\n";

class IngresVnodeTest : public ComponentsTest {
 protected:
  IngresVnodeTest() { sim->MakeDirectory(kIngresDir); }

  // The command interpreter, noting the script as netutil would read it.
  void RegisterCmd(std::uint32_t exitCode, const std::string& scriptPath = kScript) {
    sim->RegisterProgram(kCmd,
                         [this, exitCode, scriptPath](os::SimMachine& m, const os::SimLaunch&) {
                           seenScript = m.ReadFileText(scriptPath).value_or("<missing>");
                           seenAccess = m.PrivateAccess(scriptPath);
                           return exitCode;
                         });
  }

  std::string seenScript;
  std::optional<std::vector<std::string>> seenAccess;  // the script's private list
};

TEST_F(IngresVnodeTest, NetutilRunsHiddenOnTheScriptWhichIsThenRemoved) {
  Icf(kVnodeIcf);
  sim->WriteFileText(kScript, std::string(600, 'x') + "\r\nold line\r\n");  // longer, replaced
  for (std::uint32_t netutilExit : {0u, 1u}) {
    RegisterCmd(netutilExit);
    EXPECT_EQ(components::CreateIngresVnode(), 1) << netutilExit;
    EXPECT_EQ(seenScript, kScriptText);
    // Only SYSTEM, Administrators and the launcher's user may open it while netutil reads.
    EXPECT_EQ(seenAccess,
              (std::vector<std::string>{os::kSystemSid, os::kAdministratorsSid, os::kSimUserSid}));
    EXPECT_FALSE(sim->Exists(kScript));  // the database password does not stay on disk
  }
  sim->SetSystemDirectory("C:\\nocmd");  // the interpreter cannot be started
  EXPECT_EQ(components::CreateIngresVnode(), 1);
  EXPECT_FALSE(sim->Exists(kScript));
  ASSERT_EQ(sim->Launches().size(), 2u);
  const os::SimLaunch& run = sim->Launches()[0];
  EXPECT_TRUE(run.viaShellExecute);
  EXPECT_EQ(run.programPath, kCmd);
  EXPECT_EQ(run.parameters,
            "/D /C \"\"C:\\Program Files\\QV\\Ingres [EI]\\ingres\\bin\\netutil\" -file "
            "addvnode1.vn\"");
  EXPECT_EQ(run.workDir, kIngresDir);
  EXPECT_EQ(run.show, 0);  // hidden
  EXPECT_TRUE(Logged("Setup.exe: Create a VNode script"));
  EXPECT_TRUE(Logged("Setup.exe: Run netutil command to create vnode"));
}

// A script an earlier run left hidden or read-only is written all the same.
TEST_F(IngresVnodeTest, HiddenOrReadOnlyOldScriptIsReplaced) {
  Icf(kVnodeIcf);
  const std::uint32_t kinds[] = {os::kFileAttributeReadOnly, os::kFileAttributeHidden,
                                 os::kFileAttributeReadOnly | os::kFileAttributeHidden};
  for (std::uint32_t attributes : kinds) {
    sim->WriteFileText(kScript, "old line\r\n");
    sim->SetFileAttributes(kScript, attributes);
    RegisterCmd(0);
    EXPECT_EQ(components::CreateIngresVnode(), 1) << attributes;
    EXPECT_EQ(seenScript, kScriptText) << attributes;
    EXPECT_FALSE(sim->Exists(kScript)) << attributes;
  }
}

TEST_F(IngresVnodeTest, MissingKdbInformationMakesNoVnode) {
  struct Case {
    const char* icf;
    std::optional<std::string> scriptBefore;
    std::optional<std::string> scriptAfter;
  } cases[] = {
      {"KDBHost=DBSRV\nKDBUser=ingres\nKDBPassword=pw\n", std::nullopt, ""},
      {"KDBHost=DBSRV\nKDBUser=ingres\nKDBPassword=pw\n", "kept\r\n", "kept\r\n"},
      {"KDBUser=ingres\nKDBPassword=pw\nKDBID=XY\n", std::nullopt, ""},
      {"KDBHost=DBSRV\nKDBPassword=pw\nKDBID=XY\n", std::nullopt, ""},
      {"KDBHost=DBSRV\nKDBUser=ingres\nKDBID=XY\n", std::nullopt, ""},
  };
  RegisterCmd(0);
  for (const Case& t : cases) {
    sim->DeleteFile(kScript);
    if (t.scriptBefore) sim->WriteFileText(kScript, *t.scriptBefore);
    Icf(t.icf);
    EXPECT_EQ(components::CreateIngresVnode(), 0) << t.icf;
    EXPECT_EQ(sim->ReadFileText(kScript), t.scriptAfter) << t.icf;
  }
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_TRUE(Logged("Setup.exe: Can not get KDB information. Vnode won't be created.\n"));
}

TEST_F(IngresVnodeTest, WithoutProgramFilesTheRootIsUsedAndAScriptThatCannotBeOpenedMakesNoVnode) {
  Icf(kVnodeIcf);
  sim->DeleteRegKeyTree("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
  sim->SetCurrentDirectory("C:\\");
  RegisterCmd(0, "C:\\addvnode1.vn");
  // Without Program Files the script lands in the root of the current drive.
  EXPECT_EQ(components::CreateIngresVnode(), 1);
  EXPECT_EQ(seenScript, kScriptText);
  ASSERT_EQ(sim->Launches().size(), 1u);
  EXPECT_EQ(sim->Launches()[0].parameters,
            "/D /C \"\"\\ingres\\bin\\netutil\" -file addvnode1.vn\"");

  sim->SetRegString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
                    "C:\\nowhere");
  EXPECT_EQ(components::CreateIngresVnode(), 0);
  EXPECT_TRUE(Logged("Setup.exe: Can NOT create a VNode script."));
  EXPECT_EQ(sim->Launches().size(), 1u);
}

// A script that another user put into the Ingres folder is neither replaced nor handed to
// netutil, and no password is written.
TEST_F(IngresVnodeTest, ScriptAnotherUserPutThereIsLeftAlone) {
  Icf(kVnodeIcf);
  sim->WriteFileText(kScript, "create global login x y z\r\n");
  sim->SetFileOwner(kScript, os::kSimOtherUserSid);
  RegisterCmd(0);
  EXPECT_EQ(components::CreateIngresVnode(), 0);
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_EQ(sim->ReadFileText(kScript), "create global login x y z\r\n");
  EXPECT_TRUE(Logged("Setup.exe: Can NOT create a VNode script."));
}

// The script netutil reads is the one just written: it is held (others may read it, nobody
// may write, rename or delete it) until netutil has read it, and it is never written
// through a junction put in place of a folder of its path.
TEST_F(IngresVnodeTest, ScriptIsHeldUntilReadAndNeverWrittenThroughAJunction) {
  const std::string kElsewhere = "C:\\Elsewhere";
  struct Case {
    const char* what;
    bool junction;  // the Ingres folder is a junction to C:\Elsewhere
    int result;
    const char* logged;
  } cases[] = {
      {"another user tries to replace it while netutil runs", false, 1,
       "Setup.exe: Run netutil command to create vnode"},
      {"the Ingres folder is a junction", true, 0,
       "Setup.exe: Can NOT create a VNode script: C:\\Program Files\\QV\\Ingres [EI] is a "
       "link."},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const std::size_t launchesBefore = sim->Launches().size();
    Icf(kVnodeIcf);
    if (!sim->Exists(kElsewhere)) sim->MakeDirectory(kElsewhere);
    if (t.junction) {
      sim->MoveElsewhere(kIngresDir, std::string(kIngresDir) + ".old");
      sim->MakeJunction(kIngresDir, kElsewhere);
    }
    bool replaced = true;
    sim->RegisterProgram(kCmd, [&](os::SimMachine& m, const os::SimLaunch&) {
      replaced = m.MoveElsewhere(kScript, kElsewhere + "\\taken.vn");
      seenScript = m.ReadFileText(kScript).value_or("<missing>");
      return 0u;
    });
    EXPECT_EQ(components::CreateIngresVnode(), t.result);
    EXPECT_TRUE(Logged(t.logged));
    if (!t.junction) {
      EXPECT_FALSE(replaced);
      EXPECT_EQ(seenScript, kScriptText);
    } else {
      EXPECT_EQ(sim->Launches().size(), launchesBefore);  // netutil is not started
      EXPECT_FALSE(sim->Exists(kElsewhere + "\\addvnode1.vn"));
    }
  }
}

}  // namespace
