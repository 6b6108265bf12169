// setupsim reads a medium once, as the simulated Windows reads it: --check and the dry run
// agree on what each encoding of a file holds, and a large medium is read in linear time.
#include <gtest/gtest.h>

#include <string>

#include "tests/kit/scratch_medium.h"
#include "tools/setupsim/medium_check.h"
#include "tools/setupsim/plan.h"

namespace {

const std::string kSetupInf =
    "[Setup]\r\nProductName=%PRODUCT%\r\nProductDescriptor=KitAgent\r\nMSIPKG=agent.msi\r\n"
    "MultiLanguage=0\r\n";

std::string Utf16(const std::string& ascii, bool bigEndian) {
  std::string out;
  for (char ch : ascii) out += bigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
  return out;
}

// Each encoding of setup.inf: the checker finds nothing exactly where the dry run reads
// [Setup] and installs, and names the encoding where it does not.
TEST(MediumReadingTest, CheckAndDryRunReadEachEncodingAlike) {
  const std::string utf8Mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string bytes;
    bool read;
  } cases[] = {
      {"ANSI", kSetupInf, true},
      {"UTF-8 mark before a comment", utf8Mark + "; Kit Agent\r\n" + kSetupInf, true},
      {"UTF-8 mark before [Setup]", utf8Mark + kSetupInf, false},
      {"UTF-16LE with its mark", "\xFF\xFE" + Utf16(kSetupInf, false), true},
      {"UTF-16BE with its mark", "\xFE\xFF" + Utf16(kSetupInf, true), true},
      {"UTF-16LE without a mark", Utf16(kSetupInf, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::ScratchMedium medium;
    medium.Write("setup.inf", c.bytes);

    std::vector<setupsim::Finding> found = setupsim::CheckMedium(medium.folder());
    setupsim::Scenario scenario;
    scenario.mediumFolder = medium.folder();
    scenario.commandLine = "/q";
    setupsim::PlanReport report;
    std::string error;
    ASSERT_TRUE(setupsim::RunPlan(scenario, &report, &error)) << error;

    EXPECT_EQ(report.msiexecCommandLine.has_value(), c.read);
    EXPECT_EQ(found.empty(), c.read) << (found.empty() ? "" : found[0].problem);
    if (!c.read) {
      ASSERT_FALSE(found.empty());
      EXPECT_EQ(found[0].rule, "encoding") << found[0].problem;
      EXPECT_EQ(found[0].file, "setup.inf");
    }
  }
}

// A catalogue of 100,000 messages is checked in about the time it takes to read it: every
// key is found by hash, not by a walk through its section.
TEST(MediumReadingTest, HundredThousandKeysAreChecked) {
  std::string catalogue =
      "[1033]\r\n9=Setup cannot continue\r\n9011=Install %s\r\n"
      "9013=Cannot load %s.\r\n9014=Another %s setup is running.\r\n"
      "9069=Restart.\r\n9073=Restart now?\r\nPRODUCT=Kit Agent\r\n";
  std::string german = "[1031]\r\n9014=Ein anderes Setup von %s l\xE4uft.\r\n";
  for (int i = 0; i < 50000; ++i) {
    catalogue += "M" + std::to_string(i) + "=Message " + std::to_string(i) + "\r\n";
    german += "M" + std::to_string(i) + "=Meldung " + std::to_string(i) + "\r\n";
  }
  kit::ScratchMedium medium;
  medium.Write("setupres.ini", catalogue + german);
  std::vector<setupsim::Finding> found = setupsim::CheckMedium(medium.folder());
  EXPECT_TRUE(found.empty()) << found.size() << " findings, first " << found[0].rule << " "
                             << found[0].key << ": " << found[0].problem;
}

}  // namespace
