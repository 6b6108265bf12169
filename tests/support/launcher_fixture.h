// A simulated machine with a medium in D:\ and a fresh setup context, for tests that run
// the launcher's own routines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cls/status_message.h"
#include "core/setup_context.h"
#include "os/sim/sim_machine.h"

namespace testing_support {

// The run mode that the two old flags spelt: a master setup is unattended too.
inline app::RunMode ModeOf(int quiet, int masterSetup) {
  return masterSetup ? app::RunMode::kMasterSetup
         : quiet     ? app::RunMode::kQuiet
                     : app::RunMode::kFull;
}

// ASCII text as the UTF-16 little-endian bytes that the installer writes to its log.
std::string Utf16(const std::string& text);

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest();
  ~LauncherTest() override;

  // Files of the medium, beside the program (D:\). setup.inf comes with the packages it
  // names (MSIPKG, MINORPKG, MSMSetup) and the transform 1033.mst beside the
  // product's, where they are not there yet: the launcher hands over no file that is absent.
  void SetupInf(const std::string& content);

 public:
  // The files that `inf`, a medium's setup.inf, names, in `folder` (its setup.exe's).
  static void GiveMediumItsFiles(os::SimMachine& machine, const std::string& folder,
                                 const std::string& inf);

 protected:
  void SetupRes(const std::string& content) {
    sim->WriteFileText(kMedium + "setupres.ini", content);
  }
  // Points the context's paths at the medium, as start-up does.
  void UseMediumPaths();

  // Runs the whole launcher with the given arguments; answers the process exit code.
  int RunLauncher(const std::string& commandLine);

  // Another installation in progress (the Windows Installer's InProgress key), ended by a
  // thread of its own after `ms` of the virtual clock; JoinOtherInstallation waits for it.
  os::Handle StartOtherInstallation(std::uint32_t ms);
  void JoinOtherInstallation(os::Handle other);

  // The status messages written so far, decoded.
  std::vector<cls::StatusMessage> Statuses();

  static const std::string kMedium;  // "D:\"
  // The Windows Installer the launcher starts: the system folder's, never one beside it.
  static const std::string kSystemMsiexec;
  os::ScopedSimMachine sim;
};

}  // namespace testing_support
