#include "components/identity_component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "fw/private_files.h"
#include "tests/components/components_fixture.h"

namespace {

using testing_support::ComponentsTest;

constexpr const char* kInstaller = "C:\\eksm\\install.exe";
constexpr const char* kKsmDir = "C:\\Program Files\\QV\\SharedComponents\\Embedded KSM";

class IdentityComponentTest : public ComponentsTest {
 protected:
  // Runs InstallIdentityComponent; answers the exit code when it ended the process.
  std::optional<std::uint32_t> Install(int* result = nullptr) {
    try {
      int r = components::InstallIdentityComponent();
      if (result != nullptr) *result = r;
    } catch (const os::SimProcessExit& exit) {
      return exit.code;
    }
    return std::nullopt;
  }

  // An installer that notes the response file it was given and, when asked, writes the
  // component's marker.
  void RegisterInstaller(bool writesMarker) {
    sim->RegisterProgram(
        kInstaller, [this, writesMarker](os::SimMachine& m, const os::SimLaunch& launch) {
          std::size_t quote = launch.commandLine.find('"');
          std::string path = quote == std::string::npos ? "" : launch.commandLine.substr(quote + 1);
          if (!path.empty() && path.back() == '"') path.pop_back();
          seenPath = path;
          seenResponse = m.ReadFileText(path).value_or("<missing>");
          seenAccess = m.PrivateAccess(path);
          if (writesMarker) m.SetRegString(kMarkerKey, "LocationPath", kKsmDir);
          return 0u;
        });
  }

  // The response file's folder: made in TEMP for this run, gone with the file.
  void ExpectGoneFromTemp(const std::string& responseFile) {
    EXPECT_EQ(responseFile.rfind("C:\\TEMP\\_SETUP.", 0), 0u) << responseFile;
    fw::PathParts parts = fw::SplitPath(responseFile);
    EXPECT_FALSE(sim->Exists(responseFile));
    EXPECT_FALSE(sim->Exists(parts.drive + parts.dir + "eksmresp.tmp"));
    EXPECT_FALSE(sim->Exists(parts.drive + parts.dir));
  }

  // No private folder is left in TEMP (the setup log may be).
  void ExpectNoPrivateFolderLeft() {
    std::vector<std::string> left;
    ASSERT_TRUE(sim->ListFolder("C:\\TEMP\\_SETUP.*", &left));
    for (const std::string& name : left) EXPECT_EQ(name, "_SETUP.LOG");
  }

  std::string seenPath;
  std::string seenResponse;
  std::optional<std::vector<std::string>> seenAccess;  // the response file's private list
};

// Each response file gets a folder made anew in TEMP under a name no one can foretell, and
// recorded as the launcher's; one that already exists, which someone else may have
// prepared, is never taken. Without a random source (Windows 2000) the name comes from the
// clock, and a hundred folders planted under the clock's names stop it.
TEST_F(IdentityComponentTest, ResponseFileGetsAFolderOfItsOwnInTemp) {
  for (bool random : {true, false}) {
    SCOPED_TRACE(random ? "random source" : "no random source");
    os::ScopedSimMachine machine;
    machine->SetRandomSourceAvailable(random);
    std::vector<std::string> planted;
    for (std::uint32_t i = 0; i < 100; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(machine->NowMs() + i));
      planted.push_back("C:\\TEMP\\_SETUP." + std::string(name) + "\\");
      machine->MakeDirectory(planted.back());
    }
    components::ResponseFileNames first = components::MakeResponseFileFolder();
    components::ResponseFileNames second = components::MakeResponseFileFolder();
    if (!random) {
      EXPECT_EQ(first.folder, "");
      continue;
    }
    for (const components::ResponseFileNames& names : {first, second}) {
      EXPECT_EQ(names.folder.rfind("C:\\TEMP\\_SETUP.", 0), 0u) << names.folder;
      EXPECT_EQ(std::count(planted.begin(), planted.end(), names.folder), 0) << names.folder;
      EXPECT_TRUE(machine->Exists(names.folder));
      const std::string recorded = names.folder.substr(0, names.folder.size() - 1);
      EXPECT_EQ(
          machine->RegValueData(std::string("HKCU\\") + fw::kPrivateFolderRecordKey, recorded),
          std::string(1, '\0'));
    }
    EXPECT_NE(first.folder, second.folder);
    EXPECT_EQ(first.workingCopy, first.folder + "eksmresp.tmp");
    EXPECT_EQ(first.responseFile, first.folder + "eksmresp.iss");
  }
}

// A folder on a volume that keeps no owners (FAT, exFAT) gets no access list: the secrets
// then go to a private folder in the system's TEMP, and where that keeps none either,
// nowhere (the response file is not made).
TEST_F(IdentityComponentTest, NoSecretOnAVolumeThatKeepsNoOwners) {
  struct Case {
    const char* what;
    bool systemKeepsOwners;
    const char* folderPrefix;  // empty: no folder
  } cases[] = {
      {"the system's volume keeps owners", true, "C:\\WINDOWS\\Temp\\_SETUP."},
      {"neither keeps owners", false, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    machine->SetTempPath("E:\\TEMP\\");
    machine->MakeDirectory("E:\\TEMP");
    machine->MakeDirectory("C:\\WINDOWS\\Temp");
    machine->SetVolumeKeepsOwners("E:\\", false);
    machine->SetVolumeKeepsOwners("C:\\", t.systemKeepsOwners);
    const components::ResponseFileNames names = components::MakeResponseFileFolder();
    EXPECT_EQ(names.folder.substr(0, std::string(t.folderPrefix).size()), t.folderPrefix);
    if (std::string(t.folderPrefix).empty()) EXPECT_EQ(names.folder, "");
    std::vector<std::string> left;
    ASSERT_TRUE(machine->ListFolder("E:\\TEMP\\*", &left));
    EXPECT_TRUE(left.empty());  // nothing made there is left behind
  }
}

TEST_F(IdentityComponentTest, TemplatePlaceholdersAreFilledInOrder) {
  struct Case {
    const char* templateText;
    const char* password;
    std::string expected;
  } cases[] = {
      {"[Admin]\nPass=<EKSMADMINPASS>\r\nDir=<EKSMINSTALLDIR>\n", "s3cret",
       "[Admin]\r\nPass=s3cret\r\nDir=" + std::string(kKsmDir) + "\r\n"},
      {"<EKSMADMINPASS>,<EKSMINSTALLDIR>,<EKSMADMINPASS>,<EKSMINSTALLDIR>\n", "pw",
       "pw," + std::string(kKsmDir) + ",pw," + kKsmDir + "\r\n"},
      // The password goes in first, so a placeholder inside it is filled too.
      {"Pass=<EKSMADMINPASS>\n", "a<EKSMINSTALLDIR>b", "Pass=a" + std::string(kKsmDir) + "b\r\n"},
      {"no placeholders, 100% kept", "pw", "no placeholders, 100% kept"},
  };
  for (const Case& t : cases) {
    sim->WriteFileText(kTemplate, t.templateText);
    Icf(std::string("eKSMPass=") + t.password + "\n");
    std::string response = components::PrepareIdentityResponseFile();
    EXPECT_EQ(sim->ReadFileText(response).value_or("<missing>"), t.expected) << t.templateText;
    fw::PathParts parts = fw::SplitPath(response);
    EXPECT_FALSE(sim->Exists(parts.drive + parts.dir + "eksmresp.tmp"));  // the working copy
    EXPECT_EQ(sim->ReadFileText(kTemplate), t.templateText);
  }
}

// A template copied from a disc is read-only: the copies made of it must still be filled in
// and removed.
TEST_F(IdentityComponentTest, ReadOnlyTemplateIsFilledThroughWritableCopies) {
  sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
  sim->SetFileAttributes(kTemplate, os::kFileAttributeReadOnly);
  Icf("eKSMPass=pw\n");
  std::string response = components::PrepareIdentityResponseFile();
  EXPECT_EQ(sim->ReadFileText(response).value_or("<missing>"), "Pass=pw\r\n");
  EXPECT_EQ(sim->FileAttributes(response) & os::kFileAttributeReadOnly, 0u);
  fw::PathParts parts = fw::SplitPath(response);
  EXPECT_FALSE(sim->Exists(parts.drive + parts.dir + "eksmresp.tmp"));  // the working copy
}

TEST_F(IdentityComponentTest, Outcomes) {
  struct Case {
    const char* name;
    const char* command;
    bool markerBefore;
    bool installerWritesMarker;
    std::optional<std::uint32_t> exitCode;
    const char* lastLine;
  } cases[] = {
      {"already installed, nothing to run", "", true, false, std::nullopt,
       "Setup.exe: Install eKSM completed!"},
      {"nothing to run and not installed", "", false, false, app::kExitFailure,
       "Setup.exe: Install eKSM failed!"},
      {"installer leaves no marker", "C:\\eksm\\install.exe /s /f1", false, false,
       app::kExitFailure, "Setup.exe: Install eKSM failed!"},
  };
  for (const Case& t : cases) {
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().setupIcfPath = kIcf;
    app::Ctx().msiLogPath = std::string("C:\\logs\\") + std::to_string(&t - cases) + ".log";
    sim->DeleteRegKeyTree(kMarkerKey);
    if (t.markerBefore) sim->SetRegString(kMarkerKey, "LocationPath", kKsmDir);
    PreInstallScc(std::string("Command_EKSM=") + t.command + "\n");
    Icf("eKSMPass=pw\n");
    sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
    RegisterInstaller(t.installerWritesMarker);
    int result = 0;
    EXPECT_EQ(Install(&result), t.exitCode) << t.name;
    if (!t.exitCode) {
      EXPECT_EQ(result, 1) << t.name;
    }
    std::string log = sim->ReadFileText(app::Ctx().msiLogPath).value_or("");
    EXPECT_TRUE(fw::Contains(log, std::string("Parameter: ") + t.lastLine + "\n")) << t.name;
  }
}

TEST_F(IdentityComponentTest, InstallerGetsTheQuotedResponseFileWhichIsThenRemoved) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\nMessage_EKSM=Installing eKSM\n");
  Icf("eKSMPass=s3cret\n");
  sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
  SystemIngres("C:\\Ingres");
  RegisterInstaller(true);
  int result = 0;
  ASSERT_EQ(Install(&result), std::nullopt);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(
      Logged("Setup.exe: Install eKSM command: C:\\eksm\\install.exe /s /f1\"" + seenPath + "\""));
  EXPECT_TRUE(Logged("Setup.exe: Install eKSM completed!"));
  // The launcher's environment names the system's Ingres for the installers it starts.
  EXPECT_EQ(sim->GetEnvironmentVariable("II_SYSTEM"), "C:\\Ingres");
  EXPECT_EQ(sim->EnvironmentBroadcasts(), 1);
  // No password stays on disk once the installer has read it.
  ExpectGoneFromTemp(seenPath);
  EXPECT_TRUE(sim->Exists(kIcf));
  ASSERT_EQ(sim->Launches().size(), 1u);
  EXPECT_EQ(sim->Launches()[0].commandLine, "C:\\eksm\\install.exe /s /f1\"" + seenPath + "\"");
  EXPECT_EQ(seenResponse, "Pass=s3cret\r\n");
  // While it holds the password only SYSTEM, Administrators and the launcher's user may
  // open it, whatever TEMP lets others do.
  EXPECT_EQ(seenAccess,
            (std::vector<std::string>{os::kSystemSid, os::kAdministratorsSid, os::kSimUserSid}));
}

// Another launcher of this user that starts while the component's installer runs takes
// this run's private folder for a killed run's leftover: the response file it holds open
// stays for the installer, and goes only when the installer is done.
TEST_F(IdentityComponentTest, ResponseFileOutlivesAnotherLaunchersStartWhileItIsRead) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
  Icf("eKSMPass=s3cret\n");
  sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
  sim->RegisterProgram(kInstaller, [this](os::SimMachine& m, const os::SimLaunch& launch) {
    seenPath = launch.commandLine.substr(launch.commandLine.find('"') + 1);
    seenPath.pop_back();
    fw::RemoveLeftoverPrivateFolders(
        {components::kResponseWorkingCopyName, components::kResponseFileName});
    seenResponse = m.ReadFileText(seenPath).value_or("<missing>");
    return 0u;
  });
  Install();
  EXPECT_EQ(seenResponse, "Pass=s3cret\r\n");
  ExpectGoneFromTemp(seenPath);
}

// A master setup's configuration file of any name, and an unattended run's on a read-only
// medium: the response file is never written beside them.
TEST_F(IdentityComponentTest, ResponseFileIsNeverWrittenBesideTheConfigurationFile) {
  for (const char* icf : {"C:\\push\\answers.ini", "D:\\disk1\\setup.icf"}) {
    app::Ctx().setupIcfPath = icf;
    sim->WriteFileText(icf, "[SCC]\neKSMPass=pw\n");
    sim->SetFileAttributes(icf, os::kFileAttributeReadOnly);
    PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
    sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
    sim->DeleteRegKeyTree(kMarkerKey);
    RegisterInstaller(true);
    ASSERT_EQ(Install(), std::nullopt) << icf;
    EXPECT_EQ(seenResponse, "Pass=pw\r\n") << icf;
    ExpectGoneFromTemp(seenPath);
    EXPECT_EQ(sim->ReadFileText(icf), "[SCC]\neKSMPass=pw\n");
    for (const char* beside : {"eksmresp.iss", "eksmresp.tmp"}) {
      fw::PathParts parts = fw::SplitPath(icf);
      EXPECT_FALSE(sim->Exists(parts.drive + parts.dir + beside)) << icf;
    }
  }
}

TEST_F(IdentityComponentTest, WithoutProgramFilesTheSetupEnds) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
  sim->SetRegAccessDenied(kCurrentVersionKey, true);
  RegisterInstaller(true);
  EXPECT_EQ(Install(), app::kExitFailure);
  EXPECT_TRUE(Logged("Setup.exe: Can not get ProgramFiles Dir."));
  EXPECT_TRUE(sim->Launches().empty());
}

TEST_F(IdentityComponentTest, WithoutTemplateTheInstallerIsNotRunAndTheMarkerDecides) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
  Icf("eKSMPass=pw\n");
  sim->WriteFileText("c:\\temp\\eksmresp.tmp", "Pass=old\n");  // not ours to read or delete
  RegisterInstaller(true);
  EXPECT_EQ(Install(), app::kExitFailure);
  ExpectNoPrivateFolderLeft();  // the folder made for the response file is gone
  EXPECT_TRUE(Logged("Setup.exe: Can not read the eKSM response file template."));
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_EQ(sim->ReadFileText("c:\\temp\\eksmresp.tmp"), "Pass=old\n");
}

// A template that another user added or replaced counts as none: it would choose what the
// component's installer is told, and its password goes into it.
TEST_F(IdentityComponentTest, TemplateAnotherUserAddedIsNotRead) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
  Icf("eKSMPass=pw\n");
  sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
  sim->SetFileOwner(kTemplate, os::kSimOtherUserSid);
  RegisterInstaller(true);
  EXPECT_EQ(Install(), app::kExitFailure);
  ExpectNoPrivateFolderLeft();
  EXPECT_TRUE(Logged("Setup.exe: Can not read the eKSM response file template."));
  EXPECT_TRUE(sim->Launches().empty());
  const std::string log = sim->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
  EXPECT_NE(log.find("the response file template D:\\disk1\\..\\eKSM\\eksmresp.iss is not used: it "
                     "belongs to"),
            std::string::npos)
      << log;
}

// A response file that cannot be written whole (a full disk) is removed with its folder and
// never handed to the installer: it would install the component with half a password.
TEST_F(IdentityComponentTest, ResponseFileNotWrittenWholeIsNotUsed) {
  PreInstallScc("Command_EKSM=C:\\eksm\\install.exe /s /f1\n");
  Icf("eKSMPass=pw\n");
  sim->WriteFileText(kTemplate, "Pass=<EKSMADMINPASS>\n");
  sim->SetWritesFail("eksmresp.iss");
  RegisterInstaller(false);
  EXPECT_EQ(Install(), app::kExitFailure);  // no marker: the component is not installed
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_TRUE(Logged("Setup.exe: Can not write the eKSM response file."));
  std::vector<std::string> left;
  EXPECT_TRUE(sim->ListFolder("C:\\TEMP\\_SETUP.?*", &left));
  left.erase(std::remove(left.begin(), left.end(), "_SETUP.LOG"), left.end());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
