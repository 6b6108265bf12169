#include "tests/support/launcher_fixture.h"

#include "app/setup_app.h"

namespace testing_support {

std::string Utf16(const std::string& text) {
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

const std::string LauncherTest::kMedium = "D:\\";
const std::string LauncherTest::kSystemMsiexec = "C:\\WINDOWS\\system32\\msiexec.exe";

LauncherTest::LauncherTest() {
  app::ResetContext();
  sim->SetModuleFileName(kMedium + "setup.exe");
}

LauncherTest::~LauncherTest() { app::ResetContext(); }

void LauncherTest::UseMediumPaths() {
  app::SetupContext& c = app::Ctx();
  c.setupDir = kMedium;
  c.setupInfPath = kMedium + "setup.inf";
  c.setupResPath = kMedium + "setupres.ini";
}

int LauncherTest::RunLauncher(const std::string& commandLine) {
  app::CSetupApp theApp;
  return theApp.Run(commandLine);
}

os::Handle LauncherTest::StartOtherInstallation(std::uint32_t ms) {
  static const std::string kInProgress =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\InProgress";
  sim->MakeRegKey(kInProgress);
  return sim->StartThread(
      [this, ms] {
        sim->Sleep(ms);
        sim->DeleteRegKeyTree(kInProgress);
        return 0u;
      },
      0);
}

void LauncherTest::JoinOtherInstallation(os::Handle other) {
  sim->WaitForSingleObject(other, os::kInfinite);
  sim->CloseHandle(other);
}

std::vector<cls::StatusMessage> LauncherTest::Statuses() {
  std::vector<cls::StatusMessage> out;
  for (const os::SimMailslotMessage& m : sim->MailslotMessages())
    if (auto decoded = cls::DecodeStatus(m.data)) out.push_back(*decoded);
  return out;
}

}  // namespace testing_support
