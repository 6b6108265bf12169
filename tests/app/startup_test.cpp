#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/setup_app.h"
#include "cls/remote_mailslot.h"
#include "cls/status_codes.h"
#include "core/icf_copy.h"
#include "core/status_report.h"
#include "fw/private_files.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

constexpr const char* kCatalogue =
    "[1033]\n9=Setup cannot continue\n9011=Install %s\nAGENT=Backup Agent\n";

class StartupTest : public LauncherTest {
 protected:
  int Run(const std::string& args) { return theApp.Run(args); }
  app::CSetupApp theApp;
};

TEST_F(StartupTest, FolderWithoutSetupInfEndsSilently) {
  for (const char* args : {"", "/q"}) {
    app::ResetContext();
    app::CSetupApp run;
    EXPECT_EQ(run.Run(args), app::kExitSourceAbsent) << args;
  }
  EXPECT_TRUE(sim->MessageBoxes().empty());
  EXPECT_TRUE(sim->Launches().empty());
}

TEST_F(StartupTest, MediumWithoutPackageTellsTheUser) {
  SetupInf("[Setup]\nProductName=%AGENT%\n");
  SetupRes(kCatalogue);
  EXPECT_EQ(Run(""), app::kExitPackageInvalid);
  ASSERT_EQ(sim->MessageBoxes().size(), 1u);
  EXPECT_EQ(sim->MessageBoxes()[0].text, "Setup cannot continue");
  EXPECT_EQ(sim->MessageBoxes()[0].caption, "Install Backup Agent");
  EXPECT_TRUE(Statuses().empty());  // no status host: nothing is sent
}

TEST_F(StartupTest, QuietRunWithoutPackageReportsToTheStatusHostWithoutABox) {
  SetupInf("[Setup]\nProductName=%AGENT%\n");
  SetupRes(kCatalogue);
  EXPECT_EQ(Run("/q"), app::kExitPackageInvalid);
  EXPECT_TRUE(sim->MessageBoxes().empty());
  std::vector<cls::StatusMessage> statuses = Statuses();
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].code, 26u);
  EXPECT_EQ(statuses[0].level, 3u);
  EXPECT_EQ(statuses[0].form, 'T');
  EXPECT_EQ(statuses[0].text, "Setup cannot continue");
  EXPECT_EQ(sim->MailslotMessages()[0].path, "\\\\.\\mailslot\\SetupStatus");
}

TEST_F(StartupTest, MasterSetupReportsWithItsProductCode) {
  SetupInf("[Setup]\nLogFile=C:\\logs\\agent.log\n");
  SetupRes(kCatalogue);
  sim->MakeDirectory("C:\\logs");
  sim->WriteFileText("C:\\m\\setup.icf", "");
  EXPECT_EQ(Run("MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf PRODNAME=ZODIDEZ"),
            app::kExitPackageInvalid);
  std::vector<cls::StatusMessage> statuses = Statuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0].code, 34u);  // the installer log's path, quoted
  EXPECT_EQ(statuses[0].productCode, "ZODIDEZ");
  EXPECT_EQ(statuses[0].text, "\"C:\\logs\\agent.log\"");
  EXPECT_EQ(statuses[1].code, 26u);  // no package: the failure, with an empty text
  EXPECT_EQ(statuses[1].form, 'P');
  EXPECT_EQ(statuses[1].text, "");
  EXPECT_EQ(sim->MailslotMessages()[1].path, "\\\\.\\mailslot\\SetupStatus");  // own name
}

// With the user's own /l the master setup learns of that log; LogFile is not used.
TEST_F(StartupTest, MasterSetupLearnsOfTheUsersOwnLog) {
  SetupInf("[Setup]\nLogFile=C:\\logs\\agent.log\n");
  SetupRes(kCatalogue);
  sim->MakeDirectory("C:\\logs");
  sim->WriteFileText("C:\\m\\setup.icf", "");
  Run("MASTERSETUP=1 ICFPATH=C:\\m\\setup.icf PRODNAME=ZODIDEZ /l*v C:\\logs\\mine.log");
  std::vector<cls::StatusMessage> statuses = Statuses();
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses[0].code, 34u);
  EXPECT_EQ(statuses[0].text, "\"C:\\logs\\mine.log\"");
  EXPECT_FALSE(sim->Exists("C:\\logs\\agent.log"));
}

TEST_F(StartupTest, PackageChoiceHandsOverToTheWorker) {
  struct Case {
    const char* inf;
    const char* package;
    int minor;
  } cases[] = {
      {"[Setup]\nMSIPKG=agent.msi\nMINORPKG=update.msi\n", "agent.msi", 0},
      {"[Setup]\nMINORPKG=update.msi\n", "update.msi", 1},
  };
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  for (const Case& t : cases) {
    app::ResetContext();
    SetupInf(t.inf);
    app::CSetupApp run;
    EXPECT_EQ(run.Run("/q"), 0);
    EXPECT_EQ(app::Ctx().packageFile, t.package);
    EXPECT_EQ(app::Ctx().minorPackage, t.minor);
  }
  ASSERT_EQ(sim->Launches().size(), 2u);  // the worker ran the installer each time
  EXPECT_EQ(sim->Launches()[1].programPath, kSystemMsiexec);
}

TEST_F(StartupTest, TitleAndProductNameFollowTheProductNameRule) {
  SetupRes(kCatalogue);
  struct Case {
    const char* value;
    const char* title;
    const char* productName;
  } cases[] = {
      {"%AGENT%", "Install Backup Agent", "Backup Agent"},
      {"%MISSING%", "Install NULL", "NULL"},
      {"XY", "Install XY", ""},
      {"", "", ""},
  };
  for (const Case& t : cases) {
    app::ResetContext();
    SetupInf(std::string("[Setup]\nMSIPKG=a.msi\nProductName=") + t.value + "\n");
    app::CSetupApp run;
    run.Run("/q");
    EXPECT_EQ(run.m_strSetupTitle, t.title) << t.value;
    EXPECT_EQ(run.m_pszAppName, t.title) << t.value;
    EXPECT_EQ(run.m_strProductName, t.productName) << t.value;
  }
}

TEST_F(StartupTest, LanguageRules) {
  sim->SetSystemLanguage(1031);
  sim->MakeDirectory(kMedium + "1031");
  struct Case {
    const char* inf;
    const char* args;
    bool transform;
    const char* language;
    bool addedByOther = false;  // another user added the transform
  } cases[] = {
      {"[Setup]\nMultiLanguage=0\n", "", true, "1033"},
      {"[Setup]\n", "/q LOCALIZED=1", true, "1031"},
      {"[Setup]\n", "/q LOCALIZED=1", false, "1033"},       // folder without its transform
      {"[Setup]\n", "/q LOCALIZED=1", true, "1033", true},  // not the medium's transform
      {"[Setup]\n", "/q", true, "1033"},                    // from the (missing) configuration file
      {"[Setup]\n", "", true, "1031"},                      // interactive: the system's language
  };
  for (const Case& t : cases) {
    app::ResetContext();
    SetupInf(t.inf);
    sim->DeleteFile(kMedium + "1031.mst");
    if (t.transform) sim->WriteFileText(kMedium + "1031.mst", "");
    if (t.addedByOther) sim->SetFileOwner(kMedium + "1031.mst", os::kSimOtherUserSid);
    app::CSetupApp run;
    run.Run(t.args);
    EXPECT_EQ(app::Ctx().language, t.language) << t.inf << t.args;
    EXPECT_EQ(app::Ctx().systemLanguage, "1031");
  }
}

// What the programs of an interactive run found at %TEMP%\setup.icf while it ran.
std::string g_icfSeenByPlugin;
std::int32_t PluginReadsTheConfiguration(std::int32_t) {
  g_icfSeenByPlugin =
      os::sys().ProfileString("C:\\TEMP\\setup.icf", "Install", "LanguageID", "", 260);
  return 0;
}

// The configuration file of an interactive run is setup.icf in TEMP, where the programs the
// medium starts and the package's custom actions read it: the medium's copy (a new file
// only SYSTEM, Administrators and the user may open) or one already there that passes the
// owner rule. It is gone at the end; another user's file ends the run untouched.
TEST_F(StartupTest, ConfigurationFileOfAnInteractiveRunIsSetupIcfInTemp) {
  const std::string inTemp = "C:\\TEMP\\setup.icf";
  const std::string kMedium = "[Install]\nLanguageID=1036\n",
                    kPlaced = "[Install]\nLanguageID=1041\n";
  struct Case {
    const char* what;
    std::optional<std::string> ownerOfOneInTemp;  // none: there is none
    std::uint32_t exitCode;
    std::string seen;  // LanguageID as the pre-install command and the plug-in read it
  } cases[] = {
      {"none in TEMP: the medium's is copied", std::nullopt, 0, "1036"},
      {"one of the running user's is used", std::string(os::kSimUserSid), 0, "1041"},
      {"one of an administrator's is used", std::string(os::kAdministratorsSid), 0, "1041"},
      {"one another user added ends the run", std::string(os::kSimOtherUserSid),
       app::kExitForeignConfiguration, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(LauncherTest::kMedium + "setup.exe");
    machine->WriteFileText(LauncherTest::kMedium + "setup.inf",
                           "[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n[PreInstall]\n"
                           "Command1=C:\\tools\\pre.exe\n[Upgrade]\nGUIDLL=plugin.dll\n");
    machine->WriteFileText(LauncherTest::kMedium + "agent.msi", "package");
    machine->WriteFileText(LauncherTest::kMedium + "setup.icf", kMedium);
    machine->SetFileAttributes(LauncherTest::kMedium + "setup.icf", os::kFileAttributeReadOnly);
    if (t.ownerOfOneInTemp) {
      machine->WriteFileText(inTemp, kPlaced);
      machine->SetFileOwner(inTemp, *t.ownerOfOneInTemp);
    }
    std::string seenByCommand;
    std::optional<std::vector<std::string>> privateList;
    machine->RegisterProgram("C:\\tools\\pre.exe", [&](os::SimMachine& m, const os::SimLaunch&) {
      seenByCommand = m.ProfileString(inTemp, "Install", "LanguageID", "", 260);
      if (!t.ownerOfOneInTemp) privateList = m.PrivateAccess(inTemp);
      return 0u;
    });
    machine->RegisterProgramExitCode(LauncherTest::kSystemMsiexec, 0);
    g_icfSeenByPlugin.clear();
    machine->RegisterLibrary(
        LauncherTest::kMedium + "plugin.dll",
        {{"BeforeUpgrade", reinterpret_cast<void*>(&PluginReadsTheConfiguration)}});
    app::CSetupApp run;
    EXPECT_EQ(static_cast<std::uint32_t>(run.Run("")), t.exitCode);
    EXPECT_EQ(seenByCommand, t.seen);
    EXPECT_EQ(g_icfSeenByPlugin, t.seen);
    if (!t.ownerOfOneInTemp) {
      const std::vector<std::string> expected = {os::kSystemSid, os::kAdministratorsSid,
                                                 os::kSimUserSid};
      EXPECT_EQ(privateList, expected);
    }
    if (t.exitCode == app::kExitForeignConfiguration) {
      // Another user's file is neither used, nor removed, nor written; no installer ran.
      EXPECT_EQ(machine->ReadFileText(inTemp).value_or(""), kPlaced);
      EXPECT_TRUE(machine->Launches().empty());
      const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
      EXPECT_NE(log.find(inTemp + " is not used: it belongs to " + os::kSimOtherUserSid),
                std::string::npos)
          << log;
    } else {
      EXPECT_FALSE(machine->Exists(inTemp));  // passwords and all, gone at the end
    }
    EXPECT_EQ(machine->ReadFileText(LauncherTest::kMedium + "setup.icf").value_or(""), kMedium);
  }
}

// A run that waits for a restart before the product (a component package asked for it)
// keeps a configuration file that was in TEMP before it, for the run after the restart;
// its own copy of the medium's goes.
TEST_F(StartupTest, ConfigurationFileKeptForTheRunAfterARestartOnlyWhenItWasThereBefore) {
  const std::string inTemp = "C:\\TEMP\\setup.icf";
  for (bool placed : {false, true}) {
    SCOPED_TRACE(placed ? "placed before the run" : "copied by the run");
    app::ResetContext();
    sim->WriteFileText(kMedium + "setup.icf", "[Install]\n");
    if (placed) sim->WriteFileText(inTemp, "[Install]\nLanguageID=1041\n");
    app::Ctx().setupIcfPath = inTemp;
    ASSERT_EQ(app::PrepareIcfCopy(inTemp), app::IcfPreparation::kReady);
    app::RemoveIcfCopy(true);
    EXPECT_EQ(sim->Exists(inTemp), placed);
    sim->DeleteFile(inTemp);
  }
}

// The configuration file is removed at the end only through a handle that is the file
// itself: one that became a link, or a second name of another file, stays, and so does
// what it leads to.
TEST_F(StartupTest, ConfigurationFileThatBecameALinkIsNotRemovedThrough) {
  const std::string inTemp = "C:\\TEMP\\setup.icf", kept = "C:\\data\\kept.txt";
  for (bool hardLink : {true, false}) {
    SCOPED_TRACE(hardLink ? "a second name" : "a symbolic link");
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->WriteFileText(kept, "kept");
    if (hardLink)
      machine->MakeHardLink(kept, inTemp);
    else
      machine->MakeSymbolicLink(inTemp, kept);
    app::Ctx().setupIcfPath = inTemp;
    app::RemoveIcfCopy();
    EXPECT_EQ(machine->ReadFileText(kept).value_or("<gone>"), "kept");
    EXPECT_TRUE(machine->Exists(inTemp));
  }
}

// A killed run leaves its private folder in TEMP with the passwords in it: the next run
// removes what the launcher itself puts there, in the folders it recorded as its own of
// this user's or SYSTEM's runs, and nothing else. Each file goes through a handle on the
// file itself: a junction planted under a recorded name, a file with another name
// elsewhere, or a swap for a junction between the check and the delete never lets it
// delete outside the launcher's own folder. Where the system cannot delete by handle,
// everything stays.
TEST_F(StartupTest, KilledRunsPrivateFoldersAreRemovedAtStart) {
  const std::string temp = "C:\\TEMP\\", keep = "C:\\WINDOWS\\keep\\";
  struct Case {
    const char* what;
    std::string name;
    const char* owner;
    bool recorded;
    bool removed;      // the named files and the folder go
    bool recordStays;  // its record is kept for a later run
  } cases[] = {
      {"this user's", "_SETUP.100", os::kSimUserSid, true, true, false},
      {"SYSTEM's", "_SETUP.2A0", os::kSystemSid, true, true, false},
      {"another user's", "_SETUP.300", os::kSimOtherUserSid, true, false, true},
      {"with a file of its own", "_SETUP.400", os::kSimUserSid, true, false, true},
      {"not a name of the launcher's", "_SETUP.X1", os::kSimUserSid, true, false, false},
      {"not recorded", "_SETUP.500", os::kSimUserSid, false, false, false},
      {"a junction to a folder of SYSTEM's", "_SETUP.600", nullptr, true, false, true},
      {"a file with another name outside", "_SETUP.700", os::kSimUserSid, true, false, true},
      {"swapped for a junction after its check", "_SETUP.800", os::kSimUserSid, true, true, false},
      {"gone already", "_SETUP.900", nullptr, true, false, false},
  };
  for (bool deleteHeld : {true, false}) {
    SCOPED_TRACE(deleteHeld ? "deletes by handle" : "no delete by handle");
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    machine->SetDeleteHeldAvailable(deleteHeld);
    machine->WriteFileText(keep + "setup.icf", "[SCC]\nKDBPassword=system's\n");
    machine->WriteFileText(keep + "eksmresp.iss", "system's\n");
    machine->SetFileOwner(keep, os::kSystemSid);
    const std::string record = std::string("HKCU\\") + fw::kPrivateFolderRecordKey;
    bool swapped = false;
    for (const Case& t : cases) {
      const std::string folder = temp + t.name;
      if (t.recorded) machine->SetRegString(record, folder, "");
      if (t.name == "_SETUP.900") continue;
      if (t.owner == nullptr) {
        machine->MakeJunction(folder, keep);
        continue;
      }
      machine->WriteFileText(folder + "\\eksmresp.iss", "Pass=pw\n");
      if (t.name == "_SETUP.700")
        machine->MakeHardLink(keep + "setup.icf", folder + "\\setup.icf");
      else
        machine->WriteFileText(folder + "\\setup.icf", "[SCC]\nKDBPassword=pw\n");
      if (t.name == "_SETUP.400") machine->WriteFileText(folder + "\\notes.txt", "kept");
      machine->SetFileOwner(folder, t.owner);
    }
    // Once the folder's owner is read, another user tries to put a junction in its place.
    machine->SetSwapHook(temp + "_SETUP.800", [&](os::SimMachine& m) {
      swapped = m.MoveElsewhere(temp + "_SETUP.800", temp + "moved");
      if (swapped) m.MakeJunction(temp + "_SETUP.800", keep);
    });
    machine->WriteFileText(temp + "_SETUP.LOG", "");
    machine->WriteFileText(kMedium + "setup.inf", "[Setup]\nMultiLanguage=0\n");
    app::CSetupApp run;
    run.Run("/q");

    EXPECT_FALSE(swapped);  // the held folder could not be moved
    EXPECT_EQ(machine->ReadFileText(keep + "setup.icf"), "[SCC]\nKDBPassword=system's\n");
    EXPECT_EQ(machine->ReadFileText(keep + "eksmresp.iss"), "system's\n");
    EXPECT_TRUE(machine->Exists(temp + "_SETUP.LOG"));
    for (const Case& t : cases) {
      SCOPED_TRACE(t.what);
      const std::string folder = temp + t.name;
      const bool removed = t.removed && deleteHeld;
      if (t.name == "_SETUP.900") {
        EXPECT_FALSE(machine->Exists(folder));
      } else if (t.owner != nullptr) {
        EXPECT_EQ(machine->Exists(folder), !removed);
        EXPECT_EQ(machine->Exists(folder + "\\eksmresp.iss"),
                  !removed && (t.name != "_SETUP.400" || !deleteHeld) &&
                      (t.name != "_SETUP.700" || !deleteHeld));
      } else {
        EXPECT_TRUE(machine->Exists(folder));  // the junction stays, and what it leads to
      }
      if (t.name == "_SETUP.400") EXPECT_EQ(machine->ReadFileText(folder + "\\notes.txt"), "kept");
      if (t.name == "_SETUP.700") EXPECT_TRUE(machine->Exists(folder + "\\setup.icf"));
      const bool recordStays = t.recorded && (t.recordStays || (t.removed && !deleteHeld));
      EXPECT_EQ(machine->RegValueData(record, folder).has_value(), recordStays);
    }
  }
}

// A recorded folder whose TEMP lies below a junction is not what its path named when the
// run recorded it: nothing there is deleted through the junction.
TEST_F(StartupTest, KilledRunsFolderBelowAJunctionStays) {
  const std::string elsewhere = "C:\\Elsewhere\\Temp\\_SETUP.A00\\";
  sim->MakeDirectory("C:\\Users");
  sim->WriteFileText(elsewhere + "setup.icf", "[SCC]\nKDBPassword=pw\n");
  sim->MakeJunction("C:\\Users\\u", "C:\\Elsewhere");
  sim->SetTempPath("C:\\Users\\u\\Temp\\");
  const std::string record = std::string("HKCU\\") + fw::kPrivateFolderRecordKey;
  sim->SetRegString(record, "C:\\Users\\u\\Temp\\_SETUP.A00", "");
  SetupInf("[Setup]\nMultiLanguage=0\n");
  Run("/q");
  EXPECT_EQ(sim->ReadFileText(elsewhere + "setup.icf"), "[SCC]\nKDBPassword=pw\n");
}

TEST_F(StartupTest, ConfigurationFileThatCannotBeCopiedStopsTheSetup) {
  sim->WriteFileText(kMedium + "setup.icf", "[Install]\n");
  sim->SetTempPath("Q:\\no such folder\\");
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  EXPECT_EQ(Run(""), app::kExitFailure);
  EXPECT_EQ(app::Ctx().packageFile, "");  // stopped before the package was chosen
  EXPECT_EQ(app::PrepareIcfCopy("Q:\\no such folder\\setup.icf"), app::IcfPreparation::kNotCopied);
}

TEST_F(StartupTest, NothingToCopyGoesOn) {
  EXPECT_EQ(app::PrepareIcfCopy("C:\\TEMP\\setup.icf"), app::IcfPreparation::kReady);
  EXPECT_FALSE(sim->Exists("C:\\TEMP\\setup.icf"));
}

TEST_F(StartupTest, SharedComponentsMarkerIsFoundInAnyLine) {
  struct Case {
    std::string content;
    bool marker;
  } cases[] = {
      {"[Install]\r\nLanguageID=1033\r\n[SCC]\r\nLocalKDB=YES\r\n[SCC]\r\n", true},
      {"  x [SCC] y\n", true},
      {"[scc]\n", false},  // case-sensitive
      {"[Install]\n", false},
      // A line longer than the read buffer arrives in pieces; a marker across the cut is
      // not seen.
      {std::string(1021, 'a') + "[SCC]\n", false},
      {std::string(1023, 'a') + "[SCC]\n", true},
      // Read as a text file: a Ctrl-Z ends it.
      {"[Install]\r\n\x1A[SCC]\r\n", false},
      {"[SCC]\r\n\x1A", true},
  };
  for (const Case& t : cases) {
    sim->WriteFileText("C:\\TEMP\\setup.icf", t.content);
    EXPECT_EQ(app::IcfAsksForSharedComponents("C:\\TEMP\\setup.icf"), t.marker)
        << t.content.substr(0, 40);
  }
  EXPECT_FALSE(app::IcfAsksForSharedComponents("C:\\TEMP\\missing.icf"));
}

// Non-zero when the last error afterwards is 0: a privilege the token lacks leaves
// ERROR_NOT_ALL_ASSIGNED behind.
TEST_F(StartupTest, EnablePrivilegeTellsWhetherThePrivilegeIsHeld) {
  EXPECT_EQ(app::EnablePrivilege("SeDebugPrivilege", 1), 1u);
  sim->SetPrivilegeAvailable("SeDebugPrivilege", false);
  EXPECT_EQ(app::EnablePrivilege("SeDebugPrivilege", 1), 0u);
}

TEST_F(StartupTest, FailureReportGoesToMasterSetupOrStatusHostOnly) {
  SetupRes(kCatalogue);
  UseMediumPaths();
  app::Ctx().language = "1033";
  app::ReportFailure("");  // neither: nothing
  EXPECT_TRUE(Statuses().empty());

  app::Ctx().remoteStatus = 1;
  app::Ctx().masterHost = "HOSTX";
  app::ReportFailure("");
  app::ReportFailure("Disk full");
  app::Ctx().mode = app::RunMode::kMasterSetup;
  app::Ctx().productCode = "ZODIDEZ";
  app::ReportFailure("");
  std::vector<cls::StatusMessage> s = Statuses();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].text, "Setup cannot continue");
  EXPECT_EQ(s[1].text, "Disk full");
  EXPECT_EQ(s[2].form, 'P');
  EXPECT_EQ(s[2].productCode, "ZODIDEZ");
  EXPECT_EQ(s[2].text, "");
  EXPECT_EQ(sim->MailslotMessages()[0].path, "\\\\HOSTX\\mailslot\\SetupStatus");
}

TEST_F(StartupTest, StaleFilesAndHostIniAreHandledAtStart) {
  sim->WriteFileText("C:\\TEMP\\setupexe.log", "old");
  sim->WriteFileText("C:\\WINDOWS\\HOST.INI", "[HostServer]\nName=PUSHER\n");
  Run("");
  EXPECT_FALSE(sim->Exists("C:\\TEMP\\setupexe.log"));
  EXPECT_FALSE(sim->Exists("C:\\WINDOWS\\HOST.INI"));
}

}  // namespace

namespace {

// The setup log of a run explains it: its first line names the launcher, Windows, the run
// mode, the arguments and the language; the installer's command line is logged before it
// starts. A password given as NAME=value is written nowhere, installer log included.
TEST_F(StartupTest, SetupLogNamesTheRunAndHidesPasswords) {
  SetupInf("[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\nLogFile=agent.log\n");
  SetupRes(kCatalogue);
  os::OsVersion v;
  v.major = 6;
  v.minor = 1;
  v.build = 7601;
  v.csdVersion = "Service Pack 1";
  sim->SetVersion(v);
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  EXPECT_EQ(Run("/q SVCPASSWORD=\"s3cret x\" /rHOST"), 0);
  std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  std::string first = log.substr(0, log.find("\r\n"));
  EXPECT_NE(first.find("Setup starts - setup.exe 1.0.0.0 on Windows 6.1.7601 Service Pack 1; "
                       "quiet run, status host \"HOST\"; arguments: /q SVCPASSWORD=*** /rHOST; "
                       "language 1033"),
            std::string::npos)
      << first;
  EXPECT_NE(log.find("InstallWorker - starting msiexec.exe /i "), std::string::npos);
  EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;
  std::string installerLog = sim->ReadFileText("C:\\TEMP\\agent.log").value_or("");
  EXPECT_EQ(installerLog, "Parameter: /q SVCPASSWORD=*** /rHOST\n");
  // The installer itself still gets the password, and not the launcher's own switch.
  ASSERT_FALSE(sim->Launches().empty());
  EXPECT_NE(sim->Launches().back().commandLine.find("SVCPASSWORD=\"s3cret x\""), std::string::npos);
  EXPECT_EQ(sim->Launches().back().commandLine.find("/rHOST"), std::string::npos);
}

// The installer opens its log again later, with the launcher's rights: a LogFile is handed
// over only where no other user can change its folders meanwhile (the running user's TEMP
// always may be used); otherwise the setup log says why.
TEST_F(StartupTest, InstallerLogOnlyInFoldersNoOtherUserCanChange) {
  struct Case {
    const char* what;
    const char* logFile;
    const char* otherUsersFolder;  // made by another user; null: none
    const char* changeableFolder;  // other users may add or delete files in it; null: none
    bool elevated;
    bool handedOver;
    const char* logged;  // a text of the setup log; empty: none asked for
  } cases[] = {
      {"a folder of an administrator's", "C:\\Logs\\agent.log", nullptr, nullptr, true, true, ""},
      {"a folder another user made", "C:\\Logs\\agent.log", "C:\\Logs", nullptr, true, false,
       "the log's folder C:\\Logs\\ is not used: it belongs to S-1-5-21-1111-2222-3333-1001"},
      {"a folder others may write", "C:\\Logs\\agent.log", nullptr, "C:\\Logs", true, false,
       "other users may add, delete or rename files in it"},
      {"a folder above it others may write", "C:\\Logs\\x\\agent.log", nullptr, "C:\\Logs", true,
       false, "the log's folder C:\\Logs\\ is not used"},
      {"TEMP, which others may write", "agent.log", nullptr, "C:\\TEMP", true, true, ""},
      {"not elevated", "C:\\Logs\\agent.log", "C:\\Logs", nullptr, false, true, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetCurrentUser({os::kSimUserSid, t.elevated});
    machine->RegisterProgramExitCode(kSystemMsiexec, 0);
    machine->WriteFileText(kMedium + "setup.inf",
                           std::string("[Setup]\nMSIPKG=agent.msi\nLogFile=") + t.logFile + "\n");
    GiveMediumItsFiles(*machine, kMedium, "MSIPKG=agent.msi");
    machine->MakeDirectory("C:\\Logs\\x");
    machine->MakeDirectory("C:\\TEMP");
    if (t.otherUsersFolder != nullptr)
      machine->SetFileOwner(t.otherUsersFolder, os::kSimOtherUserSid);
    if (t.changeableFolder != nullptr) machine->SetOthersMayChange(t.changeableFolder, true);
    app::CSetupApp run;
    run.Run("/q");
    ASSERT_FALSE(machine->Launches().empty());
    const std::string& line = machine->Launches().back().commandLine;
    EXPECT_EQ(line.find("/lv+") != std::string::npos, t.handedOver) << line;
    const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    EXPECT_NE(log.find(t.logged), std::string::npos) << log;
    if (!t.handedOver) EXPECT_NE(log.find("is not given to the installer"), std::string::npos);
  }
}

// Another user made _SETUP.LOG first in a shared TEMP: the launcher neither writes through
// it nor runs without a log, but logs to a private file of a fresh name, says where, and
// ends it with its ending as always.
// The setup log and the installer log are written only where their path leads: a log that
// another user made first goes to a fresh private file, whose name the status host, the
// master setup and the log's last line are told; a junction among the folders above a log
// (put there before the run, or swapped in after the launcher's check) is never written
// through, and the file it leads to stays as it was.
TEST_F(StartupTest, LogsAreWrittenOnlyWhereTheirPathLeads) {
  const std::string kElsewhere = "C:\\Elsewhere\\";
  struct Case {
    const char* what;
    const char* temp;  // TEMP, with its trailing backslash
    std::function<void(os::SimMachine&)> arrange;
    bool freshLog;             // the setup log went to a fresh private file, which is told
    const char* setupLogAt;    // where the setup log is; null: nowhere
    bool installerLogWritten;  // the Parameter: lines reached C:\Logs\x\agent.log
  } cases[] = {
      {"nothing in the way", "C:\\TEMP\\", [](os::SimMachine&) {}, false, "C:\\TEMP\\_SETUP.LOG",
       true},
      {"another user made _SETUP.LOG first", "C:\\TEMP\\",
       [](os::SimMachine& m) {
         m.WriteFileText("C:\\TEMP\\_SETUP.LOG", "planted\n");
         m.SetFileOwner("C:\\TEMP\\_SETUP.LOG", os::kSimOtherUserSid);
       },
       true, nullptr, true},
      {"TEMP lies below a junction", "C:\\Users\\u\\Temp\\",
       [&](os::SimMachine& m) {
         m.MakeDirectory(kElsewhere + "Temp");
         m.MoveElsewhere("C:\\Users\\u", "C:\\Users\\u.old");
         m.MakeJunction("C:\\Users\\u", kElsewhere);
       },
       false, nullptr, true},
      {"the installer log's folder is a junction", "C:\\TEMP\\",
       [&](os::SimMachine& m) {
         m.MoveElsewhere("C:\\Logs\\x", "C:\\Logs\\old");
         m.MakeJunction("C:\\Logs\\x", kElsewhere);
       },
       false, "C:\\TEMP\\_SETUP.LOG", false},
      {"a junction swapped in after the check", "C:\\TEMP\\",
       [&](os::SimMachine& m) {
         // Not elevated: the log's folders are not judged for the installer, so the first
         // look at C:\Logs\x is the one before the launcher's own write.
         m.SetCurrentUser({os::kSimUserSid, false});
         m.SetSwapHook("C:\\Logs\\x", [&](os::SimMachine& other) {
           if (other.MoveElsewhere("C:\\Logs\\x", "C:\\Logs\\old"))
             other.MakeJunction("C:\\Logs\\x", kElsewhere);
         });
       },
       false, "C:\\TEMP\\_SETUP.LOG", true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    machine->SetModuleFileName(kMedium + "setup.exe");
    machine->MakeDirectory("C:\\Users");
    machine->MakeDirectory(t.temp);
    machine->SetTempPath(t.temp);
    machine->MakeDirectory("C:\\Logs\\x");
    machine->MakeDirectory(kElsewhere);
    machine->WriteFileText(kElsewhere + "agent.log", "kept");
    machine->WriteFileText(kElsewhere + "Temp\\_SETUP.LOG", "kept");
    machine->RegisterProgramExitCode(kSystemMsiexec, 0);
    const std::string inf = "[Setup]\nMSIPKG=agent.msi\nLogFile=C:\\Logs\\x\\agent.log\n";
    machine->WriteFileText(kMedium + "setup.inf", inf);
    GiveMediumItsFiles(*machine, kMedium, inf);
    t.arrange(*machine);
    app::CSetupApp run;
    EXPECT_EQ(run.Run("/q /rHOST"), 0);

    // Nothing was written through a junction.
    EXPECT_EQ(machine->ReadFileText(kElsewhere + "agent.log"), "kept");
    EXPECT_EQ(machine->ReadFileText(kElsewhere + "Temp\\_SETUP.LOG"), "kept");
    const std::string installerLog = machine->ReadFileText("C:\\Logs\\x\\agent.log").value_or("");
    EXPECT_EQ(installerLog.find("Parameter: /q") != std::string::npos, t.installerLogWritten)
        << installerLog;

    const std::string fresh = app::Ctx().setupLogElsewhere;
    std::string statuses;
    for (const os::SimMailslotMessage& m : machine->MailslotMessages())
      if (std::optional<cls::StatusMessage> s = cls::DecodeStatus(m.data))
        if (s->code == cls::kStatusSetupLog) statuses += s->text;
    if (!t.freshLog) {
      EXPECT_EQ(fresh, "");
      EXPECT_EQ(statuses, "");
    } else {
      // A new file of the running user's only, in TEMP, told to the status host.
      ASSERT_EQ(fresh.rfind(std::string(t.temp) + "_SETUP.", 0), 0u) << fresh;
      EXPECT_NE(fresh, std::string(t.temp) + "_SETUP.LOG");
      EXPECT_EQ(machine->ReadFileText(std::string(t.temp) + "_SETUP.LOG"), "planted\n");
      EXPECT_EQ(
          machine->PrivateAccess(fresh),
          (std::vector<std::string>{os::kSystemSid, os::kAdministratorsSid, os::kSimUserSid}));
      EXPECT_EQ(statuses, "\"" + fresh + "\"");
      const std::string log = machine->ReadFileText(fresh).value_or("");
      EXPECT_NE(log.find("C:\\TEMP\\_SETUP.LOG is a link, has other names, lies below a folder "
                         "that is a link or was made by another user; the setup log is " +
                         fresh),
                std::string::npos)
          << log;
      // Its last line names the ending, and where the log is.
      const std::size_t lastLine = log.rfind('\n', log.size() - 2);
      EXPECT_NE(log.find("Setup ends - the Windows Installer ran and returned 0; exit code 0; "
                         "the setup log is " +
                             fresh,
                         lastLine == std::string::npos ? 0 : lastLine),
                std::string::npos)
          << log;
    }
    if (t.setupLogAt != nullptr) {
      EXPECT_NE(machine->ReadFileText(t.setupLogAt).value_or("").find("Setup ends - "),
                std::string::npos);
    }
  }
}

}  // namespace
