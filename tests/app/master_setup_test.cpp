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

}  // namespace
