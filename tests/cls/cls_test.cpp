#include <gtest/gtest.h>

#include "cls/kelm_registry.h"
#include "cls/log.h"
#include "cls/msi_version.h"
#include "cls/remote_mailslot.h"
#include "cls/setup_icf.h"
#include "cls/status_message.h"
#include "cls/status_udp.h"
#include "os/sim/sim_machine.h"

namespace {

TEST(StatusMessages, EveryFormSurvivesTheMailslotLayout) {
  cls::StatusMessage m;
  m.form = 'H';
  m.code = 38;
  m.level = 1;
  m.productCode = "ZODIDEZ";
  m.source = "TALVERON";
  m.text = "tab\there\r\nback\\slash";
  m.position = 97;
  m.level2 = 81;
  m.sender = "PC01";
  std::optional<cls::StatusMessage> back = cls::DecodeStatus(cls::EncodeStatus(m));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->form, 'H');
  EXPECT_EQ(back->code, 38u);
  EXPECT_EQ(back->text, m.text);
  EXPECT_EQ(back->source, "TALVERON");
  EXPECT_EQ(back->position, 97u);
  EXPECT_EQ(back->level2, 81u);
  EXPECT_EQ(back->sender, "PC01");
}

TEST(StatusMessages, GarbageIsNotAStatus) {
  for (const char* data :
       {"", "SETUPSTATUS", "SETUPSTATUS\t2\tS\t1\t1\t\t\t\t0\t0\t",
        "SETUPSTATUS\t1\tS\tx\t1\t\t\t\t0\t0\t", "SETUPSTATUS\t1\tS\t1\t1\t\t\t\t0\t0\tPC\tr\t1",
        "SETUPSTATUS\t2\tS\t1\t1\t\t\t\t0\t0\tPC\tr\t0",
        "SETUPSTATUS\t2\tS\t1\t1\t\t\t\t0\t0\tPC\tr\t4294967296"})
    EXPECT_FALSE(cls::DecodeStatus(data)) << data;
}

TEST(StatusMessages, EachSendFormGoesToTheHostsSlot) {
  os::ScopedSimMachine sim;
  cls::CRemoteMailslot::SendStatus("", 5, 1);
  cls::CRemoteMailslot::SendStatus("simpc", 26, 3, "failed");
  cls::CRemoteMailslot::SendStatus("MASTER", 4, 2, "ZODIDEZ", "");
  cls::CRemoteMailslot::SendStatus("SIMPC", 38, 1, "TALVERON", "", 5, 5);
  const std::vector<os::SimMailslotMessage>& sent = sim->MailslotMessages();
  ASSERT_EQ(sent.size(), 4u);
  const char* paths[] = {"\\\\.\\mailslot\\SetupStatus", "\\\\.\\mailslot\\SetupStatus",
                         "\\\\MASTER\\mailslot\\SetupStatus", "\\\\.\\mailslot\\SetupStatus"};
  const char forms[] = {'S', 'T', 'P', 'H'};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(sent[i].path, paths[i]);
    EXPECT_EQ(cls::DecodeStatus(sent[i].data)->form, forms[i]);
  }
}

// A message for another computer fits a mailslot message between computers, whatever its
// form: the text is cut on a character boundary of the code page, never inside an escape,
// and everything else arrives whole.
TEST(StatusMessages, CutToFitAnotherComputerAtEachFormsBoundary) {
  struct Base {
    char form;
    const char* product;
    const char* source;
  } bases[] = {
      {'T', "", ""}, {'P', "{2F0C7E39-0A46-4C55-9D3B-8E1B5A0C4D21}", ""}, {'H', "", "TALVERON"}};
  struct Tail {
    std::uint32_t codePage;
    std::string tail;  // after a text that fills the message to one byte short of the bound
    std::size_t kept;  // bytes of the tail that stay
  } tails[] = {
      {1252, "a", 1},         // exactly at the bound: whole
      {1252, "ab", 1},        // one byte over: the last character goes
      {1252, "\x82\xa0", 1},  // two characters in 1252
      {932, "\x82\xa0", 0},   // one double-byte character in 932: not split
      {932, "a\x82\xa0", 1},  // fits up to the character that does not
      {1252, "\\", 0},        // an escape (two bytes) that does not fit is dropped whole
      {932, "\x82\\", 0},     // a trail byte that is a backslash belongs to its character
  };
  for (const Base& base : bases) {
    for (const Tail& t : tails) {
      os::ScopedSimMachine sim;
      sim->SetCodePage(t.codePage);
      cls::StatusMessage m;
      m.form = base.form;
      m.code = 26;
      m.level = 3;
      m.productCode = base.product;
      m.source = base.source;
      m.position = 4000000000u;
      m.level2 = 12;
      m.sender = "PC01";
      m.run = "0012ab34";
      m.sequence = 7;
      const std::size_t room = cls::kRemoteMessageBytes - cls::EncodeStatus(m).size();
      const std::string fill(room - 1, 'x');
      m.text = fill + t.tail;
      const std::string trace = std::string(1, base.form) + " " + std::to_string(t.codePage) +
                                " tail " + std::to_string(t.tail.size());
      const std::string data = cls::EncodeStatusToFit(m, cls::kRemoteMessageBytes);
      EXPECT_LE(data.size(), cls::kRemoteMessageBytes) << trace;
      std::optional<cls::StatusMessage> back = cls::DecodeStatus(data);
      ASSERT_TRUE(back) << trace;
      EXPECT_EQ(back->text, fill + t.tail.substr(0, t.kept)) << trace;
      EXPECT_EQ(back->form, base.form);
      EXPECT_EQ(back->code, 26u);
      EXPECT_EQ(back->level, 3u);
      EXPECT_EQ(back->productCode, base.product);
      EXPECT_EQ(back->source, base.source);
      EXPECT_EQ(back->position, 4000000000u);
      EXPECT_EQ(back->sender, "PC01");
      EXPECT_EQ(back->run, "0012ab34");
      EXPECT_EQ(back->sequence, 7u);
      // This computer's own slot takes the message at its full size.
      EXPECT_EQ(cls::DecodeStatus(cls::EncodeStatus(m))->text, m.text) << trace;
    }
  }
}

// Fields beyond the text are cut only when nothing else is left to cut, and the message
// still fits: an overlong product code, or a run tag as long as another sender may send.
TEST(StatusMessages, OverlongFieldsAreCutAfterTheText) {
  struct Case {
    std::string productCode, run;
  } cases[] = {{std::string(600, 'p'), "1"}, {"", std::string(600, 'r')}};
  for (const Case& c : cases) {
    os::ScopedSimMachine sim;
    cls::StatusMessage m;
    m.form = 'P';
    m.code = 26;
    m.level = 3;
    m.productCode = c.productCode;
    m.text = "Setup cannot continue";
    m.sender = "PC01";
    m.run = c.run;
    m.sequence = 1;
    const std::string data = cls::EncodeStatusToFit(m, cls::kRemoteMessageBytes);
    EXPECT_EQ(data.size(), cls::kRemoteMessageBytes) << c.run.size();
    std::optional<cls::StatusMessage> back = cls::DecodeStatus(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, "");
    EXPECT_EQ(back->sender, "PC01");
    EXPECT_EQ(c.productCode.compare(0, back->productCode.size(), back->productCode), 0);
    EXPECT_EQ(c.run.compare(0, back->run.size(), back->run), 0);
    EXPECT_EQ(back->sequence, 1u);
  }
}

TEST(StatusMessages, TheHostNamesItsPort) {
  struct Case {
    const char* host;
    const char* name;
    std::uint16_t port;
  } cases[] = {
      {"OPSHOST", "OPSHOST", cls::kStatusUdpPort},
      {"opshost.corp.example:6000", "opshost.corp.example", 6000},
      {"127.0.0.1:1", "127.0.0.1", 1},
      {"[fe80::1]:65535", "fe80::1", 65535},
      {"[::1]", "::1", cls::kStatusUdpPort},
      {"::1", "::1", cls::kStatusUdpPort},  // a bare IPv6 address has no port
      {"OPSHOST:0", "OPSHOST", cls::kStatusUdpPort},
      {"OPSHOST:65536", "OPSHOST", cls::kStatusUdpPort},
      {"OPSHOST:http", "OPSHOST", cls::kStatusUdpPort},
      {"", "", cls::kStatusUdpPort},
  };
  for (const Case& c : cases) {
    cls::StatusHost split = cls::SplitStatusHost(c.host);
    EXPECT_EQ(split.name, c.name) << c.host;
    EXPECT_EQ(split.port, c.port) << c.host;
  }
}

// A status host gets each message by mailslot and by UDP, cut to fit; this computer by its
// own slot, at full size. Each destination numbers the run's messages from one.
TEST(StatusMessages, AnotherComputerHearsByMailslotAndUdpInNumberedMessages) {
  os::ScopedSimMachine sim;
  sim->AddNetworkHost("OPSHOST");
  const std::string failure(519, '\\');
  cls::CRemoteMailslot::SendStatus("OPSHOST:6000", 5, 1);
  cls::CRemoteMailslot::SendStatus("", 38, 1, "TALVERON", failure, 1, 2);
  cls::CRemoteMailslot::SendStatus("OPSHOST:6000", 26, 3, failure);
  cls::CRemoteMailslot::SendStatus("unknown-host", 26, 3, failure);  // does not resolve

  const std::vector<os::SimMailslotMessage>& slots = sim->MailslotMessages();
  const std::vector<os::SimDatagram>& datagrams = sim->Datagrams();
  ASSERT_EQ(slots.size(), 4u);
  ASSERT_EQ(datagrams.size(), 3u);
  EXPECT_EQ(slots[0].path, "\\\\OPSHOST\\mailslot\\SetupStatus");
  EXPECT_EQ(slots[1].path, "\\\\.\\mailslot\\SetupStatus");
  EXPECT_EQ(datagrams[0].host, "OPSHOST");
  EXPECT_EQ(datagrams[0].port, 6000);
  EXPECT_EQ(datagrams[0].data, slots[0].data);
  EXPECT_EQ(datagrams[1].data, slots[2].data);
  EXPECT_EQ(datagrams[2].host, "unknown-host");

  std::vector<cls::StatusMessage> sent;
  for (const os::SimMailslotMessage& m : slots) sent.push_back(*cls::DecodeStatus(m.data));
  EXPECT_EQ(sent[1].text, failure);  // this computer: whole
  EXPECT_LE(slots[2].data.size(), cls::kRemoteMessageBytes);
  EXPECT_EQ(sent[2].text, failure.substr(0, sent[2].text.size()));
  EXPECT_GT(sent[2].text.size(), 150u);
  // Numbered per destination within one run.
  EXPECT_EQ(sent[2].sequence, sent[0].sequence + 1);
  EXPECT_EQ(sent[3].sequence, sent[2].sequence + 1);
  EXPECT_NE(sent[1].sequence, 0u);
  for (const cls::StatusMessage& m : sent) {
    EXPECT_EQ(m.run, sent[0].run);
    EXPECT_EQ(m.run.size(), 8u);
  }
}

TEST(SetupIcf, ReadsTheSharedComponentAnswers) {
  os::ScopedSimMachine sim;
  sim->WriteFileText("C:\\TEMP\\setup.icf",
                     "[Install]\nLanguageID=1033\n[SCC]\nLocalKDB=YES\nKDBHost=DBSRV\n"
                     "eKSMPass=p w\n");
  cls::CSetupIcf icf("C:\\TEMP\\setup.icf");
  EXPECT_EQ(icf.LocalKDB(), "YES");
  EXPECT_EQ(icf.KDBHost(), "DBSRV");
  EXPECT_EQ(icf.eKSMPass(), "p w");
  EXPECT_EQ(icf.KDBID(), "");
  EXPECT_EQ(cls::CSetupIcf("").LocaleKSM(), "");
}

TEST(KelmRegistry, Wow6432NodeOnlyForSoftwarePaths) {
  EXPECT_EQ(cls::CKelmRegistry::Wow6432Node("SOFTWARE\\Quorvane\\Norvale Tessmark"),
            "SOFTWARE\\Wow6432Node\\Quorvane\\Norvale Tessmark");
  EXPECT_EQ(cls::CKelmRegistry::Wow6432Node("SOFTWARE\\Wow6432Node\\X"),
            "SOFTWARE\\Wow6432Node\\X");
  EXPECT_EQ(cls::CKelmRegistry::Wow6432Node("SYSTEM\\X"), "SYSTEM\\X");
}

TEST(SetupLogWriter, AppendsTimeStampedLines) {
  os::ScopedSimMachine sim;
  EXPECT_EQ(cls::CLog::Write("C:\\TEMP\\_SETUP.LOG", "first %s", {"line"}), 1);
  EXPECT_EQ(cls::CLog::Write("C:\\TEMP\\_SETUP.LOG", "100% %s", {"%d"}), 1);
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("  first line\r\n"), std::string::npos);
  EXPECT_NE(log.find("  100% %d\r\n"), std::string::npos);
  EXPECT_EQ(cls::CLog::Write("Q:\\missing\\x.log", "x"), 0);
}

TEST(InstallerVersion, MsiDllFromThreePointOneOn) {
  os::ScopedSimMachine sim;
  struct Case {
    std::uint16_t major, minor;
    int ok;
  } cases[] = {{2, 0, 0}, {3, 0, 0}, {3, 1, 1}, {4, 5, 1}};
  for (const Case& t : cases) {
    sim->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{t.major, t.minor, 0, 0});
    EXPECT_EQ(cls::IsMsiVersionOK(0), t.ok) << t.major << "." << t.minor;
  }
}

}  // namespace
