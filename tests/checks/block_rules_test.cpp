/*
 * Tests checks::CheckBlockRules against a simulated registry. Each case writes numbered rules into
 * the "[Upgrade]" section of the setup file and binary version records under one or two registry
 * keys. It then runs the check and compares the admission result and any warning box with what the
 * rules should produce. The fixture loads a one-language message catalogue, and Check adds
 * registry values without removing old ones, so the table loop deletes both keys before each case.
 * Two further tests vary the run mode, to see whether the warning becomes a box, a status message
 * or both, and run the whole launcher quietly with a box that times out.
 */
#include "checks/block_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup_app.h"
#include "tests/support/launcher_fixture.h"

namespace {

using checks::Admission;
using testing_support::LauncherTest;
constexpr Admission kAdmitted = Admission::kAdmitted;
constexpr Admission kRefused = Admission::kRefused;

// Only the 1033 section exists. The expected texts show that only %s is filled, in the order found
// version, product name, found version, and then empty. So ODD keeps "%n%d" as plain text and its
// fourth %s becomes nothing.
constexpr const char* kCatalogue =
    "[1033]\n"
    "BLOCKED=Version %s of %s is installed (%s).\n"
    "OTHER=Rule two: %s\n"
    "ODD=%n%d at %s for %s, %s%s!\n";
constexpr const char* kProduct = "Backup Agent";
// Two keys let one case give two rules that read different keys, as in "lower rule wins".
constexpr const char* kKeyA = "SOFTWARE\\Quorvane\\Versions";
constexpr const char* kKeyB = "SOFTWARE\\Quorvane\\Older";

// The data of a registry value that carries a version record.
std::string Record(int major, int minor, int build, int subtype) {
  // The layout is 8 filler bytes, then minor, major, build low byte, build high byte and subtype,
  // 13 bytes in all. Record(11, 0, 300, 5) ends with 0, 11, 0x2C, 0x01, 5. A subtype of 200 is
  // stored as byte 0xC8, which the check reads as -56.
  std::string data(8, '\x5A');
  data += static_cast<char>(minor);
  data += static_cast<char>(major);
  data += static_cast<char>(build & 0xFF);
  data += static_cast<char>((build >> 8) & 0xFF);
  data += static_cast<char>(subtype & 0xFF);
  return data;
}

// Rule `i` with key A, the subtype, the pattern and the message key.
std::string Rule(int i, const char* subtype, const char* version, const char* message,
                 const char* key = kKeyA) {
  // BlockReg is always written. A null subtype, version or message leaves its line out, while ""
  // writes the key with an empty value, so "no subtype" and "empty pattern" are different cases.
  std::string n = std::to_string(i);
  std::string rule = "BlockReg" + n + "=" + key + "\n";
  if (subtype) rule += "BlockSubtype" + n + "=" + subtype + "\n";
  if (version) rule += "BlockVer" + n + "=" + version + "\n";
  if (message) rule += "BlockMsgID" + n + "=" + message + "\n";
  return rule;
}

// One binary value to create under `key` before the check runs.
struct Value {
  const char* key;
  std::string name;
  std::string data;
};

class BlockRulesTest : public LauncherTest {
 protected:
  BlockRulesTest() { SetupRes(kCatalogue); }

  // Each call replaces the setup file but only adds registry values, so earlier values stay until
  // the caller deletes the key. Language 1033 selects the catalogue section. The box caption the
  // tests expect is kProduct, not m_pszAppName.
  Admission Check(const std::string& rules, const std::vector<Value>& values) {
    SetupInf("[Upgrade]\n" + rules);
    for (const Value& v : values) sim->SetRegValue(v.key, v.name, os::kRegBinary, v.data);
    UseMediumPaths();
    app::Ctx().language = "1033";
    app::CSetupApp theApp;
    theApp.m_pszAppName = "Install Backup Agent";
    return checks::CheckBlockRules(kProduct);
  }
};

TEST_F(BlockRulesTest, RulesAgainstTheRegistry) {
  // Version 11.0, build 300, subtype 5: the record most rules match. It is 13 bytes, so adding 36
  // zero bytes gives 49 and adding 37 gives 50, the two sizes around the limit the cases probe.
  const std::string r115 = Record(11, 0, 300, 5);
  struct Case {
    const char* what;
    std::string rules;
    std::vector<Value> values;
    const char* message;  // null: not blocked; "": blocked without a message
  } cases[] = {
      {"no rules", "", {{kKeyA, "1", r115}}, nullptr},
      {"rule 3 alone is still read",
       Rule(3, "5", "11.0", "BLOCKED"),
       {{kKeyA, "1", r115}},
       "Version 11.0 of Backup Agent is installed (11.0)."},
      {"no subtype: no rule", Rule(0, nullptr, "", "BLOCKED"), {{kKeyA, "1", r115}}, nullptr},
      {"subtype -1: no rule",
       Rule(0, "-1", "", "BLOCKED"),
       {{kKeyA, "1", Record(1, 1, 1, -1)}},
       nullptr},
      {"empty pattern: any version of the subtype",
       Rule(0, "5", "", "OTHER"),
       {{kKeyA, "1", Record(7, 3, 12, 5)}},
       "Rule two: 7.3"},
      {"other subtype passes",
       Rule(0, "5", "", "OTHER"),
       {{kKeyA, "1", Record(11, 0, 0, 4)}},
       nullptr},
      {"11.0: other minor or major passes",
       Rule(0, "5", "11.0", "OTHER"),
       {{kKeyA, "1", Record(11, 1, 300, 5)}, {kKeyA, "2", Record(12, 0, 300, 5)}},
       nullptr},
      {"11.0: any build",
       Rule(0, "5", "11.0", "OTHER"),
       {{kKeyA, "1", Record(11, 0, 999, 5)}},
       "Rule two: 11.0"},
      {"0.5: any major, minor 5",
       Rule(0, "5", "0.5", "OTHER"),
       {{kKeyA, "1", Record(3, 4, 0, 5)}, {kKeyA, "2", Record(3, 5, 0, 5)}},
       "Rule two: 3.5"},
      {"11.: any minor",
       Rule(0, "5", "11.", "OTHER"),
       {{kKeyA, "1", Record(11, 7, 0, 5)}},
       "Rule two: 11.7"},
      {"build compared in full",
       Rule(0, "5", "11.0.300", "OTHER"),
       {{kKeyA, "1", Record(11, 0, 301, 5)}, {kKeyA, "2", Record(11, 0, 300, 5)}},
       "Rule two: 11.0"},
      {"subtype byte 200 is -56, never 200",
       Rule(0, "200", "", "OTHER"),
       {{kKeyA, "1", Record(9, 0, 0, 200)}},
       nullptr},
      {"subtype -56 matches byte 200",
       Rule(0, "-56", "", "OTHER"),
       {{kKeyA, "1", Record(9, 0, 0, 200)}},
       "Rule two: 9.0"},
      {"lower rule wins",
       Rule(1, "5", "", "BLOCKED") + Rule(2, "5", "", "OTHER", kKeyB),
       {{kKeyA, "1", r115}, {kKeyB, "1", r115}},
       "Version 11.0 of Backup Agent is installed (11.0)."},
      {"no message key: blocked silently", Rule(0, "5", "", nullptr), {{kKeyA, "1", r115}}, ""},
      {"missing key passes, next rule read",
       Rule(0, "5", "", "BLOCKED", "SOFTWARE\\Missing") + Rule(1, "5", "", "OTHER"),
       {{kKeyA, "1", r115}},
       "Rule two: 11.0"},
      {"message missing from the catalogue",
       Rule(0, "5", "", "NOSUCH"),
       {{kKeyA, "1", r115}},
       "NULL"},
      {"catalogue text is no printf format",
       Rule(0, "5", "", "ODD"),
       {{kKeyA, "1", r115}},
       "%n%d at 11.0 for Backup Agent, 11.0!"},
      {"49 bytes of data fit",
       Rule(0, "5", "", "OTHER"),
       {{kKeyA, "1", r115 + std::string(36, '\0')}},
       "Rule two: 11.0"},
      {"50 bytes end the key's scan",
       Rule(0, "5", "", "OTHER"),
       {{kKeyA, "1", r115 + std::string(37, '\0')}, {kKeyA, "2", r115}},
       nullptr},
      {"a 260-character name ends the key's scan",
       Rule(0, "5", "", "OTHER"),
       {{kKeyA, "1" + std::string(259, 'n'), Record(1, 0, 0, 4)}, {kKeyA, "2", r115}},
       nullptr},
      {"short data in a fresh key reads zeros",
       Rule(0, "0", "", "OTHER"),
       {{kKeyA, "1", ""}},
       "Rule two: 0.0"},
      // The data buffer is cleared once per key: a 12-byte value takes the subtype byte of
      // the value before it.
      {"short data keeps earlier bytes",
       Rule(0, "5", "11.0", "OTHER"),
       {{kKeyA, "1", Record(9, 9, 0, 5)}, {kKeyA, "2", r115.substr(0, 12)}},
       "Rule two: 11.0"},
  };
  // Both keys are cleared per case, because Check never removes values. Boxes are counted from
  // `before`, so boxes from earlier cases are ignored.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    sim->DeleteRegKeyTree(kKeyA);
    sim->DeleteRegKeyTree(kKeyB);
    std::size_t before = sim->MessageBoxes().size();
    // Any message, including "", means the case expects a refusal.
    EXPECT_EQ(Check(t.rules, t.values), t.message ? kRefused : kAdmitted);
    std::vector<os::SimMessageBox> boxes(sim->MessageBoxes().begin() + before,
                                         sim->MessageBoxes().end());
    // "" expects a refusal with no box. The "NULL" case expects a box whose text is "NULL" when
    // the message key is absent from the catalogue.
    bool shown = t.message != nullptr && *t.message != '\0';
    ASSERT_EQ(boxes.size(), shown ? 1u : 0u);
    for (const os::SimMessageBox& box : boxes) {
      EXPECT_EQ(box.text, t.message);
      EXPECT_EQ(box.caption, kProduct);
      // The block warning has an OK button, a warning icon and no owner window.
      EXPECT_EQ(box.flags, os::kMbOk | os::kMbIconWarning);
      EXPECT_EQ(box.owner, 0u);
    }
  }
  // None of these runs has a status host or is a master setup, so no status message is expected.
  EXPECT_TRUE(Statuses().empty());
}

// A master setup gets the warning as its status; every other run shows the box, quiet or
// not, and a status host hears the warning too. The box of a quiet run closes itself after
// its time (kQuietBoxTimeoutMs) when no one answers it.
TEST_F(BlockRulesTest, MasterSetupGetsTheMessageAsStatusOthersSeeTheBox) {
  // `box` says whether a message box is expected, `boxTimeoutMs` is its expected time limit (0 for
  // none), and `statusForm` is the expected status form.
  struct Mode {
    const char* what;
    int quiet, remoteStatus, masterSetup;
    bool box;
    std::uint32_t boxTimeoutMs;
    char statusForm;  // 0: no status
  } modes[] = {
      {"interactive", 0, 0, 0, true, 0, 0},
      {"quiet with a status host", 1, 1, 0, true, checks::kQuietBoxTimeoutMs, 'T'},
      {"master setup", 1, 0, 1, false, 0, 'P'},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.what);
    // The context is reset per mode so quiet, status-host and master-host settings do not carry
    // over; Check itself sets only the language.
    app::ResetContext();
    app::SetupContext& c = app::Ctx();
    c.mode = testing_support::ModeOf(m.quiet, m.masterSetup);
    c.remoteStatus = m.remoteStatus;
    c.masterHost = "MASTERPC";
    c.productCode = "ZODIDEZ";
    std::size_t boxesBefore = sim->MessageBoxes().size(), statusesBefore = Statuses().size();
    EXPECT_EQ(Check(Rule(0, "5", "11.0", "BLOCKED"), {{kKeyA, "1", Record(11, 0, 300, 5)}}),
              kRefused);
    ASSERT_EQ(sim->MessageBoxes().size() - boxesBefore, m.box ? 1u : 0u);
    // Only the quiet run's box has a time limit; the interactive box waits with 0.
    if (m.box) EXPECT_EQ(sim->MessageBoxes().back().timeoutMs, m.boxTimeoutMs);
    std::vector<cls::StatusMessage> statuses = Statuses();
    if (m.statusForm == 0) {
      EXPECT_EQ(statuses.size(), statusesBefore);
      continue;
    }
    ASSERT_EQ(statuses.size(), statusesBefore + 1);
    const cls::StatusMessage& s = statuses.back();
    // The status carries the same code and level as the platform refusals in the other test file,
    // with the fully formatted warning text.
    EXPECT_EQ(s.code, 26u);
    EXPECT_EQ(s.level, 3u);
    EXPECT_EQ(s.form, m.statusForm);
    EXPECT_EQ(s.text, "Version 11.0 of Backup Agent is installed (11.0).");
    if (m.masterSetup) {
      EXPECT_EQ(s.productCode, "ZODIDEZ");
      // A master setup sends its status to the mailslot on the host named by masterHost.
      EXPECT_EQ(sim->MailslotMessages().back().path, "\\\\MASTERPC\\mailslot\\SetupStatus");
    }
  }
}

// A quiet run on a visible desktop where no one answers the warning: the box closes itself
// after its time on the clock, and the run ends as if OK had been pressed.
TEST_F(BlockRulesTest, QuietWarningNoOneAnswersClosesItselfAndTheRunEnds) {
  // A complete setup file: the [Setup] entries let RunLauncher proceed as far as the block check,
  // and the rule matches the record written below.
  SetupInf(std::string("[Setup]\nProductName=%AGENT%\nMSIPKG=agent.msi\nMultiLanguage=0\n") +
           "[Upgrade]\nBlockReg0=" + kKeyA +
           "\nBlockSubtype0=5\nBlockVer0=11.0\nBlockMsgID0=BLOCKED\n");
  sim->SetRegValue(kKeyA, "1", os::kRegBinary, Record(11, 0, 300, 5));
  // The simulated box answers as if its time ran out with no one pressing a button.
  sim->QueueMessageBoxAnswer(os::kIdTimedOut);
  const std::uint64_t start = sim->NowMs();
  EXPECT_EQ(RunLauncher("/q"), 1638);
  // The simulated clock advances by exactly the quiet timeout while the box is up.
  EXPECT_EQ(sim->NowMs() - start, checks::kQuietBoxTimeoutMs);
  ASSERT_EQ(sim->MessageBoxes().size(), 1u);
  EXPECT_EQ(sim->MessageBoxes()[0].answer, os::kIdTimedOut);
  std::vector<cls::StatusMessage> statuses = Statuses();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].code, 26u);
  // The refused run never starts the package.
  EXPECT_TRUE(sim->Launches().empty());
}

}  // namespace
