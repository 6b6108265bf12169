/*
 * Tests the status monitor end to end: reading raw datagrams into kinds, the per-computer
 * StatusTable that turns messages into states and a verdict, the text and JSON views, and whole
 * runs of RunMonitor on the simulated machine. Helpers encode messages with cls::EncodeStatus,
 * read them with ReadDatagram and feed them to StatusTable::Apply with fixed arrival clocks, so
 * rendered times and ages are exact. MonitorTest runs the monitor on the test thread while a
 * second simulated thread sends messages 100 ms apart, then joins that thread before the next
 * case. RecordingOutput captures output and error lines. The collector test compares a run from
 * files with a listened run after stripping times.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cls/status_message.h"
#include "cls/status_udp.h"
#include "os/sim/sim_machine.h"
#include "statusmon/collected.h"
#include "statusmon/datagram.h"
#include "statusmon/json_lines.h"
#include "statusmon/monitor.h"
#include "statusmon/status_table.h"
#include "statusmon/table_view.h"

namespace {

using statusmon::Arrival;
using statusmon::Datagram;
using statusmon::DatagramKind;
using statusmon::MachineState;
using statusmon::StatusTable;

// Builds a layout-1 message. An explicit form wins; otherwise the form is 'S' with no text and 'T'
// with text. So Status("PC1", 26, 3, "Disk full") encodes form 'T', and the describe lines below
// show it starting "SETUPSTATUS\t1\tT\t26\t3". Product and sender are copied as given, so tests
// can pass hostile names or texts through unchanged.
std::string Status(const std::string& sender, std::uint32_t code, std::uint32_t level,
                   const std::string& text = "", char form = 0, const std::string& product = "") {
  cls::StatusMessage m;
  m.form = form != 0 ? form : text.empty() ? 'S' : 'T';
  m.code = code;
  m.level = level;
  m.text = text;
  m.productCode = product;
  m.sender = sender;
  return cls::EncodeStatus(m);
}

// A message of layout 2: numbered within its run.
std::string Numbered(const std::string& sender, const std::string& run, std::uint32_t sequence,
                     std::uint32_t code, std::uint32_t level) {
  // Form, text and product keep StatusMessage's defaults here. The JSON test expects such a
  // message to show form "S" and an empty text. Only run and sequence differ from a Status()
  // message.
  cls::StatusMessage m;
  m.code = code;
  m.level = level;
  m.sender = sender;
  m.run = run;
  m.sequence = sequence;
  return cls::EncodeStatus(m);
}

// Every arrival gets the same local wall clock unless hour, minute or second are given, so STARTED
// columns read 10:04:31. Only ms differs between arrivals, and ages and durations are computed
// from it. The sender address is not set, so rows fed this way show "mailslot" as their address in
// the view.
Arrival At(std::uint64_t ms, std::uint32_t hour = 10, std::uint32_t minute = 4,
           std::uint32_t second = 31) {
  Arrival at;
  at.ms = ms;
  at.time.year = 2026;
  at.time.month = 12;
  at.time.day = 12;
  at.time.hour = hour;
  at.time.minute = minute;
  at.time.second = second;
  at.utc = at.time;
  // UTC is one hour behind the local clock, so the default 10:04:31 local appears in JSON as
  // 09:04:31Z.
  at.utc.hour = hour - 1;
  return at;
}

// The Datagram is function-static so the returned pointer outlives the call. Every call overwrites
// that one object, so a caller must use the pointer before the next Apply. Apply's own result is
// dropped; tests that care about it call table.Apply directly.
const Datagram* Apply(StatusTable& table, const std::string& data, std::uint64_t ms = 0) {
  static Datagram d;
  d = statusmon::ReadDatagram(data);
  table.Apply(d, At(ms));
  return &d;
}

// Matches the stored name exactly as a string. Rows keep the spelling the sender first used, so
// callers look up "pc1" when that is how it first reported. On a miss it records a non-fatal
// failure and returns a static empty row, so the caller's field checks fail instead of reading
// past the rows.
const statusmon::Row& RowOf(const StatusTable& table, const std::string& computer) {
  for (const statusmon::Row& row : table.rows())
    if (row.computer == computer) return row;
  static statusmon::Row none;
  ADD_FAILURE() << "no row " << computer;
  return none;
}

// --- What arrives -------------------------------------------------------------------------

TEST(StatusDatagram, EachKindIsToldAndShownOnOneLine) {
  // Keeps the first 20 bytes of an encoded status: "SETUPSTATUS" (11) plus "\t1" (2), "\tT" (2),
  // "\t26" (3) and "\t3" (2) gives 20. It stops just after the level, which the reader must call
  // kCut and not a status.
  const std::string cut = Status("PC1", 26, 3, "Disk full").substr(0, 20);
  // Each case pairs raw bytes with the kind ReadDatagram must give and the single line
  // DescribeDatagram must print. Tabs, CR, LF and control bytes are escaped, while 0xa0 and 0xe9
  // stay raw in the last case. The kNotText case builds its string with an explicit length of 20
  // because the literal holds a NUL, which the plain constructor would stop at.
  struct Case {
    std::string data;
    DatagramKind kind;
    std::string line;
  } cases[] = {
      {Status("PC1", 26, 3, "Disk\tfull"), DatagramKind::kStatus,
       "code=26 level=3 text=\"Disk\\tfull\" from=PC1"},
      {"not a status\tline", DatagramKind::kNotStatus, "raw: not a status\\tline"},
      {cut, DatagramKind::kCut, "cut: SETUPSTATUS\\t1\\tT\\t26\\t3"},
      {"SETUPSTATUS", DatagramKind::kCut, "cut: SETUPSTATUS"},
      {std::string("SETUPSTATUS\t1\tS\t5\0\t1", 20), DatagramKind::kNotText,
       "not text: SETUPSTATUS\\t1\\tS\\t5\\x00\\t1"},
      {"line\r\nbreak", DatagramKind::kNotText, "not text: line\\r\\nbreak"},
      {"rub out\x7f", DatagramKind::kNotText, "not text: rub out\\x7f"},
      {Status("PC1", 5, 1, "", 'X'), DatagramKind::kUnknownForm,
       "unknown form: SETUPSTATUS\\t1\\tX\\t5\\t1\\t\\t\\t\\t0\\t0\\tPC1"},
      // A sender name cannot forge a line of its own.
      {Status("EVIL\ncode=4 level=2 from=PC1", 5, 1), DatagramKind::kStatus,
       "code=5 level=1 from=EVIL\\ncode=4 level=2 from=PC1"},
      // Nor can it send a terminal the 8-bit controls (0x9b is CSI, as ESC [).
      {Status("PC1", 26, 3,
              "a\x9b"
              "31mred\x85"),
       DatagramKind::kStatus, "code=26 level=3 text=\"a\\x9b31mred\\x85\" from=PC1"},
      {"raw \x9b"
       "2J \xa0\xe9",
       DatagramKind::kNotStatus, "raw: raw \\x9b2J \xa0\xe9"},
  };
  // Both checks run for every case, so a wrong kind and a wrong rendering are reported separately.
  // The kind check shows the expected line to identify the case.
  for (const Case& c : cases) {
    Datagram d = statusmon::ReadDatagram(c.data);
    EXPECT_EQ(d.kind, c.kind) << c.line;
    EXPECT_EQ(statusmon::DescribeDatagram(d), c.line);
  }
}

// A 5000-byte text pushes the datagram past the readable size. It must come back as kTooLong with
// an excerpt of exactly kExcerptBytes and size holding the full length. The describe line must
// start with "too long: SETUPSTATUS" and end its excerpt with " ... (N bytes)".
TEST(StatusDatagram, TooLongIsCutToAnExcerptWithItsSize) {
  std::string data = Status("PC1", 26, 3, std::string(5000, 'x'));
  Datagram d = statusmon::ReadDatagram(data);
  EXPECT_EQ(d.kind, DatagramKind::kTooLong);
  EXPECT_EQ(d.excerpt.size(), statusmon::kExcerptBytes);
  EXPECT_EQ(d.size, data.size());
  std::string line = statusmon::DescribeDatagram(d);
  // rfind with position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(line.rfind("too long: SETUPSTATUS", 0), 0u);
  EXPECT_NE(line.find(" ... (" + std::to_string(data.size()) + " bytes)"), std::string::npos);
  // The longest a launcher sends is still a status.
  EXPECT_EQ(
      statusmon::ReadDatagram(Status("PC1", 26, 3, std::string(519, '\\'), 'P', "ZODIDEZ")).kind,
      DatagramKind::kStatus);
}

// --- The table ----------------------------------------------------------------------------

TEST(StatusTable, TheLastMessageSaysTheOutcome) {
  // Each case feeds (code, level) pairs from one sender in order. By these cases the last message
  // with a known code sets the state: 5 is running, 4 installed, 30 at level 2 restart needed, and
  // 26 or any level 3 failed. Code 77 at levels 1 and 2 changes nothing already decided, and alone
  // leaves the row running. A later success overrides an earlier failure, as in 29/1 26/3 5/1 4/2
  // ending installed.
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    MachineState state;
  } cases[] = {
      {{{5, 1}}, MachineState::kRunning},
      {{{5, 1}, {4, 2}}, MachineState::kInstalled},
      {{{5, 1}, {30, 2}}, MachineState::kRestartNeeded},
      {{{5, 1}, {26, 3}}, MachineState::kFailed},
      {{{5, 1}, {30, 3}}, MachineState::kFailed},
      {{{38, 1}, {38, 1}}, MachineState::kRunning},
      // A component setup failed and the install went on.
      {{{29, 1}, {26, 3}, {5, 1}, {4, 2}}, MachineState::kInstalled},
      // A code the launcher never sends is shown but decides nothing; any level 3 fails.
      {{{4, 2}, {77, 1}}, MachineState::kInstalled},
      {{{77, 1}}, MachineState::kRunning},
      {{{4, 2}, {77, 3}}, MachineState::kFailed},
  };
  for (const Case& c : cases) {
    StatusTable table;
    // Trail records the pairs sent, so a failing case names its message sequence.
    std::string trail;
    for (auto [code, level] : c.messages) {
      Apply(table, Status("PC1", code, level));
      trail += std::to_string(code) + "/" + std::to_string(level) + " ";
    }
    ASSERT_EQ(table.rows().size(), 1u) << trail;
    EXPECT_EQ(table.rows()[0].state, c.state) << trail;
    // With a single row, the table-wide AllEndedWell must agree with EndedWell of that row's
    // state.
    EXPECT_EQ(table.AllEndedWell(), statusmon::EndedWell(c.state)) << trail;
  }
}

// Two computers report, then five unreadable datagrams arrive between their messages. The table
// must keep both rows untouched by them.
TEST(StatusTable, KeepsEachComputersRowWhateverElseArrives) {
  StatusTable table;
  // The first report names the computer in lower case and carries a product. The later "PC1" joins
  // the same row, and the row keeps "pc1".
  Apply(table, Status("pc1", 34, 1, "\"C:\\TEMP\\agent.log\"", 'P', "ZODIDEZ"), 1000);
  Apply(table, Status("PC2", 5, 1), 1500);
  // The five cases are: 70000 bytes (too long), a cut message, a NUL and 0xff (not text), form 'Z'
  // (unknown form), and a status with a field after the sender. Each must make Apply return
  // nullptr, meaning no row took it.
  for (const std::string& hostile :
       {std::string(70000, 'A'), Status("PC2", 4, 2).substr(0, 20), std::string("\0\xff", 2),
        Status("PC2", 4, 2, "", 'Z'),
        std::string("SETUPSTATUS\t1\tS\t4\t2\t\t\t\t0\t0\tPC2\textra")})
    EXPECT_EQ(table.Apply(statusmon::ReadDatagram(hostile), At(2000)), nullptr);
  Apply(table, Status("PC1", 26, 3, "Setup cannot continue", 'P', "ZODIDEZ"), 3000);

  ASSERT_EQ(table.rows().size(), 2u);
  const statusmon::Row& pc1 = RowOf(table, "pc1");  // named as it first reported
  EXPECT_EQ(pc1.state, MachineState::kFailed);
  EXPECT_EQ(pc1.failure, "Setup cannot continue");
  EXPECT_EQ(pc1.product, "ZODIDEZ");
  EXPECT_EQ(pc1.messages, 2u);
  EXPECT_EQ(pc1.firstMs, 1000u);
  EXPECT_EQ(pc1.lastMs, 3000u);
  const statusmon::Row& pc2 = RowOf(table, "PC2");
  EXPECT_EQ(pc2.state, MachineState::kRunning);
  EXPECT_EQ(pc2.code, 5u);
  EXPECT_EQ(pc2.lastMs, 1500u);

  // Counts: 3 status messages plus 5 unreadable make 8 messages, and 2 computers reported. The
  // last unreadable is the one with the extra field, and it must be read as kNotStatus rather than
  // a status.
  const statusmon::Summary& s = table.summary();
  EXPECT_EQ(s.messages, 8u);
  EXPECT_EQ(s.unreadable, 5u);
  EXPECT_EQ(s.reported, 2u);
  EXPECT_EQ(table.lastUnreadable().kind, DatagramKind::kNotStatus);
}

// The table is bounded to two rows. A 300-character name and a 3000-character text are cut to
// kMaxComputerName and kMaxRowText. The third computer gets no row: overflow counts its one
// message, and NothingLost turns false.
TEST(StatusTable, BoundsRowsAndTheirTexts) {
  StatusTable table(2);
  Apply(table, Status(std::string(300, 'N'), 26, 3, std::string(3000, 't')));
  Apply(table, Status("PC2", 5, 1));
  Apply(table, Status("PC3", 5, 1));
  ASSERT_EQ(table.rows().size(), 2u);
  EXPECT_EQ(table.rows()[0].computer.size(), statusmon::kMaxComputerName);
  EXPECT_EQ(table.rows()[0].text.size(), statusmon::kMaxRowText);
  EXPECT_EQ(table.summary().overflow, 1u);
  EXPECT_FALSE(table.NothingLost());
}

// Computers past the bound are counted once each, whatever their spelling, and so are
// their messages.
TEST(StatusTable, CountsTheComputersLeftOut) {
  // PC1 and PC2 fill the two rows. PC3, pc3 and PC4 go beyond, giving overflow 3 messages from 2
  // distinct computers, because PC3 and pc3 count once. The final PC1 has a row and is not
  // counted.
  StatusTable table(2);
  for (const char* sender : {"PC1", "PC2", "PC3", "pc3", "PC4", "PC1"})
    Apply(table, Status(sender, 5, 1));
  EXPECT_EQ(table.summary().overflow, 3u);
  EXPECT_EQ(table.summary().dropped, 2u);
  EXPECT_FALSE(table.summary().droppedMore);
  EXPECT_EQ(statusmon::DroppedText(table.summary()), "3 beyond the table from 2 computers");
  // Even the set of those left out is bounded.
  for (const char* sender : {"PC5", "PC6"}) Apply(table, Status(sender, 5, 1));
  // After PC5 and PC6, overflow has grown to 5 but dropped stays at 2. The set of left-out names
  // holds no more here, so droppedMore is set and the text says "over 2 computers".
  EXPECT_EQ(table.summary().dropped, 2u);
  EXPECT_TRUE(table.summary().droppedMore);
  EXPECT_EQ(statusmon::DroppedText(table.summary()), "5 beyond the table from over 2 computers");
}

// Each run numbers its messages: a number skipped is a message that went missing, one
// that comes again (by the other transport) counts once, and one that comes late fills its
// gap without taking the row back.
TEST(StatusTable, NumberedMessagesTellWhatWentMissing) {
  // A sequence of 0 selects a layout-1 message from Status() with no run. Any other value sends a
  // Numbered message for that run.
  struct Message {
    const char* run;
    std::uint32_t sequence, code, level;
  };
  // Missing counts skipped numbers, repeated counts copies seen again, and distinct is
  // row.messages. In "far behind", r1 goes from 1 to 100, leaving 98 missing (2 to 99). The later
  // 5 counts as a repeat rather than filling a gap, so distinct stays 2. In "an earlier run's
  // straggler", r1's late failure is counted but leaves r2's installed state.
  struct Case {
    const char* what;
    std::vector<Message> messages;
    std::uint64_t missing, repeated, distinct;
    MachineState state;
  } cases[] = {
      {"in order", {{"r1", 1, 5, 1}, {"r1", 2, 4, 2}}, 0, 0, 2, MachineState::kInstalled},
      {"one lost", {{"r1", 1, 5, 1}, {"r1", 3, 4, 2}}, 1, 0, 2, MachineState::kInstalled},
      {"the first lost", {{"r1", 2, 26, 3}}, 1, 0, 1, MachineState::kFailed},
      {"late",
       {{"r1", 1, 5, 1}, {"r1", 3, 4, 2}, {"r1", 2, 5, 1}},
       0,
       0,
       3,
       MachineState::kInstalled},
      {"both transports",
       {{"r1", 1, 5, 1}, {"r1", 1, 5, 1}, {"r1", 2, 4, 2}, {"r1", 2, 4, 2}},
       0,
       2,
       2,
       MachineState::kInstalled},
      {"a second run keeps the first's gaps",
       {{"r1", 2, 26, 3}, {"r2", 1, 5, 1}, {"r2", 2, 4, 2}},
       1,
       0,
       3,
       MachineState::kInstalled},
      {"an earlier run's straggler",
       {{"r1", 1, 5, 1}, {"r2", 1, 5, 1}, {"r2", 2, 4, 2}, {"r1", 2, 26, 3}},
       0,
       0,
       4,
       MachineState::kInstalled},
      {"far behind the newest: taken as a repeat",
       {{"r1", 1, 5, 1}, {"r1", 100, 4, 2}, {"r1", 5, 5, 1}},
       98,
       1,
       2,
       MachineState::kInstalled},
      {"not numbered (layout 1)",
       {{"", 0, 5, 1}, {"", 0, 5, 1}, {"", 0, 4, 2}},
       0,
       0,
       3,
       MachineState::kInstalled},
  };
  // Layout-1 messages carry no number, so identical ones are never repeats. Three of them count as
  // three distinct messages with nothing missing.
  for (const Case& c : cases) {
    StatusTable table;
    for (const Message& m : c.messages)
      Apply(table, m.sequence != 0 ? Numbered("PC1", m.run, m.sequence, m.code, m.level)
                                   : Status("PC1", m.code, m.level));
    ASSERT_EQ(table.rows().size(), 1u) << c.what;
    const statusmon::Row& row = table.rows()[0];
    EXPECT_EQ(row.missing, c.missing) << c.what;
    EXPECT_EQ(row.messages, c.distinct) << c.what;
    EXPECT_EQ(row.state, c.state) << c.what;
    EXPECT_EQ(table.summary().missing, c.missing) << c.what;
    // With one row, incomplete is 1 exactly when that row has any message missing.
    EXPECT_EQ(table.summary().incomplete, c.missing != 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(table.summary().repeated, c.repeated) << c.what;
    EXPECT_EQ(table.NothingLost(), c.missing == 0) << c.what;
  }
}

// Expected names count as not reported until a matching sender arrives, so AllEndedWell stays
// false while pc2 is silent. PC2 ending with restart needed still makes all end well. The listed
// row takes the spelling the sender uses, so rows()[1] reads "PC2" though it was listed as "pc2".
TEST(StatusTable, ExpectedComputersCountUntilTheyReport) {
  StatusTable table;
  table.Expect("PC1");
  table.Expect("pc2");
  EXPECT_FALSE(table.AllEndedWell());
  Apply(table, Status("PC1", 4, 2));
  EXPECT_EQ(table.summary().byState[int(MachineState::kNotReported)], 1u);
  EXPECT_FALSE(table.AllEndedWell());
  Apply(table, Status("PC2", 30, 2, "Restart needed", 'P', "ZODIDEZ"));
  EXPECT_TRUE(table.AllEndedWell());
  ASSERT_EQ(table.rows().size(), 2u);
  EXPECT_EQ(table.rows()[1].computer, "PC2");  // as it names itself
}

// A step that failed (a component setup) before the install went on and ended installed is
// not hidden by the success: the row says so, and so does the verdict.
TEST(StatusTable, AFailedStepIsNotHiddenByALaterSuccess) {
  // Each case checks OutcomeText for the row, the verdict and EndedWithFailedSteps. Level-3
  // failures followed by a later success add "n steps failed" and give kFailedSteps. For example,
  // 26/3, 26/3, 30/2 reads "restart needed, 2 steps failed". A failure after success, or a run
  // that never finished, gives kNotWell with no step count.
  struct Case {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> messages;
    std::string outcome;
    statusmon::Verdict verdict;
  } cases[] = {
      {{{5, 1}, {4, 2}}, "installed", statusmon::Verdict::kAllWell},
      {{{29, 1}, {26, 3}, {5, 1}, {4, 2}},
       "installed, 1 step failed",
       statusmon::Verdict::kFailedSteps},
      {{{26, 3}, {26, 3}, {30, 2}},
       "restart needed, 2 steps failed",
       statusmon::Verdict::kFailedSteps},
      {{{4, 2}, {26, 3}}, "failed", statusmon::Verdict::kNotWell},
      {{{26, 3}, {5, 1}}, "running", statusmon::Verdict::kNotWell},
  };
  for (const Case& c : cases) {
    StatusTable table;
    for (auto [code, level] : c.messages) Apply(table, Status("PC1", code, level));
    const statusmon::Row& row = table.rows()[0];
    EXPECT_EQ(statusmon::OutcomeText(row, 0, 0), c.outcome);
    EXPECT_EQ(table.Judge(), c.verdict) << c.outcome;
    EXPECT_EQ(table.EndedWithFailedSteps(),
              c.verdict == statusmon::Verdict::kFailedSteps ? 1u : 0u);
    // Another computer that failed outright makes the push a failed one.
    Apply(table, Status("PC2", 26, 3));
    // Adding a second computer that failed outright overrides any earlier verdict, kFailedSteps
    // included.
    EXPECT_EQ(table.Judge(), statusmon::Verdict::kNotWell) << c.outcome;
  }
  // PC1 recovers from a failure and PC2 installs cleanly. Both count as installed, and the summary
  // line adds that one of them had failed steps.
  StatusTable table;
  Apply(table, Status("PC1", 26, 3));
  Apply(table, Status("PC1", 4, 2));
  Apply(table, Status("PC2", 4, 2));
  EXPECT_EQ(statusmon::SummaryLine(table.summary(), 0, table.EndedWithFailedSteps()),
            "2 machines: 0 running, 2 installed, 0 restart needed, 0 failed; 1 installed with "
            "failed steps");
}

// A push where nobody reported, or only datagrams that were no status message arrived, did
// not go well: a closed port looks exactly like that.
TEST(StatusTable, AnEmptyPushIsNoGoodPush) {
  // An empty table, or one that has only seen a non-status datagram, is judged kNotWell. A single
  // installed report is enough for kAllWell.
  StatusTable empty;
  EXPECT_EQ(empty.Judge(), statusmon::Verdict::kNotWell);
  Apply(empty, "garbage");
  EXPECT_EQ(empty.Judge(), statusmon::Verdict::kNotWell);
  Apply(empty, Status("PC1", 4, 2));
  EXPECT_EQ(empty.Judge(), statusmon::Verdict::kAllWell);
}

// The list names computers as the operator knows them; a sender may name itself with its
// domain, or the list may, and both are the same computer. A sender of another name is
// counted and flagged as not expected.
TEST(StatusTable, ExpectedNamesMatchTheNameWithItsDomain) {
  // By these cases, names match on their first dot-separated label regardless of case or domain.
  // PC011.corp.example matches pc011.other.example, while PC0130 or XPC014 do not match. Addresses
  // match only whole, so "10" never matches 10.0.0.6. When two listed names share a first label,
  // the bare label matches neither, but a full name still matches its own entry.
  struct Case {
    std::vector<std::string> listed;
    std::string sender;
    bool matches;
  } cases[] = {
      {{"PC009"}, "PC009.corp.example", true},
      {{"pc010.corp.example"}, "PC010", true},
      {{"PC011.corp.example"}, "pc011.other.example", true},
      {{"PC012"}, "PC012", true},
      {{"PC013"}, "PC0130.corp.example", false},
      {{"PC014"}, "XPC014", false},
      {{"10.0.0.5"}, "10.0.0.5", true},
      // An address's first part is no computer's name.
      {{"10"}, "10.0.0.6", false},
      // Two listed computers of one name in different domains: the bare name is neither.
      {{"PC015.a.example", "PC015.b.example"}, "PC015", false},
      {{"PC015.a.example", "PC015.b.example"}, "PC015.b.example", true},
  };
  for (const Case& c : cases) {
    StatusTable table;
    for (const std::string& name : c.listed) table.Expect(name);
    Apply(table, Status(c.sender, 4, 2));
    // A sender that matches takes over its listed row. One that does not adds a row of its own
    // beside the listed ones.
    EXPECT_EQ(table.rows().size(), c.listed.size() + (c.matches ? 0 : 1)) << c.sender;
    EXPECT_EQ(table.summary().unexpected, c.matches ? 0u : 1u) << c.sender;
    // Looked up by the sender's own spelling: a matched listed row is renamed to how the sender
    // names itself.
    const statusmon::Row& row = RowOf(table, c.sender);  // shown as it names itself
    EXPECT_EQ(row.expected, c.matches) << c.sender;
    EXPECT_EQ(row.state, MachineState::kInstalled) << c.sender;
  }
  // Without a list no computer is flagged.
  StatusTable unlisted;
  // With no Expect calls, no sender is counted as not expected.
  Apply(unlisted, Status("PC1", 4, 2));
  EXPECT_EQ(unlisted.summary().unexpected, 0u);
}

// A flood of invented names fills only the room the listed computers leave: every one of
// them keeps its row and reports into it.
TEST(StatusTable, ComputersOffTheListNeverPushOutListedOnes) {
  // Four rows with two listed leave room for only two unlisted computers. FAKE0 and FAKE1 get rows
  // and the other 48 are dropped, with the dropped set counted only up to 4. The listed PC1 and
  // PC2 still report into their rows, PC1 by its name with a domain.
  StatusTable table(4);
  table.Expect("PC1");
  table.Expect("PC2");
  for (int i = 0; i < 50; ++i) Apply(table, Status("FAKE" + std::to_string(i), 4, 2));
  Apply(table, Status("PC1.corp.example", 26, 3, "Setup cannot continue"));
  Apply(table, Status("pc2", 4, 2));
  ASSERT_EQ(table.rows().size(), 4u);
  EXPECT_EQ(RowOf(table, "PC1.corp.example").state, MachineState::kFailed);
  EXPECT_EQ(RowOf(table, "pc2").state, MachineState::kInstalled);
  EXPECT_EQ(table.summary().unexpected, 2u);
  EXPECT_EQ(table.summary().dropped, 4u);  // counted up to the table's bound
  EXPECT_EQ(table.Judge(), statusmon::Verdict::kNotWell);
}

// A row keeps the address its computer's first datagram came from. A message for it from
// another address (a datagram made anywhere else) changes nothing, is flagged and fails
// the verdict; a mailslot message names no address and is taken. With networks allowed,
// datagrams from elsewhere and mailslot messages are refused before they reach a row.
TEST(StatusTable, MessagesFromASecondAddressAreFlaggedAndTakeNothing) {
  struct Message {
    const char* from;
    std::uint32_t code, level;
  };
  struct Case {
    const char* what;
    std::vector<std::string> allow;
    std::vector<Message> messages;
    MachineState state;
    const char* address;
    const char* other;
    std::uint64_t refused;
    statusmon::Verdict verdict;
  } cases[] = {
      {"one address",
       {},
       {{"10.0.0.5", 5, 1}, {"10.0.0.5", 4, 2}},
       MachineState::kInstalled,
       "10.0.0.5",
       "",
       0,
       statusmon::Verdict::kAllWell},
      {"a spoofed success after a failure",
       {},
       {{"10.0.0.5", 26, 3}, {"10.0.0.66", 4, 2}},
       MachineState::kFailed,
       "10.0.0.5",
       "10.0.0.66",
       0,
       statusmon::Verdict::kNotWell},
      {"a spoofed success before the real failure",
       {},
       {{"10.0.0.66", 4, 2}, {"10.0.0.5", 26, 3}},
       MachineState::kInstalled,
       "10.0.0.66",
       "10.0.0.5",
       0,
       statusmon::Verdict::kNotWell},
      {"by mailslot and by UDP",
       {},
       {{"", 5, 1}, {"fd00::5", 4, 2}, {"", 4, 2}},
       MachineState::kInstalled,
       "fd00::5",
       "",
       0,
       statusmon::Verdict::kAllWell},
      // The monitor's own computer, named localhost, reaches it from either loopback address;
      // another address of the loopback is another sender.
      {"localhost by IPv4 and IPv6",
       {},
       {{"127.0.0.1", 26, 3}, {"::1", 4, 2}},
       MachineState::kInstalled,
       "127.0.0.1",
       "",
       0,
       statusmon::Verdict::kFailedSteps},
      {"another loopback address",
       {},
       {{"127.0.0.1", 26, 3}, {"127.0.0.2", 4, 2}},
       MachineState::kFailed,
       "127.0.0.1",
       "127.0.0.2",
       0,
       statusmon::Verdict::kNotWell},
      {"a spoof from outside the push's network",
       {"10.0.0.0/24"},
       {{"10.0.0.5", 26, 3}, {"192.0.2.9", 4, 2}},
       MachineState::kFailed,
       "10.0.0.5",
       "",
       1,
       statusmon::Verdict::kNotWell},
      {"mailslot messages refused when networks are allowed",
       {"10.0.0.0/24", "fd00::/8"},
       {{"", 26, 3}, {"fd00::7", 4, 2}},
       MachineState::kInstalled,
       "fd00::7",
       "",
       1,
       statusmon::Verdict::kAllWell},
  };
  for (const Case& c : cases) {
    StatusTable table;
    // Each network listed in these cases parses, as StatusNetworks checks, so the optional holds a
    // value here.
    for (const std::string& network : c.allow) table.Allow(*statusmon::ParseNetwork(network));
    for (const Message& m : c.messages) {
      Arrival at = At(0);
      at.from = m.from;
      table.Apply(statusmon::ReadDatagram(Status("PC1", m.code, m.level)), at);
    }
    ASSERT_EQ(table.rows().size(), 1u) << c.what;
    const statusmon::Row& row = table.rows()[0];
    EXPECT_EQ(row.state, c.state) << c.what;
    EXPECT_EQ(row.address, c.address) << c.what;
    EXPECT_EQ(row.otherAddress, c.other) << c.what;
    // c.other is a C string, so its first byte is 0 exactly when no second address is expected.
    EXPECT_EQ(table.summary().secondAddress, *c.other != 0 ? 1u : 0u) << c.what;
    EXPECT_EQ(table.summary().refused, c.refused) << c.what;
    EXPECT_EQ(table.Judge(), c.verdict) << c.what;
  }
}

// By these cases, Contains matches an address against a network's prefix bits. A bare address is a
// one-address network and /0 takes every IPv4 address. An IPv4 network never contains an IPv6
// address, and uncompressed IPv6 forms match too. An empty or incomplete address is contained by
// nothing.
TEST(StatusNetworks, AllowTakesAddressesOfItsNetworksOnly) {
  struct Case {
    const char* network;
    const char* address;
    bool contains;
  } cases[] = {
      {"10.1.0.0/16", "10.1.200.3", true},
      {"10.1.0.0/16", "10.2.0.1", false},
      {"192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"0.0.0.0/0", "203.0.113.1", true},
      {"10.0.0.0/8", "fd00::1", false},
      {"fd00::/8", "fd12:3456::1", true},
      {"fd00::/8", "fe80::1", false},
      {"::1", "::1", true},
      {"2001:db8::/32", "2001:db8:0:0:0:0:0:9", true},
      {"127.0.0.1/32", "", false},
      {"10.0.0.0/8", "10.0.0", false},
  };
  for (const Case& c : cases) {
    std::optional<statusmon::Network> network = statusmon::ParseNetwork(c.network);
    ASSERT_TRUE(network.has_value()) << c.network;
    EXPECT_EQ(statusmon::Contains(*network, c.address), c.contains)
        << c.network << " " << c.address;
  }
  // Rejected: empty input, prefixes past 32 or 128 bits, an octet over 255, three octets, two
  // "::", host names, an empty or non-numeric prefix, and nine IPv6 groups.
  for (const char* wrong : {"", "10.0.0.0/33", "10.0.0.256", "10.0.0", "fd00::/129", "1::2::3",
                            "host.example", "10.0.0.0/", "10.0.0.0/8x", "1:2:3:4:5:6:7:8:9"})
    EXPECT_FALSE(statusmon::ParseNetwork(wrong).has_value()) << wrong;
}

// --- What the operator sees ---------------------------------------------------------------

TEST(StatusView, ShowsAttentionFirstAndCountsWhatDoesNotFit) {
  // PC9 is listed and the three senders are not, giving "3 not expected". The cut datagram at
  // 64000 ms is 15 bytes ("SETUPSTATUS" 11 + "\t1" 2 + "\tT" 2) and is 1s old when rendered at
  // 65000. PC3's failure appears only in the group above the table. LAST is 65000 minus the last
  // message: 63000 ms is 1m03s for PC2 and 64000 is 1m04s for PC1.
  StatusTable table;
  table.Expect("PC9");
  Apply(table, Status("PC1", 4, 2, "", 'P', "ZODIDEZ"), 1000);
  Apply(table, Status("PC2", 38, 1, "", 'H'), 2000);
  Apply(table, Status("PC3", 26, 3, "Setup cannot continue"), 62000);
  Apply(table, "SETUPSTATUS\t1\tT", 64000);
  // The failures grouped by their text ahead of the rows; computers not on the list flagged.
  std::vector<std::string> expected = {
      "statusmon on \\\\.\\mailslot\\SetupStatus | 4 messages, 1 unreadable",
      "3 machines: 1 running, 1 installed, 0 restart needed, 1 failed; 1 not reported; 3 not "
      "expected",
      "last unreadable, 1s ago: cut, 15 bytes: SETUPSTATUS\\t1\\tT",
      "",
      "1 x Setup cannot continue",
      "     PC3 [not expected]",
      "",
      "COMPUTER        ADDRESS         STATUS               STARTED  LAST   TOOK   OUTCOME        "
      "                MISSING PRODUCT / TEXT",
      "PC2             mailslot        38 heartbeat         10:04:31 1m03s  0s     running        "
      "                        [not expected]",
      "PC9                                                                         not reported",
      "PC1             mailslot        4 installed          10:04:31 1m04s  0s     installed      "
      "                        [not expected] ZODIDEZ",
  };
  // The first field is the width and the second the number of lines, as the 30-by-7 view below
  // shows.
  statusmon::ViewSize size{200, 20};
  EXPECT_EQ(statusmon::RenderTable(table, 65000, "statusmon on \\\\.\\mailslot\\SetupStatus", size),
            expected);

  // At seven lines, the title lines, blank and failure group use six. The last line counts the
  // three table rows that did not fit, and no line is wider than 30.
  size = {30, 7};
  std::vector<std::string> small = statusmon::RenderTable(table, 65000, "title", size);
  ASSERT_EQ(small.size(), 7u);
  EXPECT_EQ(small[4], "1 x Setup cannot continue");
  EXPECT_EQ(small[5], "     PC3 [not expected]");
  EXPECT_EQ(small[6], "... 3 more");
  for (const std::string& line : small) EXPECT_LE(line.size(), 30u);
}

// A narrower view shows the wide view's lines cut at its width, texts with escapes included.
TEST(StatusView, ANarrowViewCutsTheSameLines) {
  // The texts carry tabs, CR LF, backslashes and 0x80, which the view escapes before cutting. For
  // every width from 0 to 140, each narrow line must equal the wide line cut at that width with
  // trailing spaces removed, and the number of lines never changes.
  StatusTable table;
  Apply(table, Status("PC1", 26, 3, "Disk\tfull\r\non C:\\", 'P', "ZODI\\DEZ"), 1000);
  Apply(table, Status("PC2", 38, 1, "\t\t\tstill \x80 running", 'T'), 2000);
  Apply(table, Status("PC3", 4, 2, "", 'P', "PRODUCT\t1"), 3000);
  Apply(table, Status("PC4", 5, 1, "\n"), 3500);
  Apply(table, "SETUPSTATUS\t1\tT\r\n", 4000);
  const std::vector<std::string> wide =
      statusmon::RenderTable(table, 5000, "title", statusmon::ViewSize{400, 20});
  for (std::size_t width = 0; width <= 140; ++width) {
    const std::vector<std::string> narrow =
        statusmon::RenderTable(table, 5000, "title", statusmon::ViewSize{width, 20});
    ASSERT_EQ(narrow.size(), wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
      std::string cut = wide[i].substr(0, width);
      // For a line of only spaces, find_last_not_of gives npos and npos + 1 wraps to 0, so the
      // whole line is erased.
      cut.erase(cut.find_last_not_of(' ') + 1);
      EXPECT_EQ(narrow[i], cut) << "width " << width;
    }
  }
}

// A push of hundreds: the failures as one line per text with the names under it, the
// running computers by the time since their last message (the longest silent first, marked
// stale past --stale), and how long each took from its first message to its last.
TEST(StatusView, GroupsFailuresAndOrdersRunningComputersBySilence) {
  // Failures group by text, names sorted (PC03 PC05 PC07 though sent 07, 03, 05). PC08 has no text
  // and groups under its status label "26 failed". Rendered at 300000 with a stale bound of
  // 120000: PC10 has been silent 299000 ms (4m59s) and PC12 150000 (2m30s), both stale. PC11 has
  // been silent 50s and took 250000 - 2000 = 4m08s. The 120 width cuts the header inside "PRODU".
  StatusTable table;
  for (const char* name : {"PC07", "PC03", "PC05"})
    Apply(table, Status(name, 26, 3, "Installation failure."), 1000);
  Apply(table, Status("PC04", 26, 3, "Setup cannot continue"), 1000);
  Apply(table, Status("PC08", 26, 3), 1000);  // a failure without a text: under its status
  Apply(table, Status("PC10", 5, 1), 1000);
  Apply(table, Status("PC11", 5, 1), 2000);
  Apply(table, Status("PC11", 38, 1), 250000);
  Apply(table, Status("PC12", 5, 1), 150000);
  Apply(table, Status("PC13", 5, 1), 3000);
  Apply(table, Status("PC13", 4, 2), 95000);
  const std::vector<std::string> lines =
      statusmon::RenderTable(table, 300000, "title", statusmon::ViewSize{120, 40}, 120000);
  const std::vector<std::string> expected = {
      "title | 11 messages, 0 unreadable",
      "9 machines: 3 running (2 stale), 1 installed, 0 restart needed, 5 failed",
      "",
      "3 x Installation failure.",
      "     PC03 PC05 PC07",
      "1 x 26 failed",
      "     PC08",
      "1 x Setup cannot continue",
      "     PC04",
      "",
      "COMPUTER        ADDRESS         STATUS               STARTED  LAST   TOOK   OUTCOME        "
      "                MISSING PRODU",
      "PC10            mailslot        5 installer started  10:04:31 4m59s  0s     running, stale",
      "PC12            mailslot        5 installer started  10:04:31 2m30s  0s     running, stale",
      "PC11            mailslot        38 heartbeat         10:04:31 50s    4m08s  running",
      "PC13            mailslot        4 installed          10:04:31 3m25s  1m32s  installed",
  };
  EXPECT_EQ(lines, expected);
  // The JSON summary applies the same now and stale bound, so it also counts the two stale
  // computers.
  EXPECT_EQ(statusmon::SummaryJson(table, 300000, 120000).find("\"stale\":2,") != std::string::npos,
            true);

  // The names wrap at the width; a group and its names that do not fit are counted.
  StatusTable many;
  // Thirty failures share one text, and one computer installs. At width 40 a names line holds six:
  // 5 spaces plus six 5-character names and five separators is exactly 40. Four names lines fit,
  // showing 24 names. The last of nine lines counts the 6 unshown names plus PC999's row, giving
  // 7.
  for (int i = 0; i < 30; ++i) Apply(many, Status("PC" + std::to_string(100 + i), 26, 3, "Gone"));
  Apply(many, Status("PC999", 4, 2));
  const std::vector<std::string> narrow =
      statusmon::RenderTable(many, 0, "t", statusmon::ViewSize{40, 9});
  EXPECT_EQ(narrow[3], "30 x Gone");
  EXPECT_EQ(narrow[4], "     PC100 PC101 PC102 PC103 PC104 PC105");
  EXPECT_EQ(narrow[5], "     PC106 PC107 PC108 PC109 PC110 PC111");
  EXPECT_EQ(narrow[7], "     PC118 PC119 PC120 PC121 PC122 PC123");
  EXPECT_EQ(narrow[8], "... 7 more");  // the names not shown and PC999
  ASSERT_EQ(narrow.size(), 9u);
}

// Under a minute, whole seconds rounded down: 999 ms is 0s. Under an hour, minutes with two-digit
// seconds: 245000 ms is 4m05s. Beyond that, hours with two-digit minutes: 7980000 ms is 7980 s,
// which is 2h13m. A code StatusLabel does not know is shown with "(unknown)".
TEST(StatusView, AgesReadAtAGlance) {
  EXPECT_EQ(statusmon::Age(999), "0s");
  EXPECT_EQ(statusmon::Age(59999), "59s");
  EXPECT_EQ(statusmon::Age(245000), "4m05s");
  EXPECT_EQ(statusmon::Age(7980000), "2h13m");
  EXPECT_EQ(statusmon::StatusLabel(31), "31 component restart needed");
  EXPECT_EQ(statusmon::StatusLabel(77), "77 (unknown)");
}

// --- JSON ---------------------------------------------------------------------------------

TEST(StatusJson, KeepsEveryByteInValidJson) {
  EXPECT_EQ(statusmon::JsonString(std::string("a\"b\\c\n\t\x01\x7f\x80\xff\0z", 13)),
            "\"a\\\"b\\\\c\\n\\t\\u0001\\u007f\\u0080\\u00ff\\u0000z\"");
  EXPECT_EQ(statusmon::JsonString(""), "\"\"");
}

// A status message's JSON has from null when it came by mailslot, and null run and sequence for
// layout 1. Passing Fate::kRepeat sets repeat true and ignored "repeat". A non-status datagram
// such as the cut one nulls the status fields and adds size and excerpt. The summary spans the
// first and last arrival, 1234 to 1300 including the cut datagram. It lists the expected PC9
// first, with only its name and state.
TEST(StatusJson, OneObjectAMessageAndASummary) {
  StatusTable table;
  table.Expect("PC9");
  Datagram ok = statusmon::ReadDatagram(Status("PC1", 26, 3, "Disk \"C:\" full"));
  Arrival byUdp = At(1234);
  byUdp.from = "192.0.2.7";
  table.Apply(ok, byUdp);
  EXPECT_EQ(
      statusmon::MessageJson(ok, byUdp),
      "{\"time\":\"2026-12-12T09:04:31Z\",\"ms\":1234,\"from\":\"192.0.2.7\",\"kind\":\"status\","
      "\"computer\":\"PC1\",\"code\":26,\"level\":3,\"name\":\"failed\",\"form\":\"T\","
      "\"product\":\"\",\"text\":\"Disk \\\"C:\\\" full\",\"run\":null,\"sequence\":null,"
      "\"repeat\":false,\"ignored\":null}");
  Datagram numbered = statusmon::ReadDatagram(Numbered("PC1", "0012ab34", 2, 4, 2));
  EXPECT_EQ(statusmon::MessageJson(numbered, At(1250), statusmon::Fate::kRepeat),
            "{\"time\":\"2026-12-12T09:04:31Z\",\"ms\":1250,\"from\":null,\"kind\":\"status\","
            "\"computer\":\"PC1\",\"code\":4,\"level\":2,\"name\":\"installed\",\"form\":\"S\","
            "\"product\":\"\",\"text\":\"\",\"run\":\"0012ab34\",\"sequence\":2,\"repeat\":true,"
            "\"ignored\":\"repeat\"}");
  Datagram cut = statusmon::ReadDatagram("SETUPSTATUS\t1");
  table.Apply(cut, At(1300));
  EXPECT_EQ(
      statusmon::MessageJson(cut, At(1300)),
      "{\"time\":\"2026-12-12T09:04:31Z\",\"ms\":1300,\"from\":null,\"kind\":\"cut\","
      "\"computer\":null,\"code\":null,\"level\":null,\"name\":null,\"text\":null,\"size\":13,"
      "\"excerpt\":\"SETUPSTATUS\\t1\",\"ignored\":null}");
  EXPECT_EQ(statusmon::SummaryJson(table),
            "{\"summary\":true,\"ok\":false,\"reported\":1,\"running\":0,\"installed\":0,"
            "\"restart_needed\":0,\"failed\":1,\"not_reported\":1,\"messages\":2,\"unreadable\":1,"
            "\"beyond_table\":0,\"dropped_computers\":0,\"dropped_more\":false,\"missing\":0,"
            "\"incomplete\":0,\"repeated\":0,\"failed_steps\":0,\"stale\":0,\"not_expected\":1,"
            "\"second_address\":0,\"refused\":0,\"first_ms\":1234,\"last_ms\":1300,"
            "\"first_time\":\"2026-12-12T09:04:31Z\",\"last_time\":\"2026-12-12T09:04:31Z\","
            "\"machines\":[{\"computer\":\"PC9\",\"state\":\"not reported\"},"
            "{\"computer\":\"PC1\",\"state\":\"failed\",\"expected\":false,\"address\":"
            "\"192.0.2.7\",\"code\":26,\"level\":3,\"name\":\"failed\",\"product\":\"\","
            "\"text\":\"Disk \\\"C:\\\" full\",\"failure\":\"Disk \\\"C:\\\" full\",\"messages\":1,"
            "\"missing\":0,\"failed_steps\":1,\"first_ms\":1234,\"last_ms\":1234,\"duration_ms\":0,"
            "\"first_time\":\"2026-12-12T09:04:31Z\",\"last_time\":\"2026-12-12T09:04:31Z\"}]}");
}

// --- The monitor on the simulated machine ---------------------------------------------------

class RecordingOutput : public statusmon::Output {
 public:
  // Line keeps what the monitor prints as its output and Error what it reports on standard error.
  // Tests reset both by assigning a fresh RecordingOutput.
  void Line(const std::string& line) override { lines.push_back(line); }
  void Error(const std::string& line) override { errors.push_back(line); }
  std::vector<std::string> lines, errors;
};

// Each test gets its own simulated machine through sim. Cases in one test share it, so files and
// handles left by one case are seen by the next.
class MonitorTest : public ::testing::Test {
 protected:
  // kBoth sends every message twice, first by mailslot and then by UDP, which is how repeats
  // across transports are produced.
  enum class Via { kSlot, kUdp, kBoth };

  // Runs the monitor with `args` while another thread sends `messages`, 100 ms apart,
  // once the slot exists, by mailslot, by UDP to this computer's status port, or by both.
  int Run(const std::vector<std::string>& args, const std::vector<std::string>& messages,
          Via via = Via::kSlot, std::size_t maxRows = StatusTable::kDefaultMaxRows) {
    // maxRows is set after parsing, so the table bound comes from the caller and not from the
    // arguments.
    statusmon::Options options;
    EXPECT_TRUE(statusmon::ParseOptions(args, &options));
    options.maxRows = maxRows;
    // The thread gets its own copies of messages and via. RunMonitor blocks this thread until it
    // ends, and the sender's sleeps advance the simulated clock it waits on.
    os::Handle sender = sim->StartThread(
        [this, messages, via] {
          for (const std::string& m : messages) {
            sim->Sleep(100);
            if (via != Via::kUdp) sim->WriteMailslot("\\\\.\\mailslot\\SetupStatus", m);
            if (via != Via::kSlot) sim->SendDatagram("localhost", cls::kStatusUdpPort, m);
          }
          return 0u;
        },
        os::kThreadPriorityNormal);
    // The sender is joined and its handle closed before returning, so no sender outlives its case
    // and writes into the next run.
    int code = statusmon::RunMonitor(options, *sim, out);
    sim->WaitForSingleObject(sender, os::kInfinite);
    sim->CloseHandle(sender);
    return code;
  }
  // Used through ->, as a pointer to the simulated machine the monitor and sender share.
  os::ScopedSimMachine sim;
  RecordingOutput out;
};

// Each case gives the messages, an optional expect file and the exit code. Here 0 means all ended
// well, 3 not all well, and 4 installed with failed steps. The expect file uses CRLF, a '#' line,
// padded names and a blank line, and "  pc2  " must still match PC2.
TEST_F(MonitorTest, UntilQuietSaysWhetherEveryComputerEndedWell) {
  struct Case {
    std::vector<std::string> messages;
    std::string expectFile;
    int exitCode;
  } cases[] = {
      {{Status("PC1", 5, 1), Status("PC1", 4, 2), Status("PC2", 30, 2)}, "", 0},
      {{Status("PC1", 4, 2), "garbage", Status("PC2", 26, 3, "Setup cannot continue")}, "", 3},
      {{Status("PC1", 5, 1)}, "", 3},
      {{Status("PC1", 4, 2)}, "PC1\r\n# the push\r\n  pc2  \r\n\r\n", 3},
      {{Status("PC1", 4, 2), Status("PC2", 4, 2)}, "PC1\r\n# the push\r\n  pc2  \r\n\r\n", 0},
      // Nobody reported (a closed port looks the same), or nothing readable arrived.
      {{}, "", 3},
      {{"garbage"}, "", 3},
      // Installed after a component setup failed: said apart from a failed push.
      {{Status("PC1", 26, 3, "Component failed"), Status("PC1", 4, 2), Status("PC2", 4, 2)}, "", 4},
  };
  for (const Case& c : cases) {
    out = RecordingOutput();
    // The mailslot alone: with the port open, a slot's message waits up to 50 ms to be seen.
    std::vector<std::string> args = {"--json", "--until-quiet", "2", "--port", "0"};
    // The expect file is written and passed only for cases that give one. The others run with no
    // list, so no sender is counted as not expected.
    if (!c.expectFile.empty()) {
      sim->WriteFileText("C:\\push.txt", c.expectFile);
      args.insert(args.end(), {"--expect", "C:\\push.txt"});
    }
    std::uint64_t started = sim->NowMs();
    EXPECT_EQ(Run(args, c.messages), c.exitCode) << c.messages.size();
    // Every message, readable or not, gets one JSON line, and the summary comes last.
    ASSERT_EQ(out.lines.size(), c.messages.size() + 1);
    EXPECT_EQ(out.lines.back().rfind("{\"summary\":true,\"ok\":", 0), 0u);
    // Quiet for two seconds after the last message, never sooner.
    EXPECT_EQ(sim->NowMs() - started, c.messages.size() * 100 + 2000) << out.lines.back();
  }
}

// A push where a message went missing, or a computer was left out of the table, did not
// end well, however its computers ended; the monitor says what was lost.
TEST_F(MonitorTest, UntilQuietFailsWhenAnythingWasLost) {
  // Two numbered messages of one run in order, used as the clean push for both transports.
  const std::vector<std::string> inOrder = {Numbered("PC1", "r1", 1, 5, 1),
                                            Numbered("PC1", "r1", 2, 4, 2)};
  // maxRows of 1 makes the second computer go beyond the table, and both of its messages are
  // counted.
  struct Case {
    const char* what;
    std::vector<std::string> messages;
    Via via;
    std::size_t maxRows;
    int exitCode;
    std::vector<std::string> told;  // on standard error after the listening line
  } cases[] = {
      {"by UDP", inOrder, Via::kUdp, 10, 0, {}},
      {"by both transports", inOrder, Via::kBoth, 10, 0, {}},
      {"a message lost",
       {Numbered("PC1", "r1", 1, 5, 1), Numbered("PC1", "r1", 3, 4, 2)},
       Via::kUdp,
       10,
       3,
       {"statusmon: 1 message missing, 1 computer incomplete"}},
      {"a computer left out",
       {Status("PC1", 4, 2), Status("PC2", 4, 2), Status("PC2", 4, 2)},
       Via::kSlot,
       1,
       3,
       {"statusmon: 2 beyond the table from 1 computer (the table keeps 1)"}},
  };
  for (const Case& c : cases) {
    out = RecordingOutput();
    // No --port is passed, so the monitor also listens on its default UDP port, as the listening
    // line shows.
    EXPECT_EQ(Run({"--json", "--until-quiet", "2"}, c.messages, c.via, c.maxRows), c.exitCode)
        << c.what;
    ASSERT_FALSE(out.errors.empty());
    EXPECT_EQ(out.errors[0],
              "statusmon: listening on \\\\.\\mailslot\\SetupStatus and UDP port 52431");
    EXPECT_EQ(std::vector<std::string>(out.errors.begin() + 1, out.errors.end()), c.told) << c.what;
    const std::string summary = out.lines.back();
    EXPECT_NE(summary.find(c.exitCode == 0 ? "\"ok\":true" : "\"ok\":false"), std::string::npos)
        << summary;
    // Sent by both transports, the two messages arrive four times, giving two repeats. The second
    // output line is the first message's copy and carries repeat true.
    if (c.via == Via::kBoth) {
      EXPECT_NE(summary.find("\"messages\":4,"), std::string::npos) << summary;
      EXPECT_NE(summary.find("\"repeated\":2,"), std::string::npos) << summary;
      EXPECT_NE(out.lines[1].find("\"repeat\":true"), std::string::npos) << out.lines[1];
    }
  }
}

// What makes the verdict is said on standard error, whatever the view.
TEST_F(MonitorTest, SaysWhyThePushDidNotGoWell) {
  // A push where nobody reported is told as such. A push where every computer installed after a
  // failed step is told with the count of those computers.
  struct Case {
    std::vector<std::string> messages;
    std::vector<std::string> told;
  } cases[] = {
      {{}, {"statusmon: no computer reported"}},
      {{Status("PC1", 26, 3), Status("PC1", 4, 2), Status("PC2", 26, 3), Status("PC2", 30, 2)},
       {"statusmon: 2 computers installed with failed steps"}},
  };
  for (const Case& c : cases) {
    out = RecordingOutput();
    // The exit code is not checked here, only the lines after the listening line on standard
    // error.
    Run({"--json", "--until-quiet", "1", "--port", "0"}, c.messages);
    EXPECT_EQ(std::vector<std::string>(out.errors.begin() + 1, out.errors.end()), c.told);
  }
}

// A datagram from another address that names a computer which failed cannot turn it into
// an installed one: the row stays failed, shows the other address, and the verdict fails;
// with --allow naming the push's network, the datagram is refused outright.
TEST_F(MonitorTest, ASpoofedDatagramForAFailedComputerFailsTheVerdict) {
  struct Case {
    std::vector<std::string> args;
    const char* ignored;
    std::vector<std::string> told;
  } cases[] = {
      {{},
       "\"ignored\":\"second address\"",
       {"statusmon: 1 computer reported from a second address"}},
      {{"--allow", "127.0.0.0/8"},
       "\"ignored\":\"refused\"",
       {"statusmon: 1 datagram refused, not from a network --allow names"}},
  };
  for (const Case& c : cases) {
    out = RecordingOutput();
    std::vector<std::string> args = {"--json", "--until-quiet", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    statusmon::Options options;
    ASSERT_TRUE(statusmon::ParseOptions(args, &options));
    os::Handle sender = sim->StartThread(
        [this] {
          sim->Sleep(100);
          sim->SendDatagram("localhost", cls::kStatusUdpPort,
                            Status("PC1", 26, 3, "Setup cannot continue"));
          sim->Sleep(100);
          sim->ArriveDatagram(cls::kStatusUdpPort, Status("PC1", 4, 2), "192.0.2.66");
          return 0u;
        },
        os::kThreadPriorityNormal);
    EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitNotAllWell);
    sim->WaitForSingleObject(sender, os::kInfinite);
    sim->CloseHandle(sender);
    // Two message lines plus the summary.
    ASSERT_EQ(out.lines.size(), 3u);
    EXPECT_NE(out.lines[1].find("\"from\":\"192.0.2.66\""), std::string::npos) << out.lines[1];
    EXPECT_NE(out.lines[1].find(c.ignored), std::string::npos) << out.lines[1];
    const std::string& summary = out.lines.back();
    EXPECT_NE(summary.find("{\"computer\":\"PC1\",\"state\":\"failed\",\"address\":\"127.0.0.1\""),
              std::string::npos)
        << summary;
    EXPECT_EQ(summary.find("\"other_address\":\"192.0.2.66\"") != std::string::npos, c.args.empty())
        << summary;
    EXPECT_EQ(std::vector<std::string>(out.errors.begin() + 1, out.errors.end()), c.told);
  }
}

// The last drawing of the live table leaves room for the lines said after it and the
// prompt, so that its title and summary stay on the screen when the monitor has ended.
TEST_F(MonitorTest, TheTitleAndSummaryStayOnScreenAtTheEnd) {
  // Twenty computers each send sequence 2 of their run, so every one misses sequence 1. That makes
  // 20 incomplete rows and a second error line. Twenty rows cannot fit 12 lines, and the final
  // drawing keeps 9 lines, so the title and summary lines are still at the top.
  sim->SetOutputConsole(os::ConsoleArea{100, 12});
  std::vector<std::string> messages;
  for (int i = 0; i < 20; ++i)
    messages.push_back(Numbered("PC" + std::to_string(i), "r1", 2, 5, 1));
  EXPECT_EQ(Run({"--until-quiet", "1", "--port", "0"}, messages), statusmon::kExitNotAllWell);
  ASSERT_EQ(out.errors.size(), 2u);  // listening, and the messages missing
  const std::vector<std::string> shown = sim->ConsoleLines();
  EXPECT_EQ(shown.size(), 12u - 1 - 1 - 1);
  EXPECT_EQ(shown[0].rfind("statusmon on", 0), 0u);
  EXPECT_EQ(shown[1],
            "20 machines: 20 running, 0 installed, 0 restart needed, 0 failed; 20 incomplete");
}

// What a collector wrote down makes the same table, JSON and verdict as a monitor that
// listened: the push's datagrams by UDP, then the same in two files (each line the time,
// the sender's address and the datagram escaped as in JSON), merged by their times.
TEST_F(MonitorTest, ACollectorsFilesGiveWhatListeningGave) {
  // PC2 skips sequence 2 and PC4, though listed, never reports, so the verdict is not all well
  // either way. PC3's text carries a quote, backslash, tab and 0x85, and one datagram is not text,
  // so escaping in the collector files is exercised.
  const std::vector<std::string> push = {Numbered("PC1", "r1", 1, 5, 1),
                                         Numbered("PC2", "r2", 1, 5, 1),
                                         Status("PC3", 26, 3, "Disk \"C:\\\" full\tnow \x85"),
                                         "not\x01text",
                                         Numbered("PC1", "r1", 2, 4, 2),
                                         Numbered("PC2", "r2", 3, 30, 2)};
  // Drops the times and offsets, which are the only things that differ.
  auto timeless = [](std::string line) {
    // For each numeric key, the digits between the key and the next ',' or '}' are erased.
    // Searching again from at + 1 moves past this key so each occurrence is handled once.
    for (const char* key : {"\"ms\":", "\"first_ms\":", "\"last_ms\":", "\"duration_ms\":"}) {
      for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        const std::size_t end = line.find_first_of(",}", at);
        line.erase(at + std::strlen(key), end - at - std::strlen(key));
      }
    }
    // For each time key, the text inside its quotes is erased, leaving the key followed by an
    // empty string.
    for (const char* key : {"\"time\":\"", "\"first_time\":\"", "\"last_time\":\""}) {
      for (std::size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1))
        line.erase(at + std::strlen(key),
                   line.find('"', at + std::strlen(key)) - at - std::strlen(key));
    }
    return line;
  };
  // Four listed computers, one of which never reports.
  sim->WriteFileText("C:\\push.txt", "PC1\r\nPC2\r\nPC3\r\nPC4\r\n");
  EXPECT_EQ(Run({"--json", "--until-quiet", "2", "--expect", "C:\\push.txt"}, push, Via::kUdp),
            statusmon::kExitNotAllWell);
  const std::vector<std::string> listened = out.lines;

  std::string files[2];
  // Message i goes to files[i % 2], one second apart at 03:30:0i.25 with offset +01:00, so
  // 02:30:0i UTC. a.log gets the odd messages and is read first, so only merging by time restores
  // the sent order.
  for (std::size_t i = 0; i < push.size(); ++i) {
    std::string escaped = statusmon::JsonString(push[i]);
    // Drops the quotes JsonString wraps around its result, keeping only the escaped body.
    escaped = escaped.substr(1, escaped.size() - 2);
    files[i % 2] +=
        "2026-12-14T03:30:0" + std::to_string(i) + ".250000+01:00 127.0.0.1 " + escaped + "\n";
  }
  sim->WriteFileText("C:\\logs\\a.log", files[1]);
  sim->WriteFileText("C:\\logs\\b.log", files[0]);
  out = RecordingOutput();
  statusmon::Options options;
  ASSERT_TRUE(statusmon::ParseOptions({"--json", "--from", "C:\\logs\\a.log", "--from",
                                       "C:\\logs\\b.log", "--expect", "C:\\push.txt"},
                                      &options));
  EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitNotAllWell);
  // The file run must give one line per datagram and the summary, the same as listening did.
  ASSERT_EQ(out.lines.size(), listened.size());
  for (std::size_t i = 0; i < listened.size(); ++i)
    EXPECT_EQ(timeless(out.lines[i]), timeless(listened[i]));
  EXPECT_NE(out.lines.back().find("\"first_time\":\"2026-12-14T02:30:00Z\",\"last_time\":"
                                  "\"2026-12-14T02:30:05Z\""),
            std::string::npos)
      << out.lines.back();
  // ms counts from the first datagram, so the sixth, 5 s later, shows 5000.
  EXPECT_NE(out.lines[5].find("\"ms\":5000,"), std::string::npos) << out.lines[5];
  // Reading files replaces the listening line on standard error.
  EXPECT_EQ(out.errors.front(), "statusmon: reading 2 files");

  // A file that cannot be read is said, as for --expect.
  options.from = {"C:\\logs\\missing.log"};
  // An unreadable --from file ends the run with the same exit code as a failure to listen, naming
  // the file.
  EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitCannotListen);
  EXPECT_EQ(out.errors.back(), "statusmon: cannot read C:\\logs\\missing.log");
}

// Each collector line is a time, an address and the datagram with JSON escapes decoded. Escapes
// naming a byte are decoded, raw bytes like 0xe9 pass through, and unknown escapes stay as
// written. A line not of this form becomes the datagram itself, with no address and the previous
// line's time, which is 42 here.
TEST(StatusCollected, ReadsEachLineOfACollectorsFile) {
  struct Case {
    std::string line;
    std::int64_t utcMs;  // -1: the previous line's
    std::string from, data;
  } cases[] = {
      {"2026-12-14T02:30:01.123456+00:00 192.0.2.7 SETUPSTATUS\\t2", 1797215401123, "192.0.2.7",
       "SETUPSTATUS\t2"},
      {"2026-12-14T03:30:01Z fd00::5 a\\\"b\\\\c\\/d\\u0001\\u00ff\xe9", 1797219001000, "fd00::5",
       std::string("a\"b\\c/d\x01\xff\xe9")},
      {"2026-12-13T23:00:00-03:30 10.0.0.1 x", 1797215400000, "10.0.0.1", "x"},
      // Escapes that name no byte stay as they stand.
      {"2026-12-14T02:30:01Z 10.0.0.1 \\u0100\\u00g1\\q\\", 1797215401000, "10.0.0.1",
       "\\u0100\\u00g1\\q\\"},
      // Not of the form: the line is the datagram, of no address, at the previous time.
      {"SETUPSTATUS\t1\tS\t4\t2", -1, "", "SETUPSTATUS\t1\tS\t4\t2"},
      {"2026-13-14T02:30:01Z 10.0.0.1 x", -1, "", "2026-13-14T02:30:01Z 10.0.0.1 x"},
      {"2026-12-14T02:30:01+00:00", -1, "", "2026-12-14T02:30:01+00:00"},
  };
  statusmon::Collected previous;
  // A recognisable previous time, so cases that fall back to it can be checked.
  previous.utcMs = 42;
  for (const Case& c : cases) {
    statusmon::Collected read = statusmon::ReadCollectedLine(c.line, previous);
    // Fractions are cut to milliseconds: .123456 gives 123. 23:00 at -03:30 is 02:30 UTC the next
    // day, the same instant as the first case minus its 1.123 s: 1797215401123 - 1123 =
    // 1797215400000.
    EXPECT_EQ(read.utcMs, c.utcMs == -1 ? 42 : c.utcMs) << c.line;
    EXPECT_EQ(read.from, c.from) << c.line;
    EXPECT_EQ(read.data, c.data) << c.line;
  }
  std::int64_t ms = 0;
  os::LocalTime local, utc;
  // The local time keeps the written clock, while UTC subtracts the one-hour offset and crosses
  // back over a day and month boundary.
  ASSERT_TRUE(statusmon::ParseIsoTime("2024-03-01T00:30:00+01:00", &ms, &local, &utc));
  EXPECT_EQ(local.day, 1u);
  EXPECT_EQ(local.hour, 0u);
  EXPECT_EQ(utc.month, 2u);  // a leap year's last day of February
  EXPECT_EQ(utc.day, 29u);
  EXPECT_EQ(utc.hour, 23u);
  EXPECT_EQ(utc.minute, 30u);
}

// With no console, --count 2 stops after two messages and prints each as its describe line.
// Standard error gets only the listening line.
TEST_F(MonitorTest, WithoutAConsolePrintsTodaysLinesAndTheTableOnlyWhenAsked) {
  std::vector<std::string> messages = {Status("PC1", 5, 1), "raw data"};
  EXPECT_EQ(Run({"--count", "2"}, messages), 0);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"code=5 level=1 from=PC1", "raw: raw data"}));
  EXPECT_EQ(out.errors,
            (std::vector<std::string>{
                "statusmon: listening on \\\\.\\mailslot\\SetupStatus and UDP port 52431"}));

  out = RecordingOutput();
  // --table adds the table as ordinary lines at the end, starting with the title and summary and
  // ending with PC1's row.
  EXPECT_EQ(Run({"--table", "--count", "2"}, messages), 0);
  ASSERT_GE(out.lines.size(), 6u);
  EXPECT_EQ(
      out.lines[0],
      "statusmon on \\\\.\\mailslot\\SetupStatus and UDP port 52431 | 2 messages, 1 unreadable");
  EXPECT_EQ(out.lines[1], "1 machine: 1 running, 0 installed, 0 restart needed, 0 failed");
  EXPECT_EQ(out.lines.back().rfind("PC1             mailslot        5 installer started", 0), 0u);
}

TEST_F(MonitorTest, OnAConsoleDrawsTheTableInPlace) {
  // The console is 80 columns by 12 lines.
  sim->SetOutputConsole(os::ConsoleArea{80, 12});
  EXPECT_EQ(Run({"--count", "3"}, {Status("PC1", 5, 1), Status("PC2", 5, 1), Status("PC1", 4, 2)}),
            0);
  // On a console nothing goes through Line.
  EXPECT_TRUE(out.lines.empty());
  std::vector<std::string> shown = sim->ConsoleLines();
  // Six lines: title, summary, blank, header and two rows, with the running PC2 above the
  // installed PC1.
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(shown[1], "2 machines: 1 running, 1 installed, 0 restart needed, 0 failed");
  EXPECT_EQ(shown[4].substr(0, 8), "PC2     ");
  EXPECT_EQ(shown[5].substr(0, 8), "PC1     ");
  // Every drawn line stays at least one column short of the console width.
  for (const std::string& line : shown) EXPECT_LE(line.size(), 79u);
}

TEST_F(MonitorTest, RefusesWhatItCannotDo) {
  statusmon::Options options;
  // Each of these is refused: a missing value, an --until-quiet outside 0 to 86400, a non-integer
  // --idle-exit, empty --expect or --from, a --stale of 0, an unparsable --allow network and an
  // unknown option.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--count"},
                                             {"--until-quiet", "-1"},
                                             {"--until-quiet", "86401"},
                                             {"--idle-exit", "1e3"},
                                             {"--expect", ""},
                                             {"--stale", "0"},
                                             {"--allow", "10.0.0.0/33"},
                                             {"--allow", "opshost"},
                                             {"--from", ""},
                                             {"--verbose"}})
    EXPECT_FALSE(statusmon::ParseOptions(args, &options)) << args[0];
  // A missing expect file stops the run before listening, with the exit code used for not
  // listening.
  options.expectFile = "C:\\missing.txt";
  EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitCannotListen);
  options.expectFile.clear();
  // A slot of the monitor's name already exists, so creating it fails with the error number
  // reported.
  os::Handle taken = sim->CreateMailslot("\\\\.\\mailslot\\SetupStatus", 0);
  EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitCannotListen);
  EXPECT_EQ(out.errors.back(), "statusmon: cannot create \\\\.\\mailslot\\SetupStatus: error 183");
  sim->CloseHandle(taken);
  // The port another program has: an operator who asked for it is told, and no slot stays.
  os::Handle port = sim->OpenDatagramReceiver(cls::kStatusUdpPort);
  EXPECT_EQ(statusmon::RunMonitor(options, *sim, out), statusmon::kExitCannotListen);
  EXPECT_EQ(out.errors.back(), "statusmon: cannot listen on UDP port 52431: error 10048");
  sim->CloseDatagramReceiver(port);
  taken = sim->CreateMailslot("\\\\.\\mailslot\\SetupStatus", 0);
  EXPECT_NE(taken, 0u);
  sim->CloseHandle(taken);
  // A port above 65535 is refused.
  EXPECT_FALSE(statusmon::ParseOptions({"--port", "65536"}, &options));
}

}  // namespace
