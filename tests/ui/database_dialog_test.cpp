// The database choice of a SAP agent medium against the simulated machine.
#include "ui/database_dialog.h"

#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "core/outcome.h"
#include "core/setup_context.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// Names one package per database, each in its own folder. ProductName is a catalogue key between
// percent signs.
constexpr const char* kSapInf =
    "[Setup]\nProductName=%SAPAGENT%\n[SAP]\nSQL=SQL\\sapsql.msi\nOracle=Oracle\\sapora.msi\n";
// In the 1033 catalogue, SAPAGENT holds the "%s" where the caption is cut, and the two SAPSELECT
// keys give the radio texts.
constexpr const char* kSapCatalogue =
    "[1033]\nSAPAGENT=Install %s for SAP\nSAPSELECTSQL=SAP on SQL Server\n"
    "SAPSELECTORACLE=SAP on Oracle\nDESCRIPTION=Select\n";

class DatabaseDialogTest : public LauncherTest {
 protected:
  // The tests call the dialog routines directly, so they set the medium paths and language that
  // start-up would set.
  DatabaseDialogTest() {
    UseMediumPaths();
    app::Ctx().language = "1033";
  }
  app::CSetupApp theApp;
};

// The result is 1 only when both SQL and Oracle have nonempty values. Every case clears dbFolder,
// which the "stale" value shows.
TEST_F(DatabaseDialogTest, ChoiceNeedsBothPackages) {
  struct Case {
    const char* inf;
    int expected;
  } cases[] = {
      {kSapInf, 1},
      {"[SAP]\nSQL=SQL\\sapsql.msi\n", 0},
      {"[SAP]\nOracle=Oracle\\sapora.msi\n", 0},
      {"[SAP]\nSQL=\nOracle=Oracle\\sapora.msi\n", 0},
      {"[Setup]\nMSIPKG=a.msi\n", 0},
  };
  for (const Case& t : cases) {
    // Each pass rewrites setup.inf, but files created for earlier cases stay on the simulated
    // machine.
    SetupInf(t.inf);
    app::Ctx().dbFolder = "stale";
    EXPECT_EQ(ui::HasDatabaseChoice(), t.expected) << t.inf;
    EXPECT_EQ(app::Ctx().dbFolder, "") << t.inf;
  }
}

// With one package only, ChooseDatabase still answers 1, shows no dialog and leaves packageFile as
// it was.
TEST_F(DatabaseDialogTest, WithoutTheTwoPackagesNothingIsShown) {
  SetupInf("[Setup]\n[SAP]\nSQL=SQL\\sapsql.msi\n");
  app::Ctx().packageFile = "keep.msi";
  app::Ctx().dbFolder = "stale";
  EXPECT_EQ(theApp.ChooseDatabase(), 1);
  EXPECT_TRUE(sim->Dialogs().empty());
  EXPECT_EQ(app::Ctx().dbFolder, "");
  EXPECT_EQ(app::Ctx().packageFile, "keep.msi");
}

// With no queued answer, the dialog closes with OK on the preselected SQL button, 1113.
// packageFile takes the value as written, and both folders take its part before the backslash:
// "SQL\sapsql.msi" gives "SQL".
TEST_F(DatabaseDialogTest, SqlServerIsPreselectedAndTextsComeFromTheCatalogue) {
  SetupInf(kSapInf);
  SetupRes(kSapCatalogue);
  EXPECT_EQ(theApp.ChooseDatabase(), 1);  // OK with the preselected button
  std::vector<os::SimDialog> dialogs = sim->Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].templateId, 107);
  EXPECT_EQ(dialogs[0].database.sqlText, "SAP on SQL Server");
  EXPECT_EQ(dialogs[0].database.oracleText, "SAP on Oracle");
  EXPECT_EQ(dialogs[0].database.checkedRadio, 1113);
  EXPECT_EQ(dialogs[0].database.caption, "Install ");  // cut before "%s"
  const app::SetupContext& c = app::Ctx();
  EXPECT_EQ(c.packageFile, "SQL\\sapsql.msi");
  EXPECT_EQ(c.dbFolder, "SQL");
  EXPECT_EQ(c.dbResFolder, "SQL");
}

TEST_F(DatabaseDialogTest, OracleChosen) {
  SetupInf(kSapInf);
  SetupRes(kSapCatalogue);
  // OK with radio 1114 checked, the Oracle button.
  sim->QueueDialogAnswer(os::kIdOk, 1114);
  EXPECT_EQ(theApp.ChooseDatabase(), 1);
  const app::SetupContext& c = app::Ctx();
  EXPECT_EQ(c.packageFile, "Oracle\\sapora.msi");
  EXPECT_EQ(c.dbFolder, "Oracle");
  EXPECT_EQ(c.dbResFolder, "Oracle");
}

// OK with no button checked, 0, falls to Oracle rather than SQL.
TEST_F(DatabaseDialogTest, NoButtonCheckedTakesOracle) {
  SetupInf(kSapInf);
  sim->QueueDialogAnswer(os::kIdOk, 0);
  EXPECT_EQ(theApp.ChooseDatabase(), 1);
  EXPECT_EQ(app::Ctx().dbFolder, "Oracle");
}

// A catalogue key that is missing shows as the literal "NULL". A caption without "%s" is taken
// whole.
TEST_F(DatabaseDialogTest, CatalogueWithoutTheKeysShowsNull) {
  SetupInf(kSapInf);
  SetupRes("[1033]\nSAPAGENT=Backup Agent\n");
  EXPECT_EQ(theApp.ChooseDatabase(), 1);
  std::vector<os::SimDialog> dialogs = sim->Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].database.sqlText, "NULL");
  EXPECT_EQ(dialogs[0].database.oracleText, "NULL");
  EXPECT_EQ(dialogs[0].database.caption, "Backup Agent");
}

TEST_F(DatabaseDialogTest, CaptionFollowsTheProductNameRule) {
  SetupRes("[1033]\nAGENT=%s Agent\nPLAIN=Plain Agent\n");
  struct Case {
    const char* productName;
    const char* caption;
  } cases[] = {
      {"%AGENT%", ""},             // cut before the placeholder at its start
      {"%PLAIN%", "Plain Agent"},  // a catalogue key
      {"%MISSING%", "NULL"},       // an unknown key
      {"XY", "XY"},                // too short to hold a key: the value as read
      {"X", "X"},
      {"", ""},
  };
  for (const Case& t : cases) {
    // Each pass adds a dialog to the simulated list, so back() reads the one from this pass.
    SetupInf(std::string("[Setup]\nProductName=") + t.productName +
             "\n[SAP]\nSQL=a.msi\nOracle=b.msi\n[1033]\n");
    EXPECT_EQ(theApp.ChooseDatabase(), 1);
    EXPECT_EQ(sim->Dialogs().back().database.caption, t.caption) << t.productName;
  }
}

// Cancel answers 0 and leaves packageFile and dbFolder empty.
TEST_F(DatabaseDialogTest, CancelStopsTheChoice) {
  SetupInf(kSapInf);
  SetupRes(kSapCatalogue);
  sim->QueueDialogAnswer(os::kIdCancel);
  EXPECT_EQ(theApp.ChooseDatabase(), 0);
  EXPECT_EQ(app::Ctx().packageFile, "");
  EXPECT_EQ(app::Ctx().dbFolder, "");
}

// Two languages, each with a folder on the medium, bring up the language dialog, template 100. It
// must follow the database dialog, template 107.
TEST_F(DatabaseDialogTest, DatabaseDialogComesBeforeTheLanguageDialog) {
  SetupInf(kSapInf);
  SetupRes(
      std::string(kSapCatalogue) +
      "[LANGUAGE]\nLANGUAGENUMBER=2\n[1033]\nLANGUAGE0=English 1033\nLANGUAGE1=Deutsch 1031\n");
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1031");
  RunLauncher("");
  std::vector<os::SimDialog> dialogs = sim->Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].templateId, 107);
  EXPECT_EQ(dialogs[1].templateId, 100);
}

TEST_F(DatabaseDialogTest, CancelledDatabaseDialogShowsNoLanguageDialog) {
  SetupInf(kSapInf);
  SetupRes(kSapCatalogue);
  sim->QueueDialogAnswer(os::kIdCancel);
  // A cancelled database dialog ends the run with kExitUserCancelled, before any language dialog.
  EXPECT_EQ(RunLauncher(""), app::kExitUserCancelled);
  std::vector<os::SimDialog> dialogs = sim->Dialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].templateId, 107);
}

TEST_F(DatabaseDialogTest, CheckRadioChecksOneAndClearsTheOther) {
  SetupInf(kSapInf);
  // Probe reads the protected m_spec. CheckRadio stores a known button's id and 0 for any other
  // id.
  struct Probe : ui::CDatabaseDlg {
    int Checked() const { return m_spec.checkedRadio; }
  } dialog;
  dialog.CheckRadio(1114);
  EXPECT_EQ(dialog.Checked(), 1114);
  dialog.CheckRadio(1113);
  EXPECT_EQ(dialog.Checked(), 1113);
  dialog.CheckRadio(1200);  // no such button: both are cleared
  EXPECT_EQ(dialog.Checked(), 0);
}

// The whole launcher on a SAP medium: the chosen package is installed with the language
// files copied from its folder.
class DatabaseChoiceRunTest : public LauncherTest {};

TEST_F(DatabaseChoiceRunTest, OracleIsInstalledWithItsCopyPath) {
  SetupInf(std::string(kSapInf) + "MSIPKG=ignored.msi\n");
  // This second setup.inf replaces the first, while the files the first one created remain. Its
  // MSIPKG is not what gets installed: the chosen SAP package is.
  SetupInf(
      "[Setup]\nProductName=%SAPAGENT%\nMSIPKG=other.msi\n"
      "[SAP]\nSQL=SQL\\sapsql.msi\nOracle=Oracle\\sapora.msi\n");
  SetupRes(std::string(kSapCatalogue) +
           "[LANGUAGE]\nLANGUAGENUMBER=1\n[1033]\nLANGUAGE0=English 1033\n");
  sim->MakeDirectory(kMedium + "1033");
  // GiveMediumItsFiles creates files only for MSIPKG, MINORPKG and MSMSetup, so the SAP package
  // and its transform are written here.
  for (const char* name : {"Oracle\\sapora.msi", "Oracle\\1033.mst"})
    sim->WriteFileText(kMedium + name, "the medium's");
  // The system msiexec exits with 0, so the whole run is expected to answer 0.
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->QueueDialogAnswer(os::kIdOk, 1114);
  EXPECT_EQ(RunLauncher(""), 0);
  ASSERT_EQ(sim->Launches().size(), 1u);
  const std::string& line = sim->Launches()[0].commandLine;
  EXPECT_NE(line.find("/i \"D:\\Oracle\\sapora.msi\""), std::string::npos) << line;
  // COPYPATH is the chosen package's folder plus the language, and minorPackage stays 0.
  EXPECT_NE(line.find("COPYPATH=\"D:\\Oracle\\1033\""), std::string::npos) << line;
  EXPECT_EQ(app::Ctx().minorPackage, 0);
}

}  // namespace
