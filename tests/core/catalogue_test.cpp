/*
 * Checks how message texts are found in setupres.ini on the simulated medium. A text is looked up
 * by number or key in the current language's section, then in English 1033, and finally comes back
 * as "NULL". The tests also cover how a written "\\n" becomes a line break under single- and
 * double-byte code pages, and how the starting language is chosen from the system language, the
 * medium and a quiet install's configuration file. They also check how a product name between
 * percent signs is resolved as a catalogue key.
 */
#include "core/catalogue.h"

#include <gtest/gtest.h>

#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

class CatalogueTest : public LauncherTest {
 protected:
  // German 1031 is current. Its section lacks 10 and gives "null" for 9, which pushes both lookups
  // to English, and LONG holds 600 characters.
  void SetUp() override {
    UseMediumPaths();
    app::Ctx().language = "1031";
    SetupRes(
        "[1031]\n9011=Installiere %s\n9=null\nNAME=Agent DE\n"
        "[1033]\n9011=Install %s\n9=Setup cannot continue\n10=Only English\n"
        "LONG=" +
        std::string(600, 'x') + "\n");
  }
};

TEST_F(CatalogueTest, LanguageSectionThenEnglishThenNull) {
  EXPECT_EQ(app::GetMessageText(9011), "Installiere %s");
  EXPECT_EQ(app::GetMessageText(10), "Only English");
  EXPECT_EQ(app::GetMessageText(9), "Setup cannot continue");  // "null" counts as missing
  EXPECT_EQ(app::GetMessageText(4242), "NULL");
  EXPECT_EQ(app::GetMessageTextByKey("NAME"), "Agent DE");
  // The 600-character value comes back as 519 characters, so longer values are cut to that length.
  EXPECT_EQ(app::GetMessageTextByKey("LONG"), std::string(519, 'x'));
}

// An INI value is one line: a catalogue writes a line break as "\\n". In code page 932 the
// second byte of a double-byte character may have a backslash's value ("\x95\x5C" is one
// character) and starts no line break.
TEST_F(CatalogueTest, BackslashNIsALineBreak) {
  // Only a backslash followed by n becomes a break, so "\\x" and a trailing lone backslash stay as
  // written. Under 932 the byte 0x95 takes the following backslash as its own second byte, so the
  // n after it is plain text, while a real "\\n" after that character still breaks.
  struct Case {
    std::uint32_t codePage;
    std::string text;
    std::string shown;
  } cases[] = {
      {1252, "Cannot load %s.\\nThis process will be terminated.",
       "Cannot load %s.\nThis process will be terminated."},
      {1252, "a\\n\\nb\\", "a\n\nb\\"},
      {1252, "C:\\new\\x", "C:\new\\x"},
      {932, "\x95\x5Cn", "\x95\x5Cn"},
      {932, "\x95\x5C\\n", "\x95\x5C\n"},
  };
  for (const Case& c : cases) {
    sim->SetCodePage(c.codePage);
    EXPECT_EQ(app::CatalogueLineBreaks(c.text), c.shown) << c.text;
  }
  // The code page goes back to 1252 so the lookup after the loop is read as single-byte text.
  sim->SetCodePage(1252);
  SetupRes("[1033]\n9013=Cannot load %s.\\nThis process will be terminated.\n");
  EXPECT_EQ(app::GetMessageText(9013), "Cannot load %s.\nThis process will be terminated.");
}

TEST_F(CatalogueTest, MissingCatalogueGivesNull) {
  sim->DeleteFile(kMedium + "setupres.ini");
  EXPECT_EQ(app::GetMessageText(9011), "NULL");
}

// Only 3082 is mapped, to 1034; every other id shown comes back as its own number.
TEST(SystemLanguage, ModernSpanishCountsAsTraditional) {
  EXPECT_EQ(app::SystemLanguageFromId(3082), "1034");
  EXPECT_EQ(app::SystemLanguageFromId(1034), "1034");
  EXPECT_EQ(app::SystemLanguageFromId(2058), "2058");
  EXPECT_EQ(app::SystemLanguageFromId(1033), "1033");
  EXPECT_EQ(app::SystemLanguageFromId(1041), "1041");
}

// Any non-zero MultiLanguage keeps the system language; zero gives English 1033.
TEST(StartingLanguage, SystemLanguageOnlyOnAMultiLanguageMedium) {
  struct Case {
    int multiLanguage;
    const char* system;
    const char* expected;
  } cases[] = {
      {1, "1031", "1031"},
      {7, "1041", "1041"},  // any non-zero value of MultiLanguage
      {0, "1031", "1033"},
  };
  for (const Case& t : cases)
    EXPECT_EQ(app::StartingLanguage(t.multiLanguage, t.system), t.expected) << t.multiLanguage;
}

TEST_F(CatalogueTest, QuietLanguageComesFromTheConfigurationFile) {
  struct Case {
    const char* icf;  // null: no file
    const char* expected;
  } cases[] = {
      {"[Install]\nLanguageID=1036\n", "1036"},
      {"[Install]\nLanguageID=\n", "1033"},
      {"[Install]\n", "1033"},
      {nullptr, "1033"},
  };
  // Each case deletes the file first so no earlier case's file is left behind. A missing file,
  // section key or value all give 1033, set both as the language and as the chosen language.
  app::Ctx().setupIcfPath = "C:\\TEMP\\setup.icf";
  for (const Case& t : cases) {
    sim->DeleteFile("C:\\TEMP\\setup.icf");
    if (t.icf) sim->WriteFileText("C:\\TEMP\\setup.icf", t.icf);
    app::ApplyQuietLanguageRule();
    EXPECT_EQ(app::Ctx().language, t.expected);
    EXPECT_EQ(app::Ctx().chosenLanguage, t.expected);
  }
}

// The text between the percent signs is looked up as a key; "%" and "%%" hold no key and are kept
// unchanged. An unknown key is looked up and comes back as "NULL".
TEST_F(CatalogueTest, ProductNameIsACatalogueKeyBetweenDelimiters) {
  struct Case {
    const char* value;
    const char* name;
    bool lookedUp;
  } cases[] = {
      {"", "", false},
      {"%", "%", false},
      {"%%", "%%", false},
      {"%NAME%", "Agent DE", true},
      {"%UNKNOWN%", "NULL", true},
  };
  for (const Case& t : cases) {
    SetupInf(std::string("[Setup]\nProductName=") + t.value + "\n");
    app::ProductNameResult r = app::ResolveProductName();
    EXPECT_EQ(r.name, t.name) << t.value;
    EXPECT_EQ(r.lookedUp, t.lookedUp) << t.value;
  }
}

}  // namespace
