// What a pipeline controls in setupsim --check, and how findings are told: rules left out
// by name or by a comment above the line, one finding for a fault that causes thousands,
// findings in the order of the files and their lines, files named as they are on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/kit/scratch_medium.h"
#include "tools/setupsim/medium_check.h"

namespace {

const std::string kSetupInf =
    "[Setup]\r\nProductName=%PRODUCT%\r\nProductDescriptor=KitAgent\r\nMSIPKG=agent.msi\r\n"
    "MultiLanguage=0\r\n";

std::vector<std::string> KeysFound(const std::vector<setupsim::Finding>& found) {
  std::vector<std::string> keys;
  for (const setupsim::Finding& f : found) keys.push_back(f.rule + " " + f.key);
  return keys;
}

TEST(MediumCheckControlsTest, ExcludedRulesAndIgnoreCommentsLeaveFindingsOut) {
  struct Case {
    const char* what;
    std::string extraLines;  // after [Setup]'s keys
    std::vector<std::string> excluded;
    std::vector<std::string> found;
  } cases[] = {
      {"nothing left out",
       "Colour=blue\r\nFlavour=red\r\n",
       {},
       {"unknown-key Colour", "unknown-key Flavour"}},
      {"--exclude", "Colour=blue\r\nFlavour=red\r\n", {"unknown-key"}, {}},
      {"--exclude of another rule",
       "Colour=blue\r\n",
       {"code-page", "log-folder"},
       {"unknown-key Colour"}},
      {"ignore above the line",
       "; setupsim: ignore unknown-key\r\nColour=blue\r\nFlavour=red\r\n",
       {},
       {"unknown-key Flavour"}},
      {"ignore of a list of rules",
       "# setupsim: ignore code-page, unknown-key\r\nColour=blue\r\n",
       {},
       {}},
      {"ignore of another rule",
       "; setupsim: ignore log-folder\r\nColour=blue\r\n",
       {},
       {"unknown-key Colour"}},
      {"ignore two lines above",
       "; setupsim: ignore unknown-key\r\n\r\nColour=blue\r\n",
       {},
       {"unknown-key Colour"}},
      {"a comment that is no ignore",
       "; ignore unknown-key\r\nColour=blue\r\n",
       {},
       {"unknown-key Colour"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchMedium medium;
    medium.Write("setup.inf", kSetupInf + c.extraLines);
    EXPECT_EQ(KeysFound(setupsim::CheckMedium(medium.folder(), c.excluded)), c.found);
  }
}

// A misspelt [1033] leaves every message missing; the fault is told once, with how many
// messages it leaves missing (a message two languages have counted once), not once for
// each of them.
TEST(MediumCheckControlsTest, MissingFallbackSectionIsOneFindingForTheMessagesItLoses) {
  std::string catalogue = "[1O33]\r\n9011=Install %s\r\nPRODUCT=Kit Agent\r\n[1031]\r\n";
  std::string messages;
  for (int i = 0; i < 3000; ++i) messages += "M" + std::to_string(i) + "=Meldung\r\n";
  catalogue += messages + "[1036]\r\n" + messages;
  kit::ScratchMedium medium;
  medium.Write("setupres.ini", catalogue);
  std::vector<setupsim::Finding> found = setupsim::CheckMedium(medium.folder());
  EXPECT_LT(found.size(), 10u);
  auto root = std::find_if(found.begin(), found.end(),
                           [](const setupsim::Finding& f) { return f.rule == "missing-message"; });
  ASSERT_NE(root, found.end());
  EXPECT_EQ(root->section, "1033");
  EXPECT_NE(root->problem.find("the fallback section of every message; the 300"), std::string::npos)
      << root->problem;
  EXPECT_NE(root->problem.find("messages this leaves missing are not listed one by one"),
            std::string::npos)
      << root->problem;
  EXPECT_EQ(std::count_if(found.begin(), found.end(),
                          [](const setupsim::Finding& f) { return f.rule == "missing-message"; }),
            1);
}

TEST(MediumCheckControlsTest, MissingMessage9014SaysWhereItIsRead) {
  kit::ScratchMedium medium;
  medium.Write("setupres.ini",
               "[1033]\r\n9=Setup cannot continue\r\n9011=Install %s\r\n9013=Cannot load %s.\r\n"
               "9014=Another %s setup is running.\r\n9069=Restart.\r\n9073=Restart now?\r\n"
               "PRODUCT=Kit Agent\r\n[1031]\r\n"
               "9011=%s installieren\r\n");
  std::vector<setupsim::Finding> found = setupsim::CheckMedium(medium.folder());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].rule, "silent-refusal");
  EXPECT_EQ(found[0].section, "1031");
  EXPECT_NE(found[0].problem.find("reads message 9014 from the run's own language section, here "
                                  "[1031], and never from [1033]"),
            std::string::npos)
      << found[0].problem;
}

// Every medium of the tests: findings by file, then line, a whole file's first.
TEST(MediumCheckControlsTest, FindingsComeInTheOrderOfFilesAndLines) {
  const std::filesystem::path media = std::filesystem::path(__FILE__).parent_path() / "media";
  for (const auto& entry : std::filesystem::directory_iterator(media)) {
    std::vector<setupsim::Finding> found = setupsim::CheckMedium(entry.path().string());
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const setupsim::Finding& a, const setupsim::Finding& b) {
                                 return a.file != b.file ? a.file < b.file : a.line < b.line;
                               }))
        << entry.path();
  }
}

// A finding names its file as it is spelt on disk, and says whether it is a file, a folder
// or a file that is not there.
TEST(MediumCheckControlsTest, FilesAreNamedAsOnDisk) {
  kit::ScratchMedium medium;
  medium.Write("SETUP.INF",
               "[Setup]\r\nProductName=%PRODUCT%\r\nMSIPKG=agent.msi\r\nColour=blue\r\n");
  medium.Remove("1033.mst");
  std::filesystem::create_directory(std::filesystem::path(medium.folder()) / "1031");
  std::vector<setupsim::Finding> found = setupsim::CheckMedium(medium.folder());
  struct Expected {
    const char* rule;
    const char* file;
    setupsim::Subject subject;
  } expected[] = {
      {"missing-file", "1031\\", setupsim::Subject::kFolder},
      {"missing-file", "1033.mst", setupsim::Subject::kMissing},
      {"unknown-key", "SETUP.INF", setupsim::Subject::kFile},
  };
  ASSERT_EQ(found.size(), std::size(expected));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].rule, expected[i].rule) << found[i].problem;
    EXPECT_EQ(found[i].file, expected[i].file);
    EXPECT_EQ(found[i].subject, expected[i].subject) << found[i].file;
  }
}

}  // namespace
