/*
 * Checks the text helpers against fixed inputs: FormatText fills only %s placeholders,
 * InspectFormat counts conversions, CutToBuffer keeps room for a terminator, SplitPath splits by
 * the simulated machine's code page, and IsFullPathName tells full paths. Only the SplitPath test
 * needs the simulated machine.
 */
#include "fw/text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "os/sim/sim_machine.h"

namespace {

struct FormatCase {
  const char* format;
  std::initializer_list<std::string> args;
  const char* expected;
};

TEST(FormatText, SubstitutesStringsInOrderAndCopiesEverythingElse) {
  // Every other conversion, %% included, is copied unchanged; once the arguments run out, each
  // further %s becomes empty.
  const FormatCase cases[] = {
      {"Install %s", {"Agent"}, "Install Agent"},
      {"%s %s%s", {"a", "b", "c"}, "a bc"},
      {"%s and %s", {"one"}, "one and "},  // arguments used up: empty
      {"no placeholders", {"x"}, "no placeholders"},
      {"%n%x%d", {"x"}, "%n%x%d"},
      {"100%% sure %s", {"x"}, "100%% sure x"},
      {"lone % here", {}, "lone % here"},
      {"ends with %", {}, "ends with %"},
      {"%s", {"%s%n"}, "%s%n"},  // arguments are never formats themselves
      {"", {"x"}, ""},
  };
  for (const FormatCase& c : cases)
    EXPECT_EQ(fw::FormatText(c.format, c.args), c.expected) << c.format;
}

TEST(FormatText, InspectCountsConversionsAndTellsNonStrings) {
  EXPECT_EQ(fw::InspectFormat("%s %s %s").conversions, 3);
  EXPECT_TRUE(fw::InspectFormat("%s %s %s").onlyStrings);
  EXPECT_FALSE(fw::InspectFormat("%s %d").onlyStrings);
  // A lone % counts as a conversion that is not a string, so this format is not only strings.
  EXPECT_FALSE(fw::InspectFormat("100%").onlyStrings);
  EXPECT_EQ(fw::InspectFormat("plain").conversions, 0);
}

// A 520-byte buffer holds at most 519 characters; shorter text is kept whole, and a size of 0
// leaves nothing.
TEST(Text, CutToBufferKeepsRoomForTheTerminatingZero) {
  EXPECT_EQ(fw::CutToBuffer(std::string(600, 'a'), 520).size(), 519u);
  EXPECT_EQ(fw::CutToBuffer(std::string(519, 'a'), 520).size(), 519u);
  EXPECT_EQ(fw::CutToBuffer(std::string(518, 'a'), 520).size(), 518u);
  EXPECT_EQ(fw::CutToBuffer("abc", 0), "");
}

// In code page 932 the second byte of "ソ" (0x83 0x5C) and "表" (0x95 0x5C) has a
// backslash's value and separates nothing; in code page 1252 it does.
TEST(Text, SplitPathGivesDriveFolderAndName) {
  // SplitPath reads lead bytes by this simulated machine's code page, which each case sets before
  // splitting.
  os::ScopedSimMachine sim;
  const std::string software = "\x83\x5C\x83\x74\x83\x67";  // "ソフト"
  // The last case has the same kind of bytes under 1252, where 0x5C after 0x83 does split the
  // name.
  struct Case {
    std::uint32_t codePage;
    std::string path, drive, dir, fname, ext;
  } cases[] = {
      {1252, "D:\\media\\cd1\\setup.exe", "D:", "\\media\\cd1\\", "setup", ".exe"},
      {1252, "\\\\srv\\share\\setup.exe", "", "\\\\srv\\share\\", "setup", ".exe"},
      {932, "C:\\tools\\" + software + ".exe", "C:", "\\tools\\", software, ".exe"},
      {932, "C:\\\x95\x5C\\upgrade.dll", "C:", "\\\x95\x5C\\", "upgrade", ".dll"},
      {1252, "C:\\tools\\\x83\x5C\x83\x74.exe", "C:", "\\tools\\\x83\\", "\x83\x74", ".exe"},
  };
  for (const Case& t : cases) {
    sim->SetCodePage(t.codePage);
    fw::PathParts parts = fw::SplitPath(t.path);
    SCOPED_TRACE(t.path);
    EXPECT_EQ(parts.drive, t.drive);
    EXPECT_EQ(parts.dir, t.dir);
    EXPECT_EQ(parts.fname, t.fname);
    EXPECT_EQ(parts.ext, t.ext);
  }
}

// A drive colon or a leading backslash, as in a UNC path, makes a name full; a relative folder
// path does not.
TEST(Text, FullPathNamesHaveAColonOrALeadingBackslash) {
  EXPECT_TRUE(fw::IsFullPathName("D:\\pkgs\\agent.msi"));
  EXPECT_TRUE(fw::IsFullPathName("\\\\srv\\pkgs\\agent.msi"));
  EXPECT_FALSE(fw::IsFullPathName("SQL\\agent.msi"));
}

}  // namespace
