// A master setup pushes the product to a machine that it has prepared itself: the launcher
// runs nothing but the product's installer there, and the configuration file it is given
// is the one the install sees.
#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

const std::string kMaster = "MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf PRODNAME=AGENT";

class MasterSetupTest : public LauncherTest {
 protected:
  MasterSetupTest() {
    sim->WriteFileText("C:\\m\\setup.icf", "[Base]\nProductPath=C:\\Named\\\n");
    sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  }
  // What was started from the given launch on: the package of an installer, else the
  // command line.
  std::vector<std::string> Started(std::size_t from) {
    std::vector<std::string> started;
    for (std::size_t i = from; i < sim->Launches().size(); ++i) {
      const std::string& line = sim->Launches()[i].commandLine;
      std::size_t quote = line.find('"');
      started.push_back(quote == std::string::npos
                            ? line
                            : line.substr(quote + 1, line.find('"', quote + 1) - quote - 1));
    }
    return started;
  }
};

TEST_F(MasterSetupTest, RunsNeitherTheEngineSetupNorTheComponentSetup) {
  SetupInf(
      "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n"
      "[Components]\nMSISetup=engine\\update.exe\nMSMSetup=comp\\c.msi\n");
  sim->WriteFileText(kMedium + "comp\\c.msi", "package");
  sim->RegisterProgramExitCode(kMedium + "engine\\update.exe", 0);
  sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{2, 0, 0, 0});
  struct Case {
    std::string args;
    std::vector<std::string> started;
  } cases[] = {
      // The same medium run by hand updates the engine and installs the component first.
      {"/q", {"D:\\engine\\update.exe /Q", "D:\\comp\\c.msi", "D:\\agent.msi"}},
      {kMaster, {"D:\\agent.msi"}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    std::size_t before = sim->Launches().size();
    app::ResetContext();
    RunLauncher(t.args);
    EXPECT_EQ(Started(before), t.started);
  }
}

TEST_F(MasterSetupTest, NamedConfigurationFileIsTheOneTheInstallSees) {
  SetupInf("[Setup]\nMSIPKG=agent.msi\nProductDescriptor=NorvaleTB\n");
  sim->WriteFileText(kMedium + "setup.icf", "[Base]\nProductPath=C:\\Medium\\\n");
  EXPECT_EQ(RunLauncher(kMaster), 0);
  ASSERT_EQ(sim->Launches().size(), 1u);
  EXPECT_EQ(sim->Launches()[0].environment.at("PATH"),
            "C:\\WINDOWS\\system32;C:\\WINDOWS;C:\\Named\\");
  EXPECT_EQ(app::Ctx().setupIcfPath, "C:\\m\\setup.icf");
  EXPECT_FALSE(sim->Exists("C:\\TEMP\\setup.icf"));  // no copy made
  EXPECT_TRUE(sim->Exists("C:\\m\\setup.icf"));      // and the master's file is kept
}

// The language rule holds in every run mode: a quiet run and a master setup take
// LanguageID from setup.icf, and the installer opens the bare "TRANSFORMS=<id>.mst" beside
// the package. A transform there, or a language folder, that another user added is not
// applied: the run takes 1033.
TEST_F(MasterSetupTest, LanguageAddedByAnotherUserGetsNoTransformInAnyRunMode) {
  struct Case {
    const char* what;
    const char* otherUsersFile;  // null: none
    const char* transforms;      // what the installer's command line holds
  } cases[] = {
      {"nothing added", nullptr, "TRANSFORMS=1041.mst"},
      {"the transform beside the package", "D:\\pkg\\1041.mst", "TRANSFORMS=1033.mst"},
      {"the language folder", "D:\\1041", "TRANSFORMS=1033.mst"},
  };
  for (const std::string& args : {std::string("/q"), kMaster}) {
    for (const Case& t : cases) {
      SCOPED_TRACE(args + ": " + t.what);
      os::ScopedSimMachine machine;
      app::ResetContext();
      machine->RegisterProgramExitCode(kSystemMsiexec, 0);
      machine->WriteFileText(kMedium + "setup.inf",
                             "[Setup]\nMSIPKG=pkg\\agent.msi\nMultiLanguage=1\n");
      machine->WriteFileText(kMedium + "pkg\\agent.msi", "package");
      for (const char* id : {"1033", "1041"}) {
        machine->WriteFileText(kMedium + id + "\\readme.txt", "");
        machine->WriteFileText(kMedium + "pkg\\" + id + ".mst", "transform");
      }
      machine->WriteFileText(kMedium + "setup.icf", "[Install]\nLanguageID=1041\n");
      machine->WriteFileText("C:\\m\\setup.icf", "[Install]\nLanguageID=1041\n");
      if (t.otherUsersFile != nullptr)
        machine->SetFileOwner(t.otherUsersFile, os::kSimOtherUserSid);
      RunLauncher(args);
      ASSERT_FALSE(machine->Launches().empty());
      const std::string& line = machine->Launches().back().commandLine;
      EXPECT_NE(line.find(t.transforms), std::string::npos) << line;
      if (t.otherUsersFile != nullptr) {
        const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
        EXPECT_NE(log.find("language 1041 is not applied; 1033 is used"), std::string::npos) << log;
      }
    }
  }
}

}  // namespace
