// Every way a run ends, on the simulated machine: the whole launcher is run once per ending
// and the exit code, the status messages and the setup log's lines are compared with the
// outcome table (core/outcome.h) and the deployment guide (docs/deployment.md).
#include "core/outcome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "app/setup_app.h"
#include "cls/status_message.h"
#include "core/setup_context.h"
#include "os/sim/sim_machine.h"
#include "tests/support/launcher_fixture.h"

namespace {

// The folder of setup.exe in every case, since the loop sets the module file name to kMedium +
// "setup.exe"; setup.inf, the package and the plug-in are all looked up in it.
const std::string kMedium = "D:\\";
const std::string kSystemMsiexec = "C:\\WINDOWS\\system32\\msiexec.exe";
constexpr const char* kRootKey = "SOFTWARE\\Quorvane\\Norvale Tessmark";
// Holds exactly three "%s" placeholders, filled in order by Inf with SystemVersion, MSMSetup and
// GUIDLL; BlockMsgID0 names the catalogue key BLOCKED, whose text appears in the block-rule
// statuses.
constexpr const char* kInf =
    "[Setup]\nProductName=%PRODUCT%\nMSIPKG=agent.msi\nMultiLanguage=0\nSystemVersion=%s\n"
    "[Components]\nMSMSetup=%s\n[Upgrade]\nGUIDLL=%s\nBlockReg0=SOFTWARE\\Vendor\\Versions\n"
    "BlockSubtype0=5\nBlockVer0=11.0\nBlockMsgID0=BLOCKED\n";
// Written as setupres.ini beside setup.exe before every case; message 9 is the text of the common
// failure status, 9079 begins the platform refusal, and PRODUCT=Agent is the name the
// single-instance and block-rule cases expect.
constexpr const char* kCatalogue =
    "[LANGUAGE]\nLANGUAGENUMBER=2\n"
    "[1033]\n9=Setup cannot continue\n9011=Install %s\n9013=Cannot load %s.\n9063=Restart first?\n"
    "9069=Restart needed\n9073=Restart now?\n9079=Not on\nPRODUCT=Agent\n"
    "BLOCKED=Version %s of %s is installed\nDESCRIPTION=Choose\nLANGUAGE0=English 1033\n"
    "LANGUAGE1=Francais 1036\n";

// Stands in for the plug-in's BeforeUpgrade export; its 1603 is what the plug-in case's log line
// reports before the run ends with 536870913.
std::int32_t RefuseUpgrade(std::int32_t) { return 1603; }

// The medium's setup.inf: the base above with SystemVersion, MSMSetup and GUIDLL filled.
void Inf(os::SimMachine& m, const std::string& systemVersion = "Winnt AMD64 VISTA VISTAAMD64",
         const std::string& msmSetup = "", const std::string& plugin = "") {
  // Each pass replaces the first "%s" still left, so a value that itself contains "%s" would be
  // taken as the next placeholder; kInf has three, one per value, and a missing one would make
  // replace throw.
  std::string inf = kInf;
  for (const std::string* value : {&systemVersion, &msmSetup, &plugin})
    inf.replace(inf.find("%s"), 2, *value);
  m.WriteFileText(kMedium + "setup.inf", inf);
  // Given the finished text, not the template; the package-absent case deletes D:\agent.msi right
  // after this call.
  testing_support::LauncherTest::GiveMediumItsFiles(m, kMedium, inf);
}

// Renders each decodable status as code/level plus its form letter, with the text in brackets for
// forms P and T, each followed by a space. Example: code 26, level 3, form 'T', text "Setup cannot
// continue" gives "26/3T[Setup cannot continue] ". Undecodable messages are skipped, so an empty
// result means no status was sent.
std::string Describe(const std::vector<os::SimMailslotMessage>& messages) {
  std::string out;
  for (const os::SimMailslotMessage& m : messages) {
    std::optional<cls::StatusMessage> s = cls::DecodeStatus(m.data);
    if (!s || s->code == 38) continue;  // the database heartbeat is no outcome
    out += std::to_string(s->code) + "/" + std::to_string(s->level) + s->form;
    if (s->form == 'P' || s->form == 'T') out += "[" + s->text + "]";
    out += " ";
  }
  return out;
}

// The last status of a run as "code/level", the database heartbeats left out.
std::string LastClosingStatus(const std::vector<os::SimMailslotMessage>& messages) {
  std::string last;
  for (const os::SimMailslotMessage& m : messages) {
    std::optional<cls::StatusMessage> s = cls::DecodeStatus(m.data);
    if (s && s->code != 38) last = std::to_string(s->code) + "/" + std::to_string(s->level);
  }
  return last;
}

// The setup log's lines without their time stamps, apart from the registry grant's.
std::string LogLines(os::SimMachine& m) {
  // A missing log reads as empty, so a case that writes no log expects "".
  std::string log = m.ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or(""), out;
  std::size_t start = 0, end;
  while ((end = log.find("\r\n", start)) != std::string::npos) {
    // The first 21 characters of each line are its time stamp; only text ended by "\r\n" is read,
    // so a last line without one is dropped.
    std::string line = log.substr(start + 21, end - start - 21);
    start = end + 2;
    if (line.find("AddPermissionToNTBRootReg") != std::string::npos) continue;
    // The run's first line and the installer's command line are the same in every case.
    if (line.rfind("Setup starts - ", 0) == 0 || line.rfind("InstallWorker - starting ", 0) == 0)
      continue;
    // Lines are joined with "|", which is why the expected log strings end each line but the last
    // with "|".
    out += (out.empty() ? "" : "|") + line;
  }
  return out;
}

// One row per ending checked: the trace label, the ending Ctx() must hold afterwards, the machine
// setup applied after the common base, the command line for Run, the exit code, the statuses as
// Describe renders them and the log as LogLines joins it.
struct EndingCase {
  const char* what;
  app::Ending ending;
  std::function<void(os::SimMachine&)> arrange;
  std::string args;
  std::uint32_t exitCode;
  std::string statuses;
  std::string log;
};

TEST(OutcomeTest, EveryEndingGivesItsExitCodeStatusAndLogLine) {
  using app::Ending;
  // Builds an arrange step for a run that reaches the installer: the default setup.inf and a
  // system msiexec.exe that returns the given code.
  auto installer = [](std::uint32_t code) {
    return [code](os::SimMachine& m) {
      Inf(m);
      m.RegisterProgramExitCode(kSystemMsiexec, code);
    };
  };
  // Sets the reboot value under the product's root key to 1, so the product itself asks for a
  // restart; with yes the restart question is answered Yes. With installer code 0 and no Yes the
  // exit code becomes 3010, with Yes under /r it becomes 1641, and an installer's own 3010 stays
  // 3010 even when the restart is started.
  auto restartRequest = [](std::uint32_t code, bool yes) {
    return [code, yes](os::SimMachine& m) {
      Inf(m);
      m.RegisterProgramExitCode(kSystemMsiexec, code);
      m.SetRegDword(kRootKey, "reboot", 1);
      if (yes) m.QueueMessageBoxAnswer(os::kIdYes);
    };
  };
  // Names a component package (MSMSetup=comp.msi) and makes msiexec.exe answer 3010, so the
  // component asks for a restart before the product is installed; yes answers the restart
  // question.
  auto componentRestart = [](bool yes) {
    return [yes](os::SimMachine& m) {
      Inf(m, "Winnt AMD64 VISTA VISTAAMD64", "comp.msi");
      m.RegisterProgramExitCode(kSystemMsiexec, 3010);
      if (yes) m.QueueMessageBoxAnswer(os::kIdYes);
    };
  };
  const std::string ends = "Setup ends - ";
  const std::string ran = ends + "the Windows Installer ran and returned ";
  // 33003 characters of arguments; the log counts 33104 because it measures the whole Windows
  // Installer command line, not just these arguments.
  const std::string tooLong = "/q " + std::string(33000, 'x');
  // The status expected where the run ends with catalogue message 9.
  const std::string failed = "26/3T[Setup cannot continue] ";
  // The block rule's log line, shared by both block-rule cases and ended with "|" to join the next
  // line.
  const std::string blocked =
      "CheckBlockRules - refused by BlockReg0 (SOFTWARE\\Vendor\\Versions): installed version "
      "11.0|";
  // Some endings appear more than once, for different exit codes or for a window station no one
  // sees; the loop below records which endings were reached.
  const EndingCase cases[] = {
      {"installed", Ending::kInstallerRan, installer(0), "/q", 0, "5/1S 4/2S ",
       ran + "0; exit code 0"},
      {"installer failed", Ending::kInstallerRan, installer(1603), "/q", 1603,
       "5/1S 26/3T[Installation failure.  Please check the setup log for detail.] ",
       ran + "1603; exit code 1603"},
      {"installer asks for a restart", Ending::kInstallerRan, installer(3010), "/q", 3010,
       "5/1S 30/2S ", ran + "3010, a restart is due; exit code 3010"},
      // 1641 is a success whose restart the installer has started: the machine goes down.
      {"installer started a restart", Ending::kInstallerRan, installer(1641), "/q", 1641,
       "5/1S 30/2S ", ran + "1641, a restart was started; exit code 1641"},
      {"product asks for a restart, none started", Ending::kInstallerRan, restartRequest(0, false),
       "/q", 3010, "5/1S 30/2S ", ran + "0, a restart is due; exit code 3010"},
      {"restart started after the install", Ending::kInstallerRan, restartRequest(0, true), "/r",
       1641, "5/1S 30/2S ", ran + "0, a restart was started; exit code 1641"},
      {"the installer's 3010 stands", Ending::kInstallerRan, restartRequest(3010, true), "/r", 3010,
       "5/1S 30/2S ", ran + "3010, a restart was started; exit code 3010"},
      {"msiexec.exe cannot start", Ending::kInstallerNotStarted, [](os::SimMachine& m) { Inf(m); },
       "/q", 1603, "26/3S ",
       "InstallWorker - msiexec.exe could not be started: system error 2 (The file cannot be "
       "found.)|" +
           ends + "msiexec.exe could not be started; exit code 1603"},
      {"command line too long", Ending::kCommandLineTooLong, installer(0), tooLong, 1639, "26/3S ",
       "InstallWorker - the Windows Installer command line is 33104 characters long, more than "
       "Windows accepts; the installer is not started.|" +
           ends + "the msiexec.exe command line is longer than Windows accepts; exit code 1639"},
      {"no setup.inf", Ending::kNoMedium, [](os::SimMachine&) {}, "/q", 1612, failed,
       ends + "no setup.inf beside setup.exe; exit code 1612"},
      {"setup.icf cannot be copied (nor the log written)", Ending::kConfigurationNotCopied,
       [](os::SimMachine& m) {
         // Interactive run (no arguments) with a setup.icf to copy, but TEMP points to a folder
         // that does not exist, so neither the copy nor the setup log can be written: no statuses
         // and no log lines.
         Inf(m);
         m.WriteFileText(kMedium + "setup.icf", "[Install]\n");
         m.SetTempPath("Q:\\no such folder\\");
       },
       "", 1603, "", ""},
      {"another setup running", Ending::kAnotherSetupRunning,
       [](os::SimMachine& m) {
         Inf(m);
         // Agent is the product name from the catalogue, which the expected log line repeats.
         m.HoldMutexElsewhere("Agent");
       },
       "/q", 1618, "26/3T[another setup of the product is running] ",
       "CheckSingleInstance - refused: another setup of Agent is running|" + ends +
           "another setup of the product is running; exit code 1618"},
      {"platform refused", Ending::kPlatformRefused, [](os::SimMachine& m) { Inf(m, "Win9x/ME"); },
       "/q", 1633, "26/3T[Not on Winnt/Windows 2000/Windows XP/Windows 2003] ",
       "CheckPlatform - refused: Not on Winnt/Windows 2000/Windows XP/Windows 2003|" + ends +
           "the medium does not admit this platform; exit code 1633"},
      {"block rule", Ending::kBlockRule,
       [](os::SimMachine& m) {
         Inf(m);
         // Puts a binary value named Agent under the key BlockReg0 names, which the block rule
         // reads; the expected log reports it as version 11.0, equal to BlockVer0.
         m.SetRegValue("SOFTWARE\\Vendor\\Versions", "Agent", os::kRegBinary,
                       std::string(8, '\0') + std::string("\x00\x0B\x2C\x01\x05", 5));
       },
       "/q", 1638, "26/3T[Version 11.0 of Agent is installed] ",
       blocked + ends + "a block rule found an installed version; exit code 1638"},
      // No one sees the warning: it goes to the log and the status host instead of waiting.
      {"block rule where no one sees it", Ending::kBlockRule,
       [](os::SimMachine& m) {
         Inf(m);
         m.SetRegValue("SOFTWARE\\Vendor\\Versions", "Agent", os::kRegBinary,
                       std::string(8, '\0') + std::string("\x00\x0B\x2C\x01\x05", 5));
         // The status is still sent, an extra log line records that the warning was not shown, and
         // the loop checks that no message box was raised.
         m.SetWindowStationVisible(false);
       },
       "/q", 1638, "26/3T[Version 11.0 of Agent is installed] ",
       blocked +
           "CheckBlockRules - not shown, the window station is not visible: Version 11.0 of Agent "
           "is installed|" +
           ends + "a block rule found an installed version; exit code 1638"},
      // Without a quiet switch every dialog, and the installer's own interface, would wait
      // for an answer no one can give: the run ends before anything runs.
      {"interactive run where no one sees it", Ending::kNoOneToAnswer,
       [](os::SimMachine& m) {
         Inf(m);
         // /rhost alone, without /q, on a window station no one sees.
         m.SetWindowStationVisible(false);
       },
       "/rhost", 536870915,
       "26/3T[Setup cannot continue: no one can answer on this window station; run the setup "
       "with /q.] ",
       "InitInstance - the setup was started without /q on a window station that is not "
       "visible: no one can answer its dialogs or the installer's; run it with /q (or /qn).|" +
           ends +
           "the run needs someone to answer and the window station is not visible (run with /q); "
           "exit code 536870915"},
      {"another user's setup.icf in TEMP", Ending::kForeignConfiguration,
       [](os::SimMachine& m) {
         Inf(m);
         m.WriteFileText("C:\\TEMP\\setup.icf", "[Install]\n");
         // With no arguments the run copies setup.icf to TEMP; this one belongs to another user's
         // SID, so it is refused with 536870916.
         m.SetFileOwner("C:\\TEMP\\setup.icf", os::kSimOtherUserSid);
       },
       "", 536870916, "",
       std::string("TrustedByOwner - the configuration file C:\\TEMP\\setup.icf is not used: it "
                   "belongs to ") +
           os::kSimOtherUserSid +
           ", not to the owner of setup.exe, the running user, SYSTEM, Administrators or "
           "TrustedInstaller.|" +
           ends + "another user made the setup.icf in the TEMP folder; exit code 536870916"},
      {"language dialog cancelled", Ending::kUserCancelled,
       [](os::SimMachine& m) {
         // A setup.inf without MultiLanguage=0 and two language folders on the medium, so the run
         // shows the language dialog, which is then cancelled, giving 1602.
         m.WriteFileText(kMedium + "setup.inf", "[Setup]\nMSIPKG=agent.msi\n");
         m.MakeDirectory(kMedium + "1033");
         m.MakeDirectory(kMedium + "1036");
         m.QueueDialogAnswer(os::kIdCancel);
       },
       "/r", 1602, failed, ends + "the user cancelled the setup; exit code 1602"},
      {"main window fails", Ending::kMainWindowFailed,
       [](os::SimMachine& m) {
         Inf(m);
         m.SetMainWindowFails(true);
       },
       "/q", 1603, failed, ends + "the main window could not be created; exit code 1603"},
      {"plug-in refuses", Ending::kPluginRefused,
       [](os::SimMachine& m) {
         Inf(m, "Winnt AMD64 VISTA VISTAAMD64", "", "plugin.dll");
         // The upgrade plug-in named by GUIDLL exports BeforeUpgrade, bound to RefuseUpgrade.
         m.RegisterLibrary(kMedium + "plugin.dll",
                           {{"BeforeUpgrade", reinterpret_cast<void*>(&RefuseUpgrade)}});
       },
       "/q", 536870913, failed,
       "CallBeforeUpgrade - the upgrade plug-in answered 1603; the setup ends.|" + ends +
           "the upgrade plug-in refused the install; exit code 536870913"},
      {"component needs a restart first", Ending::kRestartBeforeInstall, componentRestart(false),
       "/q", 536870914, "29/1S 31/2S 30/2S ",
       ends +
           "a component needs a restart before the product can be installed; exit code 536870914"},
      {"component restart started", Ending::kRestartBeforeInstall, componentRestart(true), "/r",
       1641, "29/1S 31/2S 30/2S ",
       ends + "a component needs a restart before the product can be installed, a restart was "
              "started; exit code 1641"},
      {"no package", Ending::kNoPackage,
       [](os::SimMachine& m) {
         // No MSIPKG and no MINORPKG, so ChoosePackage refuses with 1620.
         m.WriteFileText(kMedium + "setup.inf", "[Setup]\nMultiLanguage=0\n");
       },
       "/q", 1620, failed,
       "ChoosePackage - refused: setup.inf names no package (MSIPKG, MINORPKG)|" + ends +
           "setup.inf names no package; exit code 1620"},
      {"worker thread fails", Ending::kWorkerNotStarted,
       [](os::SimMachine& m) {
         Inf(m);
         m.SetThreadStartFails(true);
       },
       "/q", 1603, failed, ends + "the install worker could not be started; exit code 1603"},
      {"shared component fails its check", Ending::kSharedComponentFailed,
       [](os::SimMachine& m) {
         Inf(m);
         // Replaces the setup.inf Inf wrote with one that adds a pre-install check command;
         // setup.icf turns on LocalKDB, and kdb.exe is registered to exit with 0, yet the expected
         // outcome is still the shared-component failure.
         m.WriteFileText(kMedium + "setup.inf",
                         "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n"
                         "[PreInstallSCC]\nCommand_KDB=kdb.exe\n");
         m.WriteFileText(kMedium + "setup.icf", "[SCC]\nLocalKDB=YES\n");
         m.RegisterProgramExitCode(kMedium + "kdb.exe", 0);
       },
       "/q", 1603, "26/3T[a shared component failed its check] ",
       ends + "a shared component failed its check; exit code 1603"},
      // A file the installer was to open that is not there is not handed over: another user
      // could put one there first. The run reads as the installer's own failure to open it.
      {"package absent", Ending::kPackageAbsent,
       [](os::SimMachine& m) {
         Inf(m);
         m.DeleteFile(kMedium + "agent.msi");
         // Registered, but never started: the log shows the installer is not started once the
         // package is missing.
         m.RegisterProgramExitCode(kSystemMsiexec, 0);
       },
       "/q", 1619, "26/3T[The installation package cannot be opened. (1619)] ",
       "TrustedByOwner - the package D:\\agent.msi is not handed over: it is not there (system "
       "error 2), and another user could put a file there before it is opened.|InstallWorker - "
       "the Windows Installer is not started: the package D:\\agent.msi is not there and was "
       "not handed over.|" +
           ends +
           "the package is not there and was not handed to the Windows Installer; exit code 1619"},
      {"transform absent", Ending::kTransformAbsent,
       [](os::SimMachine& m) {
         // Written without Inf: no MultiLanguage=0 and no language folders, with the package
         // present; the run then looks for the transform D:\1033.mst, which is not there, and ends
         // with 1624.
         m.WriteFileText(kMedium + "setup.inf", "[Setup]\nMSIPKG=agent.msi\n");
         m.WriteFileText(kMedium + "agent.msi", "package");
         m.RegisterProgramExitCode(kSystemMsiexec, 0);
       },
       "/q", 1624,
       "26/3T[Installation failure.  Please check the setup log for detail. (error 1624)] ",
       "TrustedByOwner - the language transform D:\\1033.mst is not handed over: it is not there "
       "(system error 2), and another user could put a file there before it is opened.|"
       "InstallWorker - the Windows Installer is not started: the language transform "
       "D:\\1033.mst is not there and was not handed over.|" +
           ends +
           "the language transform is not there and was not handed to the Windows Installer; exit "
           "code 1624"},
      {"setup.exe's path longer than its buffer", Ending::kPathTooLong,
       [](os::SimMachine& m) {
         Inf(m);
         // The folder part is "C:\" plus 260 characters, 263 in all, above the 259-character limit
         // the log names.
         m.SetModuleFileName("C:\\" + std::string(260, 'x') + "\\setup.exe");
       },
       "/q", 1603,
       "26/3T[Setup cannot continue: the path of the folder of setup.exe is longer than 259 "
       "characters.] ",
       "InitInstance - the path of setup.exe is longer than 259 characters: C:\\" +
           std::string(260, 'x') + "\\setup.exe|" + ends +
           "the path of setup.exe or of the TEMP folder is longer than 259 characters; exit "
           "code 1603"},
  };

  // seen collects every ending reached; seenWithHost only those reached while a master setup or a
  // remote status host follows the run.
  std::set<Ending> seen, seenWithHost;
  for (const EndingCase& t : cases) {
    SCOPED_TRACE(t.what);
    // A fresh simulated machine for each case, so no file, registry value or queued answer carries
    // over.
    os::ScopedSimMachine m;
    // The common base comes before arrange, so a case can overwrite any of it, as the ones that
    // write their own setup.inf do.
    m->SetModuleFileName(kMedium + "setup.exe");
    m->WriteFileText(kMedium + "setupres.ini", kCatalogue);
    m->MakeRegKey(kRootKey);
    t.arrange(*m);
    app::ResetContext();
    std::uint32_t code = 0;
    app::CSetupApp theApp;
    try {
      // Run returns normally only when the launcher does not end the process itself.
      code = static_cast<std::uint32_t>(theApp.Run(t.args));
    } catch (const os::SimProcessExit& ended) {
      code = ended.code;  // the process ended itself: nothing of the run is cleaned up
      // The main window left behind is detached from the app and destroyed here, in place of the
      // run's own cleanup.
      if (fw::FrameWindow* window = theApp.m_pMainWnd) {
        theApp.m_pMainWnd = nullptr;
        window->DestroyFrame();
      }
    }
    EXPECT_EQ(code, t.exitCode);
    EXPECT_EQ(app::Ctx().ending, t.ending);
    EXPECT_EQ(Describe(m->MailslotMessages()), t.statuses);
    EXPECT_EQ(LogLines(*m), t.log);
    // A box on a window station no one sees would never be answered.
    if (!m->WindowStationVisible()) EXPECT_TRUE(m->MessageBoxes().empty());
    seen.insert(t.ending);
    // Whoever follows the run hears how it ended: its last status closes the row.
    if (app::Ctx().masterSetup() || app::Ctx().remoteStatus) {
      seenWithHost.insert(t.ending);
      const std::string last = LastClosingStatus(m->MailslotMessages());
      EXPECT_TRUE(last == "4/2" || last == "26/3" || last == "30/2" || last == "30/3") << last;
    }
  }
  // Leaves the shared context reset for the tests that follow.
  app::ResetContext();
  // Walks the outcome table: every ending except kUnfinished must have been reached by some case
  // above.
  for (const app::Outcome* o = app::OutcomesBegin(); o != app::OutcomesEnd(); ++o) {
    if (o->ending == Ending::kUnfinished) continue;
    EXPECT_TRUE(seen.count(o->ending)) << "no case ends with: " << o->what;
    // Only an interactive run without a status host copies setup.icf to TEMP.
    if (o->ending != Ending::kConfigurationNotCopied && o->ending != Ending::kForeignConfiguration)
      EXPECT_TRUE(seenWithHost.count(o->ending))
          << "no case with a status host ends with: " << o->what;
  }
}

// An installer's 1641 (installed, and it has started the restart itself), from each of the
// three installers the launcher runs: the restart form of the status, no restart question
// (the restart is already under way) and the exit code 1641.
TEST(OutcomeTest, AnInstallersStartedRestartIsARestartEverywhere) {
  // The engine setup's program, named by an MSISetup line in [Components].
  const std::string kEngine = "C:\\e\\msi.exe";
  struct Case {
    const char* what;
    const char* installer;  // the one that answers 1641
    std::string args;
    std::string statuses;
  } cases[] = {
      {"product, status host", "product", "/rhost", "5/1S 30/2S "},
      {"product, master setup", "product", "MASTERSETUP=1 PRODNAME=AGENT",
       "5/1S 30/2P[Restart needed] "},
      {"component package, status host", "component", "/rhost", "29/1S 31/2S 30/2S "},
      {"engine setup, status host", "engine", "/rhost", "27/1S 5/1S 30/2S "},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine m;
    m->SetModuleFileName(kMedium + "setup.exe");
    m->WriteFileText(kMedium + "setupres.ini", kCatalogue);
    m->MakeRegKey(kRootKey);
    const std::string which = t.installer;
    // The engine setup is named on a line of its own in [Components], after MSMSetup.
    Inf(*m, "Winnt AMD64 VISTA VISTAAMD64",
        which == "component" ? "comp.msi"
        : which == "engine"  ? "\nMSISetup=" + kEngine
                             : "");
    // In the engine case msiexec.exe returns 0 and the engine setup returns 1641; in the others
    // msiexec.exe itself returns 1641.
    m->RegisterProgramExitCode(kSystemMsiexec, which == "engine" ? 0 : 1641);
    if (which == "engine") {
      m->SetFileVersion("C:\\WINDOWS\\system32\\msi.dll", os::FileVersion{2, 0, 0, 0});
      m->RegisterProgramExitCode(kEngine, 1641);
    }
    // If a restart question were asked, this Yes would answer it and show up in MessageBoxes or
    // ExitWindowsRequests, both of which must stay empty.
    m->QueueMessageBoxAnswer(os::kIdYes);  // a question asked would restart once more
    app::ResetContext();
    app::CSetupApp theApp;
    // No SimProcessExit is caught here, so each of these runs must return from Run with 1641.
    EXPECT_EQ(static_cast<std::uint32_t>(theApp.Run(t.args)), 1641u);
    EXPECT_EQ(Describe(m->MailslotMessages()), t.statuses);
    EXPECT_TRUE(m->MessageBoxes().empty());
    EXPECT_TRUE(m->ExitWindowsRequests().empty());
  }
  app::ResetContext();
}

// What a deployment tool makes of each code the launcher gives; the guide's return-code
// lists say the same.
TEST(OutcomeTest, EachCodeFallsIntoOneReturnCodeList) {
  struct Case {
    std::uint32_t code;
    app::CodeKind kind;
  } cases[] = {
      {0, app::CodeKind::kSuccess},
      {3010, app::CodeKind::kSoftReboot},
      {536870914, app::CodeKind::kSoftReboot},
      {1641, app::CodeKind::kHardReboot},
      {1618, app::CodeKind::kRetry},
      {1603, app::CodeKind::kFailure},
      {1602, app::CodeKind::kFailure},
      {536870913, app::CodeKind::kFailure},
      {536870915, app::CodeKind::kFailure},
      {0xC0000005, app::CodeKind::kFailure},
  };
  // The codes include both soft reboots (3010 and 536870914) and several failures, among them the
  // user's cancel 1602 and 0xC0000005.
  for (const Case& t : cases) EXPECT_EQ(app::KindOf(t.code), t.kind) << t.code;
}

// The deployment guide's table has a row for each ending with its code, and each code is in
// the return-code list of its kind.
TEST(OutcomeTest, DeploymentGuideListsEveryEndingAndCode) {
  std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
                   "docs" / "deployment.md");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  // Returns the first line that begins with start, or an empty string, on which every find below
  // fails.
  auto row = [&lines](const std::string& start) {
    for (const std::string& line : lines)
      if (line.rfind(start, 0) == 0) return line;
    return std::string();
  };
  for (const app::Outcome* o = app::OutcomesBegin(); o != app::OutcomesEnd(); ++o) {
    // kInstallerRan has no fixed code of its own (it passes on the installer's), so it has no row
    // to check.
    if (o->ending == app::Ending::kUnfinished || o->ending == app::Ending::kInstallerRan) continue;
    std::string code = std::to_string(o->exitCode);
    // The ending's row must hold its exit code as a cell of its own, "| " followed by the number.
    EXPECT_NE(row(std::string("| ") + o->what).find("| " + code), std::string::npos) << o->what;
    // The return-code list for the code's kind is the row that begins with that kind's name.
    std::string list = row(std::string("| ") + app::KindName(app::KindOf(o->exitCode)));
    EXPECT_NE(list.find(code), std::string::npos) << o->what << ": not in its list: " << list;
  }
  EXPECT_NE(row("| hard reboot").find("1641"), std::string::npos);
  EXPECT_NE(row("| soft reboot").find("3010"), std::string::npos);
}

}  // namespace
