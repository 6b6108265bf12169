// setupsim --check on broken copies of a small medium, one fault each.
#include "tools/setupsim/medium_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tools/setupsim/code_page_text.h"

namespace {

std::string Medium(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / "media" / name).string();
}

TEST(MediumCheckTest, CleanMediumHasNoFinding) {
  EXPECT_TRUE(setupsim::CheckMedium(Medium("good")).empty());
}

TEST(MediumCheckTest, EachFaultIsFoundWhereItIs) {
  struct Case {
    const char* medium;
    const char* file;
    const char* section;
    const char* key;
  } cases[] = {
      {"missing_package", "setup.inf", "Setup", "MSIPKG"},
      {"no_transform", "1031\\", "", ""},
      {"package_transform", "setup.inf", "Setup", "MSIPKG"},
      {"message_missing", "setupres.ini", "1033", "9011"},
      {"key_only_in_other_language", "setupres.ini", "1033", "EXTRA"},
      {"product_name_null", "setup.inf", "Setup", "ProductName"},
      {"no_product_name", "setup.inf", "Setup", "ProductName"},
      {"block_never", "setup.inf", "Upgrade", "BlockSubtype0"},
      {"kdb_refused", "setup.inf", "PreInstallSCC", "Command_KDB"},
      {"command_gap", "setup.inf", "PreInstall", "Command2"},
      {"language_id_bad", "setup.icf", "Install", "LanguageID"},
  };
  for (const Case& c : cases) {
    std::vector<setupsim::Finding> found = setupsim::CheckMedium(Medium(c.medium));
    ASSERT_EQ(found.size(), 1u) << c.medium;
    EXPECT_EQ(found[0].file, c.file) << c.medium;
    EXPECT_EQ(found[0].section, c.section) << c.medium;
    EXPECT_EQ(found[0].key, c.key) << c.medium;
  }
}

// The mistakes people make writing a medium by hand, each from a medium that has just it:
// the finding's rule, severity, place and the words that tell the author what to do.
TEST(MediumCheckTest, HandWrittenMistakesAreFoundWithTheirLine) {
  using setupsim::Severity;
  struct Expected {
    const char* rule;
    Severity severity;
    const char* file;
    const char* section;
    const char* key;
    int line;
    const char* words;
  };
  struct Case {
    const char* medium;
    std::vector<Expected> findings;
  } cases[] = {
      {"unknown_key",
       {{"unknown-key", Severity::kWarning, "setup.inf", "Setup", "SystemVerison", 6,
         "did you mean SystemVersion?"}}},
      {"unknown_section",
       {{"unknown-section", Severity::kWarning, "setup.inf", "PreInstal", "", 7,
         "did you mean [PreInstall]?"}}},
      // Only the first of two [Setup] sections is read, as Windows reads it.
      {"repeated_section",
       {{"no-package", Severity::kError, "setup.inf", "Setup", "MSIPKG", 1, "1620"},
        {"duplicate-section", Severity::kError, "setup.inf", "Setup", "", 6,
         "reads only the first [Setup] (line 1)"}}},
      {"platform_case",
       {{"platform-token", Severity::kError, "setup.inf", "Setup", "SystemVersion", 6,
         "\"Vista\" is VISTA in the wrong case"},
        {"platform-token", Severity::kError, "setup.inf", "Setup", "SystemVersion", 6,
         "\"VistaAMD64\" is VISTAAMD64 in the wrong case"}}},
      {"platform_unknown",
       {{"platform-token", Severity::kWarning, "setup.inf", "Setup", "SystemVersion", 6,
         "\"Win7\" is no platform token"}}},
      {"utf8_catalogue",
       {{"code-page", Severity::kWarning, "setupres.ini", "1036", "9011", 11,
         "UTF-8 text (byte 14): Windows shows it in code page 1252"}}},
      {"log_folder_missing",
       {{"log-folder", Severity::kError, "setup.inf", "Setup", "LogFile", 6,
         "logs\\ is not on the medium: every run ends with 1622"}}},
      {"log_folder_elsewhere",
       {{"log-folder", Severity::kWarning, "setup.inf", "Setup", "LogFile", 6,
         "C:\\Logs\\Agent\\ must exist on every computer"}}},
      {"block_version",
       {{"block-version", Severity::kError, "setup.inf", "Upgrade", "BlockVer0", 10,
         "reads major 11, minor any, build any"}}},
      {"language_entry",
       {{"language-entry", Severity::kError, "setupres.ini", "1033", "LANGUAGE0", 11,
         "takes \"033)\" as its language and never offers it"}}},
      // The guard is named by the text as it stands, "\\n" two characters.
      {"product_name_backslash",
       {{"product-name", Severity::kError, "setupres.ini", "1033", "PRODUCT", 10,
         "so every run ends with exit code 1618"}}},
      // Windows finds SETUP.INF, SetupRes.INI and AGENT.MSI by their names in any case.
      {"upper_case", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.medium);
    std::vector<setupsim::Finding> found = setupsim::CheckMedium(Medium(c.medium));
    ASSERT_EQ(found.size(), c.findings.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Expected& e = c.findings[i];
      const setupsim::Finding& f = found[i];
      EXPECT_EQ(f.rule, e.rule);
      EXPECT_EQ(f.severity, e.severity) << f.problem;
      EXPECT_EQ(f.file, e.file);
      EXPECT_EQ(f.section, e.section);
      EXPECT_EQ(f.key, e.key);
      EXPECT_EQ(f.line, e.line);
      EXPECT_NE(f.problem.find(e.words), std::string::npos) << f.problem;
    }
  }
}

// What a catalogue text's bytes are in the code page of its language's Windows.
TEST(MediumCheckTest, CatalogueBytesAreTextOfTheirCodePage) {
  struct Case {
    const char* language;
    std::string text;
    bool fault;
    bool utf8;
  } cases[] = {
      {"1036",
       "M\xE9"
       "dia",
       false, false},  // code page 1252's own accent
      {"1036",
       "M\xC3\xA9"
       "dia",
       true, true},  // the same word saved as UTF-8
      {"1031",
       "Stra\x81"
       "e",
       true, false},                               // a byte 1252 has no character for
      {"1041", "\x95\x5C\x8E\xA6", false, false},  // two double-byte characters of 932
      {"1041", "\x95", true, false},               // a lead byte without its trail byte
      {"1049", "\xD0\x9F", false, false},          // a code page not known here: no finding
  };
  for (const Case& c : cases) {
    std::optional<setupsim::TextFault> fault =
        setupsim::CheckCodePageText(c.text, setupsim::CodePageOfLanguage(c.language));
    EXPECT_EQ(fault.has_value(), c.fault) << c.language << " " << c.text;
    if (fault) {
      EXPECT_EQ(fault->utf8, c.utf8) << c.language << " " << c.text;
    }
  }
}

TEST(MediumCheckTest, FolderWithoutSetupInfIsOneFinding) {
  std::vector<setupsim::Finding> found = setupsim::CheckMedium(Medium("no_such_medium"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].file, "setup.inf");
}

}  // namespace

// A file Windows reads otherwise than its author meant is named first among its findings, with the
// reason that explains the findings after it; a file it reads as written (UTF-16 with its mark,
// big- or little-endian) has no encoding finding.
TEST(MediumCheckTest, EncodingsWindowsCannotReadAreExplainedFirst) {
  struct Case {
    const char* medium;
    const char* file;
    const char* words;  // null: no encoding finding
  } cases[] = {
      {"utf8_bom", "setup.inf", "UTF-8 byte-order mark before its first section [Setup]"},
      {"utf16_be", "setupres.ini", nullptr},
  };
  for (const Case& c : cases) {
    std::vector<setupsim::Finding> found = setupsim::CheckMedium(Medium(c.medium));
    if (!c.words) {
      for (const setupsim::Finding& f : found) EXPECT_NE(f.rule, "encoding") << f.problem;
      continue;
    }
    auto first = std::find_if(found.begin(), found.end(),
                              [&c](const setupsim::Finding& f) { return f.file == c.file; });
    ASSERT_NE(first, found.end()) << c.medium;
    EXPECT_EQ(first->rule, "encoding") << c.medium;
    EXPECT_NE(first->problem.find(c.words), std::string::npos) << first->problem;
  }
}
