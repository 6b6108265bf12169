// The medium author's guide names every file, section, key, message number and platform
// token the launcher reads: the launcher reads them by the names of medium/medium.h, and its
// tables are checked against docs/medium-guide.md.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "medium/medium.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Names(const std::string& guide, const std::string& text) {
  return guide.find(text) != std::string::npos;
}

TEST(GuideKeysTest, EveryKeyTheLauncherReadsIsInTheGuide) {
  const std::string guide = ReadAll(kRoot / "docs" / "medium-guide.md");
  ASSERT_FALSE(guide.empty());
  for (const app::MediumName& name : app::kMediumNames) {
    EXPECT_TRUE(Names(guide, name.file)) << "file " << name.file;
    if (name.section)
      EXPECT_TRUE(Names(guide, std::string("[") + name.section + "]") ||
                  Names(guide, std::string("`") + name.section + "`"))
          << "section " << name.section;
    // A key the code composes from a base and a number is written with its number.
    if (name.numbered)
      EXPECT_TRUE(Names(guide, std::string("`") + name.key + "`*n*")) << "key " << name.key;
    else
      EXPECT_TRUE(Names(guide, std::string("`") + name.key)) << "key " << name.key;
  }
  for (int number : app::kMessageNumbers)
    EXPECT_TRUE(Names(guide, "| " + std::to_string(number) + " |")) << "message " << number;
  for (const app::PlatformToken& platform : app::kPlatformTokens)
    EXPECT_TRUE(Names(guide, std::string("`") + platform.token + "`"))
        << "platform token " << platform.token;
}

// A name added to the header but not to its tables would escape the check above: every
// file, section, key, message and platform constant of the header is in them.
TEST(GuideKeysTest, TheTablesHoldEveryNameOfTheHeader) {
  std::set<std::string> tabled;
  for (const app::MediumName& name : app::kMediumNames) {
    tabled.insert(name.file);
    tabled.insert(name.key);
    if (name.section) tabled.insert(name.section);
  }
  for (int number : app::kMessageNumbers) tabled.insert(std::to_string(number));
  for (const app::PlatformToken& platform : app::kPlatformTokens) tabled.insert(platform.token);
  const std::string header = ReadAll(kRoot / "medium" / "medium.h");
  static const std::regex constant(
      "constexpr (?:const char\\*|int) k(?:Section\\w*|Key\\w*|Msg\\w*|Platform\\w*|\\w*Name) = "
      "\"?([^\";]*)\"?;");
  int seen = 0;
  for (std::sregex_iterator it(header.begin(), header.end(), constant), end; it != end; ++it) {
    ++seen;
    EXPECT_TRUE(tabled.count((*it)[1])) << (*it)[0] << " is in no table of medium/medium.h";
  }
  EXPECT_GT(seen, 0) << "no constant found in medium/medium.h";
}

}  // namespace
