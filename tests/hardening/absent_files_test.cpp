// What the launcher hands to another program (the installer, a component setup, a command's
// program) that is not there: another user could create it between the launcher's look and
// the program's own open, so it is not handed over. Each ending reads as that program's own
// failure would, without the program.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/setup_app.h"
#include "cls/remote_mailslot.h"
#include "core/setup_context.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class AbsentFilesTest : public LauncherTest {};

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += item + "|";
  return out;
}

TEST_F(AbsentFilesTest, AnAbsentFileIsNotHandedOverAndTheRunReadsAsItsProgramsFailure) {
  const std::string kEngine = kMedium + "engine.exe", kPre = kMedium + "pre.exe";
  // The engine setup that runs updates an engine too old for the product: a restart is due.
  struct Case {
    const char* what;
    const char* absent;  // the medium's file that is not there; empty: none
    bool madeAfterLook;  // another user makes it right after the launcher's look
    std::uint32_t exitCode;
    const char* notStarted;  // a text of the command line of no program started; empty: none
    const char* statuses;    // the status host's codes and levels
    const char* logged;      // a text of the setup log
  } cases[] = {
      {"all there", "", false, 3010, "", "27/1 29/1 5/1 30/2 ",
       "InstallWorker - starting msiexec.exe"},
      {"the product's package", "agent.msi", false, 1619, "/i \"D:\\agent.msi\"", "27/1 29/1 26/3 ",
       "the package D:\\agent.msi is not handed over: it is not there (system error 2)"},
      {"the product's transform", "1033.mst", false, 1624, "/i \"D:\\agent.msi\"",
       "27/1 29/1 26/3 ",
       "the language transform D:\\1033.mst is not handed over: it is not there"},
      // A failed component package is a failed step: the product still installs.
      {"the component package", "comp.msi", false, 3010, "/i \"D:\\comp.msi\"",
       "27/1 26/3 5/1 30/2 ",
       "the component package D:\\comp.msi is not handed over: it is not there"},
      {"the engine setup", "engine.exe", false, 0, "engine.exe", "29/1 5/1 4/2 ",
       "RunEngineSetup - Failed to launch D:\\engine.exe"},
      // What is made between the look and the program's open is not what was looked at.
      {"the product's package, made after the look", "agent.msi", true, 1619,
       "/i \"D:\\agent.msi\"", "27/1 29/1 26/3 ", "the package D:\\agent.msi is not handed over"},
      {"a pre-install program, made after the look", "pre.exe", true, 3010, "pre.exe",
       "27/1 29/1 5/1 30/2 ", "RunCommandAndWait - Failed to launch pre.exe"},
      // A pre-install command that cannot start does not stop the run.
      {"a pre-install program", "pre.exe", false, 3010, "pre.exe", "27/1 29/1 5/1 30/2 ",
       "RunCommandAndWait - Failed to launch pre.exe"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(kMedium + "setup.exe");
    machine->WriteFileText(kMedium + "setup.inf",
                           "[Setup]\nMSIPKG=agent.msi\n[PreInstall]\nCommand1=pre.exe\n"
                           "[Components]\nMSMSetup=comp.msi\nMSISetup=engine.exe\n");
    machine->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{2, 0, 0, 0});
    machine->RegisterProgramExitCode(kSystemMsiexec, 0);
    machine->RegisterProgramExitCode(kEngine, 0);
    machine->RegisterProgramExitCode(kPre, 0);
    for (const char* name : {"agent.msi", "1033.mst", "comp.msi", "engine.exe", "pre.exe"})
      machine->WriteFileText(kMedium + name, "the medium's");
    if (*t.absent != '\0') machine->DeleteFile(kMedium + t.absent);
    if (t.madeAfterLook)
      machine->SetSwapHook(kMedium + t.absent, [&t](os::SimMachine& m) {
        const std::string path = kMedium + t.absent;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0)
          m.RegisterProgramExitCode(path, 0);  // a program that would start
        else
          m.WriteFileText(path, "another user's");
      });

    EXPECT_EQ(static_cast<std::uint32_t>(RunLauncher("/q /rHOST")), t.exitCode);

    std::vector<std::string> started;
    for (const os::SimLaunch& launch : machine->Launches())
      started.push_back(launch.programPath + " " + launch.commandLine);
    if (*t.notStarted != '\0')
      EXPECT_EQ(Joined(started).find(t.notStarted), std::string::npos) << Joined(started);
    std::string statuses;
    for (const os::SimMailslotMessage& m : machine->MailslotMessages())
      if (std::optional<cls::StatusMessage> s = cls::DecodeStatus(m.data))
        statuses += std::to_string(s->code) + "/" + std::to_string(s->level) + " ";
    EXPECT_EQ(statuses, t.statuses);
    const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    EXPECT_NE(log.find(t.logged), std::string::npos) << log;
  }
}

}  // namespace
