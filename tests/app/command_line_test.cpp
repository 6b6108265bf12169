#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "core/cmdline.h"
#include "core/setup_log.h"
#include "fw/text.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

struct Expect {
  int quiet, remoteStatus, masterSetup, localized, baseProduct, msiLogRequested;
  const char* setupIcfPath;
  const char* productCode;
  const char* masterHost;
};

struct CommandLineCase {
  const char* args;
  Expect expect;
};

class CommandLineTest : public LauncherTest {
 protected:
  void Parse(const std::string& args) {
    UseMediumPaths();
    app_.m_strWindowsDir = "C:\\WINDOWS\\";
    app_.m_lpCmdLine = args;
    app_.ParseCommandLine();
  }
  app::CSetupApp app_;
};

TEST_F(CommandLineTest, OptionsSetTheRunMode) {
  sim->WriteFileText("C:\\m\\setup.icf", "[Install]\n");
  const CommandLineCase cases[] = {
      {"", {0, 0, 0, 0, 0, 0, "", "", ""}},
      {"/q", {1, 1, 0, 0, 0, 0, "", "", ""}},
      // Switches are read without regard to case, as msiexec.exe reads them.
      {"/QN", {1, 1, 0, 0, 0, 0, "", "", ""}},
      {"/passive", {1, 1, 0, 0, 0, 0, "", "", ""}},
      {"/qn LOCALIZED=1", {1, 1, 0, 1, 0, 0, "", "", ""}},
      {"/q LOCALIZED=1", {1, 1, 0, 1, 0, 0, "", "", ""}},
      {"MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf PRODNAME=ZODIDEZ",
       {1, 0, 1, 0, 0, 0, "C:\\m\\setup.icf", "ZODIDEZ", "SIMPC"}},
      {"MASTERSETUP=1 ICFPATH=C:\\m\\missing.icf PRODNAME=ZODIDEZ",
       {1, 1, 1, 0, 0, 0, "", "ZODIDEZ", "SIMPC"}},
      {"MASTERSETUP=1", {1, 1, 1, 0, 0, 0, "", "", "SIMPC"}},
      // The quoted path is not tested for existence; its balanced quotes open no group,
      // so the /l after it is seen.
      {"MASTERSETUP=1 ICFPATH=\"C:\\x\\setup.icf\" /l",
       {1, 0, 1, 0, 0, 1, "C:\\x\\setup.icf", "", "SIMPC"}},
      {"MASTERSETUP=1 ICFPATH=\"C:\\no close", {1, 0, 1, 0, 0, 0, "C:\\no close", "", "SIMPC"}},
      {"MASTERSETUP=1 ICFPATH", {1, 0, 1, 0, 0, 0, "", "", "SIMPC"}},
      {"MASTERSETUP=1 PRODNAME", {1, 1, 1, 0, 0, 0, "", "", "SIMPC"}},
      {"MASTERSETUP=1 PRODNAME=Tessmark /q", {1, 1, 1, 0, 1, 0, "", "Tessmark", "SIMPC"}},
      // A master setup's /q does not ask for the status host's form.
      {"MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf /q",
       {1, 0, 1, 0, 0, 0, "C:\\m\\setup.icf", "", "SIMPC"}},
      {"PRODNAME=Enterprise", {0, 0, 0, 0, 1, 0, "", "", ""}},
      {"/l", {0, 0, 0, 0, 0, 1, "", "", ""}},
      {"/l\"C:\\my logs\\a.log\"", {0, 0, 0, 0, 0, 1, "", "", ""}},
      {"/r", {0, 1, 0, 0, 0, 0, "", "", ""}},
      {"/rMASTER01 /q", {1, 1, 0, 0, 0, 0, "", "", "MASTER01"}},
      {"/", {0, 0, 0, 0, 0, 0, "", "", ""}},
  };
  for (const CommandLineCase& t : cases) {
    app::ResetContext();
    Parse(t.args);
    const app::SetupContext& c = app::Ctx();
    SCOPED_TRACE(t.args);
    // Only the status host's switch is the launcher's alone.
    if (!fw::Contains(t.args, "/r")) EXPECT_EQ(c.commandLine, t.args);
    EXPECT_EQ(c.quiet(), t.expect.quiet != 0);
    EXPECT_EQ(c.remoteStatus, t.expect.remoteStatus);
    EXPECT_EQ(c.masterSetup(), t.expect.masterSetup != 0);
    EXPECT_EQ(c.localized, t.expect.localized);
    EXPECT_EQ(c.baseProduct, t.expect.baseProduct);
    EXPECT_EQ(c.msiLogRequested, t.expect.msiLogRequested);
    EXPECT_EQ(c.setupIcfPath, t.expect.setupIcfPath);
    EXPECT_EQ(c.productCode, t.expect.productCode);
    EXPECT_EQ(c.masterHost, t.expect.masterHost);
    EXPECT_EQ(c.msiLogPath, "");
  }
}

TEST(CmdLineArgs, TokenizerGroupsQuotedPartsAndKeysSwitches) {
  app::CCmdLineArgs args("/qn /l\"C:\\my logs\\a.log\" plain /rHOST /r2ND", '/');
  std::string value;
  EXPECT_TRUE(args.GetOption("q", &value, nullptr));
  EXPECT_EQ(value, "n");
  EXPECT_TRUE(args.GetOption("l", &value, nullptr));
  EXPECT_EQ(value, "C:\\my logs\\a.log");
  EXPECT_TRUE(args.GetOption("#0", &value, nullptr));
  EXPECT_EQ(value, "plain");
  EXPECT_TRUE(args.GetOption("r", &value, nullptr));
  EXPECT_EQ(value, "2ND");  // a later item replaces an earlier one
  EXPECT_FALSE(args.GetOption("x", &value, "dflt"));
  EXPECT_EQ(value, "dflt");
}

TEST(SwitchRules, LauncherReadsSwitchesAsTheInstallerDoes) {
  struct Case {
    const char* args;
    bool quiet, log, host;
    const char* hostName;
    const char* installerArgs;
  } cases[] = {
      {"/q", true, false, false, "", "/q"},
      {"/Q", true, false, false, "", "/Q"},
      {"/qn", true, false, false, "", "/qn"},
      {"/QN", true, false, false, "", "/QN"},
      {"/qb-", true, false, false, "", "/qb-"},
      {"/quiet", true, false, false, "", "/quiet"},
      {"/QUIET", true, false, false, "", "/QUIET"},
      {"/passive", true, false, false, "", "/passive"},
      {"/Passive", true, false, false, "", "/Passive"},
      // Other switches of the installer that begin with the same letters are no quiet run.
      {"/package x.msi /promptrestart", false, false, false, "", "/package x.msi /promptrestart"},
      {"/norestart", false, false, false, "", "/norestart"},
      // A word with balanced quotes is one item: the /q after it counts.
      {"INSTALLDIR=\"C:\\Apps\" /q", true, false, false, "", "INSTALLDIR=\"C:\\Apps\" /q"},
      {"INSTALLDIR=\"C:\\My Apps\" /qn", true, false, false, "", "INSTALLDIR=\"C:\\My Apps\" /qn"},
      // A quote that is not closed still joins the rest of the text.
      {"NAME=\"open /q", false, false, false, "", "NAME=\"open /q"},
      {"/l*v \"C:\\my logs\\a.log\" /q", true, true, false, "", "/l*v \"C:\\my logs\\a.log\" /q"},
      {"/L*V x.log", false, true, false, "", "/L*V x.log"},
      {"/log x.log", false, true, false, "", "/log x.log"},
      // The status host's switch is the launcher's own: the installer does not get it.
      {"/q /rHOST", true, false, true, "HOST", "/q"},
      {"/rHOST /q", true, false, true, "HOST", "/q"},
      {"/q /RHOST P=1", true, false, true, "HOST", "/q P=1"},
      {"/r", false, false, true, "", ""},
      {"/rONE /q /rTWO", true, false, true, "TWO", "/q"},
      {"A=\"x y\" /rHOST B=\"z\"", false, false, true, "HOST", "A=\"x y\" B=\"z\""},
      {"", false, false, false, "", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    app::SwitchReading r = app::ReadSwitches(t.args);
    EXPECT_EQ(r.quiet, t.quiet);
    EXPECT_EQ(r.installerLog, t.log);
    EXPECT_EQ(r.statusHost, t.host);
    EXPECT_EQ(r.host, t.hostName);
    EXPECT_EQ(r.installerArgs, t.installerArgs);
  }
}

// The installer's log is the word after the last /l switch, as msiexec.exe takes it.
TEST(SwitchRules, InstallerLogFileIsTheWordAfterTheLogSwitch) {
  struct Case {
    const char* args;
    const char* logFile;
  } cases[] = {
      {"/l*v \"C:\\my logs\\a.log\" /q", "C:\\my logs\\a.log"},
      {"/q /L*V x.log", "x.log"},
      {"/log x.log P=1", "x.log"},
      {"/l*v first.log /lv second.log", "second.log"},
      {"/l*v", ""},
      {"/l*v /qn", ""},  // no file: the next word is a switch
      {"/q x.log", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    EXPECT_EQ(app::ReadSwitches(t.args).installerLogFile, t.logFile);
  }
}

// Every line that carries the arguments masks the values of secrets: by the parts of their
// names, words split at blanks and tabs, an unclosed quote masked to the end.
TEST(MaskSecrets, ValuesOfSecretNamesAreMasked) {
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"/q SVCPASSWORD=\"s3cret x\" /rHOST", "/q SVCPASSWORD=*** /rHOST"},
      {"DBPWD=a SERVICE_PASSWD=b SQLSA_PASS=c API_TOKEN=d CLIENT_SECRET=e",
       "DBPWD=*** SERVICE_PASSWD=*** SQLSA_PASS=*** API_TOKEN=*** CLIENT_SECRET=***"},
      {"dbpwd=a Credential=b PIDKEY=c API_KEY=d",
       "dbpwd=*** Credential=*** PIDKEY=*** API_KEY=***"},
      {"INSTALLDIR=C:\\Apps\tPASSWORD=x\tUSER=me", "INSTALLDIR=C:\\Apps\tPASSWORD=***\tUSER=me"},
      {"/q PASSWORD=\"open to the end USER=me", "/q PASSWORD=***"},
      {"\"DBPWD=a b\" REBOOT=R", "\"DBPWD=*** REBOOT=R"},
      {"  INSTALLDIR=\"C:\\My Apps\"  /l*v log.txt ",
       "  INSTALLDIR=\"C:\\My Apps\"  /l*v log.txt "},
      {"PASSWORD", "PASSWORD"},  // no value
      {"", ""},
  };
  for (const Case& t : cases) EXPECT_EQ(app::MaskSecrets(t.text), t.masked) << t.text;
}

TEST(CmdLineArgs, OverlongItemIsCutAndUnclosedQuoteRunsToTheEnd) {
  std::string longValue(2000, 'h');
  app::CCmdLineArgs args("/r" + longValue + " /l\"open quote to the end", '/');
  std::string value;
  ASSERT_TRUE(args.GetOption("r", &value, nullptr));
  EXPECT_EQ(value.size(), app::CCmdLineArgs::kMaxItem - 2);
  ASSERT_TRUE(args.GetOption("l", &value, nullptr));
  EXPECT_EQ(value, "open quote to the end");
}

TEST_F(CommandLineTest, LogFileKeyNamesTheInstallerLog) {
  struct Case {
    const char* value;
    const char* expected;
  } cases[] = {
      {"C:\\logs\\agent.log", "C:\\logs\\agent.log"},
      {"\\\\srv\\logs\\agent.log", "\\\\srv\\logs\\agent.log"},
      {"logs\\..\\agent.log", "D:\\agent.log"},
      {"agent.log", "C:\\TEMP\\agent.log"},
  };
  sim->MakeDirectory("C:\\logs");
  sim->MakeDirectory("\\\\srv\\logs");
  for (const Case& t : cases) {
    app::ResetContext();
    SetupInf(std::string("[Setup]\nLogFile=") + t.value + "\n");
    Parse("/q");
    EXPECT_EQ(app::Ctx().msiLogPath, t.expected) << t.value;
    EXPECT_EQ(app::Ctx().msiLogRequested, 1);
    EXPECT_EQ(sim->ReadFileText(t.expected).value_or(""), "Parameter: /q\n");
    sim->DeleteFile(t.expected);
  }
}

// In code page 932 the second byte of a character can be a backslash's; such a name is a
// file name in TEMP, not a path below the medium.
TEST_F(CommandLineTest, LogFileNameWithATrailByteBackslashStaysInTemp) {
  sim->SetCodePage(932);
  SetupInf("[Setup]\nLogFile=\x95\x5c.log\n");
  Parse("/q");
  EXPECT_EQ(app::Ctx().msiLogPath, "C:\\TEMP\\\x95\x5c.log");
}

TEST_F(CommandLineTest, LogSwitchWithLogFileKeyAsksForNoLogPath) {
  SetupInf("[Setup]\nLogFile=agent.log\n");
  Parse("/l");
  EXPECT_EQ(app::Ctx().msiLogRequested, 1);
  EXPECT_EQ(app::Ctx().msiLogPath, "");
}

// The user's own log is named by the texts that send someone to the installer's log, and
// nothing else changes: LogFile is not used, the launcher writes nothing into the user's
// file and asks for no second log.
TEST_F(CommandLineTest, UserLogSwitchNamesTheInstallersLog) {
  struct Case {
    const char* args;
    const char* userLog;
  } cases[] = {
      {"/q /l*v C:\\logs\\mine.log", "C:\\logs\\mine.log"},
      {"/q /l*v \"C:\\my logs\\mine.log\"", "C:\\my logs\\mine.log"},
      {"/q /log mine.log", "C:\\work\\mine.log"},  // in the folder the installer starts in
      {"/q /l", ""},
  };
  sim->MakeDirectory("C:\\work");
  ASSERT_TRUE(sim->SetCurrentDirectory("C:\\work"));
  for (const Case& t : cases) {
    SCOPED_TRACE(t.args);
    app::ResetContext();
    SetupInf("[Setup]\nLogFile=agent.log\n");
    Parse(t.args);
    const app::SetupContext& c = app::Ctx();
    EXPECT_EQ(c.userLogPath, t.userLog);
    EXPECT_EQ(app::InstallerLogPath(), t.userLog);
    EXPECT_EQ(c.msiLogRequested, 1);
    EXPECT_EQ(c.msiLogPath, "");
    EXPECT_FALSE(sim->Exists("C:\\TEMP\\agent.log"));
    if (*t.userLog) EXPECT_FALSE(sim->Exists(t.userLog));
  }
  app::ResetContext();
  SetupInf("[Setup]\nLogFile=agent.log\n");
  Parse("/q");
  EXPECT_EQ(app::InstallerLogPath(), "C:\\TEMP\\agent.log");
}

TEST_F(CommandLineTest, HostIniNamesTheStatusHostAndIsDeleted) {
  sim->WriteFileText("C:\\WINDOWS\\HOST.INI", "[HostServer]\nName=PUSHER\n");
  Parse("");
  EXPECT_EQ(app::Ctx().remoteStatus, 1);
  EXPECT_EQ(app::Ctx().masterHost, "PUSHER");
  EXPECT_FALSE(sim->Exists("C:\\WINDOWS\\HOST.INI"));

  app::ResetContext();
  sim->WriteFileText("C:\\WINDOWS\\HOST.INI", "[HostServer]\n");
  Parse("");
  EXPECT_EQ(app::Ctx().remoteStatus, 1);
  EXPECT_EQ(app::Ctx().masterHost, "");
  EXPECT_FALSE(sim->Exists("C:\\WINDOWS\\HOST.INI"));
}

// The master setup's status goes back to the master itself; HOST.INI belongs to a later run
// of a status host, even when this computer's name cannot be read.
TEST_F(CommandLineTest, MasterSetupLeavesHostIniAlone) {
  struct Case {
    std::optional<std::string> computerName;
    const char* masterHost;
  } cases[] = {{std::string("PC7"), "PC7"}, {std::nullopt, ""}};
  sim->WriteFileText("C:\\m\\setup.icf", "[Install]\n");
  for (const Case& t : cases) {
    app::ResetContext();
    sim->SetComputerName(t.computerName);
    sim->WriteFileText("C:\\WINDOWS\\HOST.INI", "[HostServer]\nName=PUSHER\n");
    Parse("MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf");
    SCOPED_TRACE(t.masterHost);
    EXPECT_EQ(app::Ctx().masterHost, t.masterHost);
    EXPECT_EQ(app::Ctx().remoteStatus, 0);
    EXPECT_TRUE(sim->Exists("C:\\WINDOWS\\HOST.INI"));
  }
}

TEST_F(CommandLineTest, SwitchRWinsOverHostIni) {
  sim->WriteFileText("C:\\WINDOWS\\HOST.INI", "[HostServer]\nName=PUSHER\n");
  Parse("/rOTHER");
  EXPECT_EQ(app::Ctx().masterHost, "OTHER");
  EXPECT_TRUE(sim->Exists("C:\\WINDOWS\\HOST.INI"));
}

}  // namespace
