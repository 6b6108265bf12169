/*
 * Tests the launcher's calls into the upgrade plug-in that GUIDLL in setup.inf names, with the
 * plug-in simulated by the functions below, registered as a library's exports. Each export writes
 * its name, arguments, current directory and resource handle into g_call and returns g_answer,
 * which the fixture resets before each test. The tests compare g_call with the simulator's library
 * events, message boxes and setup log. The later tests build a fresh machine per case to show how
 * the owners and links of the plug-in, its folder and its neighbours decide whether it is loaded
 * with its folder searched, loaded with only the system folder searched, or refused.
 */
#include "install/upgrade_plugin.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/setup_app.h"
#include "fw/resource_handle.h"
#include "os/constants.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// What the simulated plug-in saw in its last call.
struct PluginCall {
  // Export name of the last call; it stays empty when no export was reached.
  std::string entry;
  // Stays -1 until an export records the flag it was given.
  std::int32_t first = -1;
  std::string second;
  std::string currentDir;
  // The resource handle in force during the call, which tells a lent resource library from the
  // launcher's own.
  os::Handle resources = 0;
  // The module handed to InitRes; it stays 0 when InitRes got none.
  os::Handle initRes = 0;
};
// Each call overwrites it, so tests reset it between cases that check for "no call".
PluginCall g_call;
std::int32_t g_answer = 0;

// Captures the state at the moment the export runs, the only time the plug-in's working folder and
// lent resource library are in force.
void Record(const char* entry, std::int32_t first, const char* second) {
  g_call.entry = entry;
  g_call.first = first;
  g_call.second = second != nullptr ? second : "";
  g_call.currentDir = os::sys().CurrentDirectory();
  g_call.resources = fw::ResourceHandle();
}
// Stores only the handle and leaves entry alone, so entry names the export the launcher called
// after InitRes.
std::int32_t InitRes(os::Handle module) {
  g_call.initRes = module;
  return 0;
}
std::int32_t BeforeUpgrade(std::int32_t flag) {
  Record("BeforeUpgrade", flag, nullptr);
  return g_answer;
}
std::int32_t BeforeUpgradeEx(std::int32_t flag, const char* icf) {
  Record("BeforeUpgradeEx", flag, icf);
  return g_answer;
}
std::int32_t AfterUpgrade(std::int32_t flag) {
  Record("AfterUpgrade", flag, nullptr);
  return g_answer;
}
std::int32_t CheckBuild(std::int32_t value) {
  Record("CheckBuildNumberForBrisal", value, nullptr);
  return g_answer;
}

// Undecorated names, as the launcher looks them up. MissingExportOrDecoratedNameGivesZero shows
// that a decorated name is not found.
const std::map<std::string, void*> kExports = {
    {"InitRes", reinterpret_cast<void*>(&InitRes)},
    {"BeforeUpgrade", reinterpret_cast<void*>(&BeforeUpgrade)},
    {"BeforeUpgradeEx", reinterpret_cast<void*>(&BeforeUpgradeEx)},
    {"AfterUpgrade", reinterpret_cast<void*>(&AfterUpgrade)},
    {"CheckBuildNumberForBrisal", reinterpret_cast<void*>(&CheckBuild)},
};

// Language 1031 is set, so "%s" in GUIDLL and the resource library's folder resolve to D:\1031
// under the medium paths.
class UpgradePluginTest : public LauncherTest {
 protected:
  UpgradePluginTest() {
    UseMediumPaths();
    app::Ctx().language = "1031";
    g_call = PluginCall();
    g_answer = 0;
  }
  // With an ICF path, CallBeforeUpgrade reaches BeforeUpgradeEx, and without one it reaches
  // BeforeUpgrade.
  int BeforeUpgrade(int flag, const std::string* icf = nullptr) {
    return theApp.CallBeforeUpgrade(flag, icf);
  }
  app::CSetupApp theApp;
};

// With no [Upgrade] section or a blank GUIDLL, no library is touched: the before and after calls
// answer 0, and the build check answers 1.
TEST_F(UpgradePluginTest, WithoutPluginTheSetupGoesOn) {
  for (const char* inf : {"[Setup]\n", "[Upgrade]\nGUIDLL=   \n"}) {
    SetupInf(inf);
    EXPECT_EQ(BeforeUpgrade(0), 0);
    EXPECT_EQ(install::CallAfterUpgrade(app::Ctx().setupInfPath, "1031", 0), 0);
    EXPECT_EQ(install::CallCheckBuildNumber(1), 1);
  }
  EXPECT_TRUE(sim->LibraryEvents().empty());
  EXPECT_TRUE(sim->MessageBoxes().empty());
}

TEST_F(UpgradePluginTest, LibraryIsFoundAndCalledFromItsFolder) {
  struct FolderCase {
    const char* guidll;
    const char* dbResFolder;
    const char* library;
    const char* dirDuringCall;
  };
  const FolderCase cases[] = {
      {"plug.dll  ", "", "D:\\plug.dll", "D:\\"},
      {"%s\\plug.dll", "", "D:\\1031\\plug.dll", "D:\\1031"},
      {"C:\\p\\plug.dll", "", "C:\\p\\plug.dll", "C:\\p"},
      // The database folder and the name are joined without a separator.
      {"plug.dll", "SQL", "D:\\SQLplug.dll", "D:\\SQL\\1040"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.guidll);
    app::Ctx().dbResFolder = c.dbResFolder;
    app::Ctx().chosenLanguage = "1040";
    // Made for every case, since the database case changes into this folder during the call.
    sim->MakeDirectory("D:\\SQL\\1040");
    sim->RegisterLibrary(c.library, kExports);
    SetupInf(std::string("[Upgrade]\nGUIDLL=") + c.guidll + "\n");
    // Each call starts from C:\, so the test shows both the change into the plug-in's folder and
    // the return to D:\.
    sim->SetCurrentDirectory("C:\\");
    g_answer = 3010;
    EXPECT_EQ(BeforeUpgrade(0), 3010);
    EXPECT_EQ(g_call.entry, "BeforeUpgrade");
    EXPECT_EQ(g_call.first, 0);
    EXPECT_EQ(g_call.currentDir, c.dirDuringCall);
    EXPECT_EQ(sim->CurrentDirectory(), "D:\\");  // the launcher's folder afterwards
    EXPECT_EQ(sim->LibraryEvents().back(), std::string("free ") + c.library);
  }
}

// The answers of BeforeUpgradeEx and AfterUpgrade come back unchanged. CallCheckBuildNumber
// instead turns the answer into a reinstall flag: 0 gives 1, while 1 and -5 give 0.
TEST_F(UpgradePluginTest, EachCallReachesItsExportWithItsArguments) {
  sim->RegisterLibrary("D:\\plug.dll", kExports);
  SetupInf("[Upgrade]\nGUIDLL=plug.dll\n");
  const std::string icf = "C:\\m\\setup.icf";
  g_answer = 1603;
  EXPECT_EQ(BeforeUpgrade(1, &icf), 1603);
  EXPECT_EQ(g_call.entry, "BeforeUpgradeEx");
  EXPECT_EQ(g_call.first, 1);
  EXPECT_EQ(g_call.second, icf);
  g_answer = 7;
  EXPECT_EQ(install::CallAfterUpgrade(app::Ctx().setupInfPath, "1031", 1), 7);
  EXPECT_EQ(g_call.entry, "AfterUpgrade");
  EXPECT_EQ(g_call.first, 1);
  struct BuildCase {
    std::int32_t answer;
    int reinstall;
  };
  for (BuildCase c : {BuildCase{0, 1}, BuildCase{1, 0}, BuildCase{-5, 0}}) {
    g_answer = c.answer;
    EXPECT_EQ(install::CallCheckBuildNumber(1), c.reinstall) << c.answer;
    EXPECT_EQ(g_call.entry, "CheckBuildNumberForBrisal");
    EXPECT_EQ(g_call.first, 1);
  }
}

// Only the exact name counts, so an export decorated as _BeforeUpgrade@4 is not found. The call
// answers 0 rather than g_answer, the build check falls back to 1, no export runs, and no box is
// shown.
TEST_F(UpgradePluginTest, MissingExportOrDecoratedNameGivesZero) {
  sim->RegisterLibrary("D:\\plug.dll", {{"_BeforeUpgrade@4", kExports.at("BeforeUpgrade")}});
  SetupInf("[Upgrade]\nGUIDLL=plug.dll\n");
  g_answer = 1603;
  EXPECT_EQ(BeforeUpgrade(0), 0);
  EXPECT_EQ(install::CallCheckBuildNumber(1), 1);
  EXPECT_TRUE(g_call.entry.empty());
  EXPECT_TRUE(sim->MessageBoxes().empty());
}

TEST_F(UpgradePluginTest, LibraryThatCannotLoadIsShownOnlyToAnInteractiveCaller) {
  SetupInf("[Upgrade]\nGUIDLL=missing.dll\n");
  sim->SetSystemMessage(os::kErrorModNotFound, "The module was not found.");
  const std::string icf = "C:\\setup.icf";
  EXPECT_EQ(BeforeUpgrade(1), 0);        // quiet
  EXPECT_EQ(BeforeUpgrade(1, &icf), 0);  // master setup
  EXPECT_EQ(install::CallCheckBuildNumber(1), 1);
  EXPECT_TRUE(sim->MessageBoxes().empty());
  EXPECT_EQ(BeforeUpgrade(0), 0);
  EXPECT_EQ(install::CallAfterUpgrade(app::Ctx().setupInfPath, "1031", 0), 0);
  ASSERT_EQ(sim->MessageBoxes().size(), 2u);
  for (const os::SimMessageBox& box : sim->MessageBoxes()) {
    EXPECT_EQ(box.text, "The module was not found.\r\nD:\\missing.dll\r\n");
    EXPECT_EQ(box.flags & os::kMbIconError, os::kMbIconError);
  }
  EXPECT_EQ(sim->CurrentDirectory(), "D:\\");
}

// The resource library is loaded as data and becomes the current resource handle only for the
// BeforeUpgrade call. It is passed to InitRes too and freed after the plug-in, so the launcher's
// own handle is back in force. AfterUpgrade loads no resource library, so the plug-in sees the
// launcher's handle and InitRes gets no handle.
TEST_F(UpgradePluginTest, ResourceLibraryIsLentForTheCallAndGivenBack) {
  sim->RegisterLibrary("D:\\plug.dll", kExports);
  sim->RegisterLibrary("D:\\1031\\res.dll", {});
  SetupInf("[Upgrade]\nGUIDLL=plug.dll\n[ProductInfo]\nSetupResDll=res.dll\n");
  os::Handle own = fw::ResourceHandle();

  // Not beside the launcher: the start-up call looks in the language folder...
  BeforeUpgrade(0);
  EXPECT_NE(g_call.initRes, 0u);
  EXPECT_EQ(g_call.resources, g_call.initRes);
  EXPECT_EQ(fw::ResourceHandle(), own);
  // "load+folder" marks a load that also searches the plug-in's folder for its imports; the
  // resource library is found in the language folder.
  EXPECT_EQ(sim->LibraryEvents(),
            (std::vector<std::string>{"load+folder D:\\plug.dll", "load-data D:\\1031\\res.dll",
                                      "free D:\\plug.dll", "free D:\\1031\\res.dll"}));
  // ... the after-install call does not.
  g_call = PluginCall();
  install::CallAfterUpgrade(app::Ctx().setupInfPath, "1031", 0);
  EXPECT_EQ(g_call.entry, "AfterUpgrade");
  EXPECT_EQ(g_call.initRes, 0u);
  EXPECT_EQ(g_call.resources, own);
}

// An elevated launcher searches the plug-in's folder for the libraries it needs only when
// no one else added the folder or a library in it; a plug-in or resource library that
// someone else added is not loaded at all. Each refusal is in the setup log.
TEST_F(UpgradePluginTest, FolderIsSearchedOnlyWhenNoOtherUserAddedToIt) {
  struct Case {
    const char* what;
    const char* otherUsersFile;  // made by another user; null: none
    bool elevated;
    bool volumeKeepsOwners;
    const char* events;  // the library events, "|"-separated
    const char* logged;  // a text of the setup log; empty: it is empty
  } cases[] = {
      {"nothing added", nullptr, true, true, "load+folder C:\\p\\plug.dll|load-data C:\\p\\res.dll",
       ""},
      {"a msi.dll added beside it", "C:\\p\\msi.dll", true, true,
       "load C:\\p\\plug.dll|load-data C:\\p\\res.dll",
       "the library C:\\p\\msi.dll is not used: it belongs to S-1-5-21-1111-2222-3333-1001"},
      {"the folder made by another user", "C:\\p", true, true,
       "load C:\\p\\plug.dll|load-data C:\\p\\res.dll",
       "C:\\p\\plug.dll is loaded with only the system folder searched"},
      {"the plug-in added by another user", "C:\\p\\plug.dll", true, true, "",
       "C:\\p\\plug.dll cannot be loaded: system error 5; the plug-in is not called."},
      {"the resource library added by another user", "C:\\p\\res.dll", true, true,
       "load C:\\p\\plug.dll", "the plug-in's resource library C:\\p\\res.dll is not used"},
      {"not elevated", "C:\\p\\msi.dll", false, true,
       "load+folder C:\\p\\plug.dll|load-data C:\\p\\res.dll", ""},
      {"no owners kept", "C:\\p\\msi.dll", true, false,
       "load+folder C:\\p\\plug.dll|load-data C:\\p\\res.dll",
       "C:\\p\\plug.dll lies on a file system that keeps no owners"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    // The resource library is found beside the launcher, here the plug-in's own folder.
    machine->SetModuleFileName("C:\\p\\setup.exe");
    app::Ctx().setupInfPath = "C:\\p\\setup.inf";
    machine->WriteFileText(
        "C:\\p\\setup.inf",
        "[Upgrade]\nGUIDLL=C:\\p\\plug.dll\n[ProductInfo]\nSetupResDll=res.dll\n");
    machine->RegisterLibrary("C:\\p\\plug.dll", kExports);
    machine->RegisterLibrary("C:\\p\\msi.dll", {});
    machine->RegisterLibrary("C:\\p\\res.dll", {});
    if (t.otherUsersFile != nullptr) machine->SetFileOwner(t.otherUsersFile, os::kSimOtherUserSid);
    machine->SetCurrentUser({os::kSimUserSid, t.elevated});
    machine->SetVolumeKeepsOwners("C:\\", t.volumeKeepsOwners);
    // Flag 1 makes a quiet call, so refusals reach only the setup log and never a box.
    EXPECT_EQ(BeforeUpgrade(1), 0);
    std::string events;
    // Only load events are compared; the free events are left out.
    for (const std::string& event : machine->LibraryEvents())
      if (event.rfind("load", 0) == 0) events += (events.empty() ? "" : "|") + event;
    EXPECT_EQ(events, t.events);
    EXPECT_EQ(g_call.entry, std::string(t.events).empty() ? "" : "BeforeUpgrade");
    // The log is read for each case, so an empty expected text means nothing was logged at all.
    std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    if (std::string(t.logged).empty())
      EXPECT_EQ(log, "");
    else
      EXPECT_NE(log.find(t.logged), std::string::npos) << log;
    // Said once a run, not for each file on that file system.
    EXPECT_EQ(log.find("keeps no owners"), log.rfind("keeps no owners")) << log;
    EXPECT_TRUE(machine->MessageBoxes().empty());  // a quiet caller sees no box
    g_call = PluginCall();
  }
}

// The plug-in that is checked is the one loaded: it is opened first, judged on that handle
// and held until it has loaded, found as LoadLibrary finds it; what it imports never comes
// from setup.exe's folder, where anyone who can write the medium's folder may put a
// version.dll.
TEST_F(UpgradePluginTest, PluginCheckedIsThePluginLoadedAndItsImportsNeverComeFromBesideSetup) {
  // The plug-in imports version.dll. A copy owned by another user lies at D:\version.dll beside
  // setup.exe, and the expected events accept only the system folder's copy for that import.
  const std::string plugin = "D:\\sub\\plug.dll", trusted = "C:\\trusted\\plug.dll";
  const std::string systemVersion = "C:\\WINDOWS\\system32\\version.dll";
  struct Case {
    const char* what;
    const char* guidll;
    std::function<void(os::SimMachine&)> arrange;
    const char* events;  // the library events, "|"-separated
    const char* logged;  // a text of the setup log; empty: none asked for
  } cases[] = {
      {"its folder passes", "sub\\plug.dll", [](os::SimMachine&) {},
       "load+folder D:\\sub\\plug.dll|import C:\\WINDOWS\\system32\\version.dll", ""},
      {"another user added to its folder", "sub\\plug.dll",
       [](os::SimMachine& m) {
         m.RegisterLibrary("D:\\sub\\added.dll", {});
         m.SetFileOwner("D:\\sub\\added.dll", os::kSimOtherUserSid);
       },
       "load D:\\sub\\plug.dll|import C:\\WINDOWS\\system32\\version.dll",
       "only the system folder searched"},
      {"named without .dll", "sub\\plug", [](os::SimMachine&) {},
       "load+folder D:\\sub\\plug.dll|import C:\\WINDOWS\\system32\\version.dll", ""},
      {"named without .dll, another user's", "sub\\plug",
       [&](os::SimMachine& m) { m.SetFileOwner(plugin, os::kSimOtherUserSid); }, "",
       "the upgrade plug-in D:\\sub\\plug.dll is not used: it belongs to"},
      {"a symbolic link to a trusted file", "sub\\plug.dll",
       [&](os::SimMachine& m) {
         // The plug-in's path becomes a symbolic link to the copy in C:\trusted, which is refused
         // even though the file it leads to is the same plug-in.
         m.MoveElsewhere(plugin, trusted);
         m.MakeSymbolicLink(plugin, trusted);
       },
       "", "is not used: it is a link"},
      {"another name of a trusted file", "sub\\plug.dll",
       [&](os::SimMachine& m) {
         // A hard link gives the C:\trusted copy a second name at the plug-in's path; a file with
         // other names is refused.
         m.MoveElsewhere(plugin, trusted);
         m.MakeHardLink(trusted, plugin);
       },
       "", "is not used: it has other names"},
      {"in a junction beside setup.exe", "sub\\plug.dll",
       [&](os::SimMachine& m) {
         // The folder between setup.exe's folder and the plug-in becomes a junction, so the
         // plug-in is refused before any load.
         m.MoveElsewhere("D:\\sub", "C:\\trusted");
         m.MakeJunction("D:\\sub", "C:\\trusted");
       },
       "", "the folder D:\\sub on its way from setup.exe's folder is a link"},
      {"absent at its check, added after", "sub\\plug.dll",
       [&](os::SimMachine& m) {
         // The plug-in is absent when its folder is checked. The hook then adds another user's
         // plug-in, which the load must not pick up, so the load fails with system error 126 and
         // nothing runs.
         m.MoveElsewhere(plugin, trusted);
         // Once the folder is checked, another user puts a plug-in in place.
         m.SetSwapHook("D:\\sub", [&](os::SimMachine& other) {
           other.RegisterLibrary(plugin, kExports);
           other.SetFileOwner(plugin, os::kSimOtherUserSid);
         });
       },
       "", "D:\\sub\\plug.dll cannot be loaded: system error 126"},
      {"replaced after its check", "sub\\plug.dll",
       [&](os::SimMachine& m) {
         // The hook tries to move the held plug-in away and put an export-less file owned by
         // another user in its place. The expected BeforeUpgrade call shows that the move failed
         // and the checked file is the one that ran.
         m.SetSwapHook(plugin, [&](os::SimMachine& other) {
           if (!other.MoveElsewhere(plugin, "D:\\sub\\old.dll")) return;
           other.RegisterLibrary(plugin, {});
           other.SetFileOwner(plugin, os::kSimOtherUserSid);
         });
       },
       "load+folder D:\\sub\\plug.dll|import C:\\WINDOWS\\system32\\version.dll", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    os::ScopedSimMachine machine;
    app::ResetContext();
    UseMediumPaths();
    app::Ctx().language = "1031";
    machine->WriteFileText("D:\\setup.inf", std::string("[Upgrade]\nGUIDLL=") + t.guidll + "\n");
    // The third argument lists the plug-in's imports, which show up as "import" events naming the
    // file that satisfied each one.
    machine->RegisterLibrary(plugin, kExports, {"version.dll"});
    machine->RegisterLibrary(systemVersion, {});
    machine->RegisterLibrary("D:\\version.dll", {});  // planted beside setup.exe
    machine->SetFileOwner("D:\\version.dll", os::kSimOtherUserSid);
    t.arrange(*machine);
    g_call = PluginCall();
    BeforeUpgrade(1);
    std::string events;
    for (const std::string& event : machine->LibraryEvents())
      if (event.rfind("free", 0) != 0) events += (events.empty() ? "" : "|") + event;
    EXPECT_EQ(events, t.events);
    EXPECT_EQ(g_call.entry, std::string(t.events).empty() ? "" : "BeforeUpgrade");
    const std::string log = machine->ReadFileText("C:\\TEMP\\_SETUP.LOG").value_or("");
    // An empty expected text is found in any log, so cases that expect no message rely on the
    // events and the call check alone.
    EXPECT_NE(log.find(t.logged), std::string::npos) << log;
  }
}

}  // namespace
