// The main window: its title, and how it ends the program when the install is done.
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include "core/setup_context.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class MainWindowTest : public LauncherTest {
 protected:
  MainWindowTest() { UseMediumPaths(); }
  // A window made and painted once, as start-up does; answers its record.
  os::SimWindow MadeAndPainted() {
    auto* window = new ui::CMainWnd();
    EXPECT_EQ(window->CreateMainWindow(""), 1);
    window->PaintNow();
    os::Handle handle = window->WindowHandle();
    window->DestroyFrame();
    for (const os::SimWindow& w : sim->Windows())
      if (w.handle == handle) return w;
    return os::SimWindow();
  }
};

TEST_F(MainWindowTest, TitleIsSplitAtItsFirstLineFeed) {
  struct Case {
    std::string title, line1, line2;
  } cases[] = {
      {"Backup Agent", "Backup Agent", ""},
      {"Backup Agent\nfor SharePoint", "Backup Agent", "for SharePoint"},
      {"One\nTwo\nThree", "One", "Two\nThree"},
      {std::string(200, 'a') + "\nb", std::string(127, 'a'), "b"},  // 128-byte lines
  };
  for (const Case& t : cases) {
    std::string line1, line2;
    ui::SplitTitle(t.title, &line1, &line2);
    EXPECT_EQ(line1, t.line1) << t.title;
    EXPECT_EQ(line2, t.line2) << t.title;
  }
}

TEST_F(MainWindowTest, SetBmpTitleZeroLeavesTheTitleUnpainted) {
  SetupRes("[1033]\nAGENT=Backup Agent\n");
  app::Ctx().language = "1033";
  struct Case {
    const char* inf;
    int titlePaints;
  } cases[] = {
      {"[Setup]\nProductName=%AGENT%\n", 1},
      {"[Setup]\nProductName=%AGENT%\nSetBmpTitle=1\n", 1},
      {"[Setup]\nProductName=%AGENT%\nSetBmpTitle=0\n", 0},
  };
  for (const Case& t : cases) {
    SetupInf(t.inf);
    os::SimWindow w = MadeAndPainted();
    EXPECT_EQ(w.shape.titleLine1, "Backup Agent") << t.inf;
    EXPECT_EQ(w.paints, 1) << t.inf;
    EXPECT_EQ(w.titlePaints, t.titlePaints) << t.inf;
  }
}

// The worker's closing message ends the message loop with its code, after a pause that
// lets the installer's last windows go before the launcher's does.
TEST_F(MainWindowTest, FinishedMessageClosesAfterAPauseWithItsQuitCode) {
  auto* window = new ui::CMainWnd();
  ASSERT_EQ(window->CreateMainWindow(""), 1);
  os::Handle handle = window->WindowHandle();
  std::uint64_t start = sim->NowMs();
  ASSERT_TRUE(window->PostToWindow(ui::kWmSetupFinished, 1603, 0));
  EXPECT_EQ(sim->RunMessageLoop(), 1603);
  EXPECT_EQ(sim->NowMs() - start, 100u);
  ASSERT_EQ(sim->Windows().size(), 1u);
  EXPECT_EQ(sim->Windows()[0].handle, handle);
  EXPECT_TRUE(sim->Windows()[0].destroyed);
}

}  // namespace
