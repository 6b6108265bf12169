/*
 * Checks CheckSingleInstance on a fresh simulated machine per case, writing setup.inf's
 * ProductName and a message catalogue, optionally holding a mutex under some name elsewhere, and
 * setting language and quiet mode in the context. Each case then checks the refusal flag, whether
 * the guard handle is kept, the message box shown if any, and that no mailslot message went out.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/setup_app.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// Sections are keyed by language number: only 1033 has message 9014, so a refused run in 1031
// shows no box.
constexpr const char* kCatalogue =
    "[1033]\n"
    "AGENT=Backup Agent\n"
    "BAD=Backup\\Agent\n"
    "TWOLINES=Backup\\nAgent\n"
    "9014=Setup detects another %s setup program is already running!\\nPlease close it.\n"
    "[1031]\n"
    "AGENT=Backup Agent\n";
// The catalogue's "\\n" is a line break.
constexpr const char* kAlreadyRunning =
    "Setup detects another Backup Agent setup program is already running!\nPlease close it.";

using SingleInstanceTest = LauncherTest;

TEST_F(SingleInstanceTest, SecondSetupOfAProductIsRefused) {
  // quiet and refused are 0/1 flags; refused is compared directly with CheckSingleInstance's int
  // result.
  struct Case {
    const char* what;
    const char* productName;  // setup.inf's ProductName
    const char* heldElsewhere;
    const char* language;
    int quiet;
    int refused;
    const char* box;  // null: no box
  } cases[] = {
      {"free", "%AGENT%", nullptr, "1033", 0, 0, nullptr},
      {"held: message 9014", "%AGENT%", "Backup Agent", "1033", 0, 1, kAlreadyRunning},
      {"held, quiet: silent", "%AGENT%", "Backup Agent", "1033", 1, 1, nullptr},
      {"held, no 9014 in the language's own section: silent", "%AGENT%", "Backup Agent", "1031", 0,
       1, nullptr},
      {"unknown key: the guard is named NULL", "%NOSUCH%", "NULL", "1033", 1, 1, nullptr},
      {"short value: the raw name", "XY", "XY", "1033", 1, 1, nullptr},
      {"another product's setup does not matter", "%AGENT%", "Other Agent", "1033", 0, 0, nullptr},
      {"no product name: no guard", "", "", "1033", 0, 0, nullptr},
      {"a name that cannot name a mutex counts as running", "%BAD%", nullptr, "1033", 1, 1,
       nullptr},
      // The guard is named by the text as read: "\\n" stays two characters, as every launcher
      // of the product names it, and such a name cannot name a mutex.
      {"a name holding \\n names the guard as read", "%TWOLINES%", nullptr, "1033", 1, 1, nullptr},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;  // a machine of its own: held mutexes stay behind
    machine->SetModuleFileName(kMedium + "setup.exe");
    machine->WriteFileText(kMedium + "setup.inf",
                           std::string("[Setup]\nProductName=") + t.productName + "\n");
    machine->WriteFileText(kMedium + "setupres.ini", kCatalogue);
    if (t.heldElsewhere) machine->HoldMutexElsewhere(t.heldElsewhere);
    // The context is reset before the medium paths and fields are set, so no case inherits
    // another's language or mode.
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().language = t.language;
    app::Ctx().mode = testing_support::ModeOf(t.quiet, 0);
    app::Ctx().remoteStatus = 1;  // the refusal is never sent anywhere
    app::CSetupApp theApp;
    theApp.m_pszAppName = "Install Backup Agent";

    EXPECT_EQ(theApp.CheckSingleInstance(), t.refused);
    // The handle is kept only when setup goes on under a non-empty name: "free" gives refused 0
    // with "%AGENT%", so a handle; the empty name gives none.
    EXPECT_EQ(theApp.m_hInstanceMutex != 0, !t.refused && *t.productName != '\0');
    // The expected text is 9014 with %s filled by the resolved product name; the caption is
    // m_pszAppName.
    if (t.box) {
      ASSERT_EQ(machine->MessageBoxes().size(), 1u);
      EXPECT_EQ(machine->MessageBoxes()[0].text, t.box);
      EXPECT_EQ(machine->MessageBoxes()[0].caption, "Install Backup Agent");
      EXPECT_EQ(machine->MessageBoxes()[0].flags, os::kMbOk);
    } else {
      EXPECT_TRUE(machine->MessageBoxes().empty());
    }
    EXPECT_TRUE(machine->MailslotMessages().empty());
  }
}

}  // namespace
