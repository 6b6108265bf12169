// The guide's examples of the shared components' commands work as written: filled as the
// launcher fills them, each starts the installer the medium carries beside the launcher,
// whatever the current folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/catalogue.h"
#include "core/setup_context.h"
#include "fw/text.h"
#include "install/process_runner.h"
#include "os/sim/sim_machine.h"

namespace {

namespace fs = std::filesystem;

std::string Guide() {
  fs::path root = fs::path(__FILE__).parent_path().parent_path().parent_path();
  std::ifstream in(root / "docs" / "medium-guide.md", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The example value of a key's row: the text after "KEY=" in the row's last backticks.
std::string Example(const std::string& guide, const std::string& key) {
  std::smatch match;
  std::regex row("\\| `" + key + "` \\|[^\\n]*\\| `" + key + "=([^`]*)` \\|");
  return std::regex_search(guide, match, row) ? match[1].str() : std::string();
}

// The English text of a message's row in the catalogue's table: its last cell.
std::string EnglishText(const std::string& guide, const std::string& number) {
  std::smatch match;
  std::regex row("\\n\\| " + number + " \\|[^\\n]*\\| ([^|\\n]*) \\|\\n");
  return std::regex_search(guide, match, row) ? match[1].str() : std::string();
}

TEST(GuideExamplesTest, SharedComponentCommandsStartTheMediumsInstallers) {
  os::ScopedSimMachine sim;
  sim->SetModuleFileName("D:\\setup.exe");
  sim->MakeDirectory("C:\\WINDOWS\\system32");
  sim->SetCurrentDirectory("C:\\WINDOWS\\system32");
  const std::string guide = Guide();
  struct Case {
    const char* key;
    std::string filled;  // from the example, as the launcher fills it
    const char* program;
  } cases[] = {
      {"Command_KDB",
       fw::FormatText(Example(guide, "Command_KDB"),
                      {"C:\\Program Files\\QV\\Ingres [EI]", "C:\\TEMP\\setup.icf", "scc.rsp"}),
       "D:\\kdb\\setup.exe"},
      {"Command_EKSM", Example(guide, "Command_EKSM") + "\"C:\\TEMP\\_SETUP.1\\eksmresp.iss\"",
       "D:\\eKSM\\setup.exe"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.filled);
    ASSERT_FALSE(Example(guide, t.key).empty()) << t.key << " has no example";
    install::ResolvedCommand resolved;
    ASSERT_TRUE(install::ResolveCommand(t.filled, &resolved));
    EXPECT_EQ(resolved.program, t.program);
  }
}

// The guide's English texts write a line break as "\\n", and the catalogue shows them so.
TEST(GuideExamplesTest, CatalogueTextsBreakLinesWhereTheGuideSays) {
  os::ScopedSimMachine sim;
  sim->WriteFileText("D:\\setupres.ini", "[1033]\n9013=" + EnglishText(Guide(), "9013") +
                                             "\n9014=" + EnglishText(Guide(), "9014") + "\n");
  app::ResetContext();
  app::Ctx().setupResPath = "D:\\setupres.ini";
  app::Ctx().language = "1033";
  EXPECT_EQ(app::GetMessageText(9013), "Cannot load %s.\nThis process will be terminated.");
  EXPECT_NE(app::GetMessageText(9014).find("running!\nPlease close"), std::string::npos)
      << app::GetMessageText(9014);
  app::ResetContext();
}

}  // namespace
