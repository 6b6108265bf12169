// An elevated launcher whose medium lies in a folder others can write: what a file planted
// beside the medium or in the current folder can and cannot make it do.
#include <gtest/gtest.h>

#include <string>

#include "app/setup_app.h"
#include "app/setup_context.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class ElevatedTest : public LauncherTest {
 protected:
  // A program that must never run: it records that it did.
  void Plant(const std::string& path) {
    sim->RegisterProgram(path, [this, path](os::SimMachine&, const os::SimLaunch&) {
      plantedRan_.push_back(path);
      return 0u;
    });
  }
  std::vector<std::string> plantedRan_;
};

// The installer, the component package and the service registration: the system's msiexec.exe,
// whatever lies beside the launcher or in the current folder.
TEST_F(ElevatedTest, SystemProgramsAreStartedByTheirFullPath) {
  sim->MakeDirectory("C:\\cur");
  sim->SetCurrentDirectory("C:\\cur");
  Plant(kMedium + "msiexec.exe");
  Plant("C:\\cur\\msiexec.exe");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{3, 1, 4000, 0});
  SetupInf("[Setup]\nMSIPKG=agent.msi\n[Components]\nMSMSetup=comp.msi\n");
  sim->WriteFileText(kMedium + "comp.msi", "package");

  EXPECT_EQ(RunLauncher("/q"), 0);
  EXPECT_TRUE(plantedRan_.empty());
  // The component package, the product and the service registration that follows it.
  ASSERT_EQ(sim->Launches().size(), 3u);
  for (const os::SimLaunch& launch : sim->Launches())
    EXPECT_EQ(launch.programPath, kSystemMsiexec) << launch.commandLine;
}

// A medium in "...\Downloads\Sample Medium\": its commands start the medium's programs, never
// "...\Downloads\Sample.exe", and the program is quoted on their command lines.
TEST_F(ElevatedTest, BlankInTheMediumsPathStartsTheMediumsProgram) {
  const std::string downloads = "C:\\Users\\Public\\Downloads\\";
  const std::string medium = downloads + "Sample Medium\\";
  sim->SetModuleFileName(medium + "setup.exe");
  Plant(downloads + "Sample.exe");
  sim->RegisterProgramExitCode(medium + "tools\\step.exe", 0);
  sim->RegisterProgramExitCode(medium + "msisetup.exe", 0);
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{2, 0, 0, 0});
  sim->WriteFileText(medium + "setup.inf",
                     "[Setup]\nMSIPKG=agent.msi\n[PreInstall]\nCommand1=tools\\step.exe /pre\n"
                     "[Components]\nMSISetup=msisetup.exe\n");

  app::CSetupApp theApp;
  theApp.Run("/q");
  EXPECT_TRUE(plantedRan_.empty());
  std::vector<std::string> started;
  for (const os::SimLaunch& launch : sim->Launches())
    started.push_back(launch.programPath + " | " + launch.commandLine);
  const std::vector<std::string> expected = {
      medium + "msisetup.exe | \"" + medium + "msisetup.exe\" /Q",
      medium + "tools\\step.exe | \"" + medium + "tools\\step.exe\" /pre",
  };
  ASSERT_GE(started.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(started.begin(), started.begin() + 2), expected);
}

}  // namespace
