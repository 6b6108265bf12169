// The language choice against the simulated machine: the dialog's texts, its
// list and its answer, with scripted answers.
#include "ui/language_dialog.h"

#include <gtest/gtest.h>

#include "app/setup_app.h"
#include "core/setup_context.h"
#include "tests/support/launcher_fixture.h"

namespace {

using testing_support::LauncherTest;

// Three entries in the order English, German, French; only those whose folder exists on the medium
// are offered, in this order.
constexpr const char* kThreeLanguages =
    "[LANGUAGE]\nLANGUAGENUMBER=3\n"
    "[1033]\nTITLE=Choose Setup Language\nDESCRIPTION=Select the language\nOK=OK\nCancel=Cancel\n"
    "LANGUAGE0=English 1033\nLANGUAGE1=Deutsch 1031\nLANGUAGE2=Francais 1036\n";

class LanguageDialogTest : public LauncherTest {
 protected:
  // The language starts as the system language; CancelEndsTheChoice relies on this to show the
  // value untouched.
  LanguageDialogTest() {
    UseMediumPaths();
    app::Ctx().language = app::Ctx().systemLanguage;
  }
  // Runs the choice as start-up does (without a SAP medium, no database dialog).
  int Choose() { return theApp.ChooseLanguage(); }
  // Keeps the dialogs in a member so the returned reference outlives the call; on an empty list a
  // default record is pushed so the reference is still valid while the EXPECT reports the failure.
  const os::SimDialog& OnlyDialog() {
    dialogs = sim->Dialogs();
    EXPECT_EQ(dialogs.size(), 1u);
    if (dialogs.empty()) dialogs.emplace_back();
    return dialogs[0];
  }
  app::CSetupApp theApp;
  std::vector<os::SimDialog> dialogs;
};

// Folders are made 1036 first, yet the list follows the catalogue (English, then Francais);
// Deutsch is dropped because no 1031 folder exists.
TEST_F(LanguageDialogTest, ListsTheLanguagesWhoseFoldersExistInCatalogueOrder) {
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1036");
  sim->MakeDirectory(kMedium + "1033");
  // Index 1 of the two listed entries is Francais, so language and chosenLanguage both become
  // 1036.
  sim->QueueDialogAnswer(os::kIdOk, 1);
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  // 100 is IDD_LANGUAGE, as ResourceIdsTest pins it.
  EXPECT_EQ(d.templateId, 100);
  EXPECT_EQ(d.language.items, (std::vector<std::string>{"English", "Francais"}));
  // With two entries the dialog waits for an answer instead of accepting at once.
  EXPECT_FALSE(d.language.acceptAtOnce);
  EXPECT_TRUE(d.waited);
  EXPECT_EQ(app::Ctx().language, "1036");
  EXPECT_EQ(app::Ctx().chosenLanguage, "1036");
}

// A language folder or transform that another user added beside the medium is not offered:
// the transform's custom actions would run as the installer's service.
TEST_F(LanguageDialogTest, LanguagesAnotherUserAddedAreNotListed) {
  SetupRes(kThreeLanguages);
  // All three folders exist; what decides the list is ownership: the 1031 transform and the 1036
  // folder belong to another user's sid, so only English, with its own transform, remains.
  for (const char* id : {"1033", "1031", "1036"}) sim->MakeDirectory(kMedium + id);
  sim->WriteFileText(kMedium + "1033.mst", "");
  sim->WriteFileText(kMedium + "1031.mst", "");
  sim->SetFileOwner(kMedium + "1031.mst", os::kSimOtherUserSid);
  sim->SetFileOwner(kMedium + "1036", os::kSimOtherUserSid);
  // No answer is queued, so the default answer keeps the only entry.
  EXPECT_EQ(Choose(), 1);
  EXPECT_EQ(OnlyDialog().language.items, std::vector<std::string>{"English"});
  EXPECT_EQ(app::Ctx().language, "1033");
}

TEST_F(LanguageDialogTest, TextsComeFromTheCatalogue) {
  // The dialog's four texts come from the section keys TITLE, DESCRIPTION, OK and Cancel.
  SetupRes(
      "[LANGUAGE]\nLANGUAGENUMBER=2\n"
      "[1033]\nTITLE=Pick one\nDESCRIPTION=Which language?\nOK=Go\nCancel=Stop\n"
      "LANGUAGE0=English 1033\nLANGUAGE1=Deutsch 1031\n");
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1031");
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_EQ(d.language.caption, "Pick one");
  EXPECT_EQ(d.language.prompt, "Which language?");
  EXPECT_EQ(d.language.okText, "Go");
  EXPECT_EQ(d.language.cancelText, "Stop");
}

TEST_F(LanguageDialogTest, MissingTextsShowNull) {
  // TITLE, OK and Cancel are absent, so each shows the literal text "NULL" rather than an empty
  // string.
  SetupRes(
      "[LANGUAGE]\nLANGUAGENUMBER=2\n"
      "[1033]\nDESCRIPTION=Which language?\nLANGUAGE0=English 1033\nLANGUAGE1=Deutsch 1031\n");
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1031");
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_EQ(d.language.caption, "NULL");
  EXPECT_EQ(d.language.okText, "NULL");
  EXPECT_EQ(d.language.cancelText, "NULL");
}

TEST_F(LanguageDialogTest, ModernSpanishReadsTheTraditionalSpanishSection) {
  // 3082 is 0x0C0A, inside the range that UiSectionFallsBackToEnglish names, and its UI section is
  // read as 1034.
  sim->SetSystemLanguage(3082);
  SetupRes(
      "[LANGUAGE]\nLANGUAGENUMBER=2\n"
      "[1033]\nTITLE=Choose\nDESCRIPTION=Select\nLANGUAGE0=English 1033\nLANGUAGE1=Deutsch 1031\n"
      "[1034]\nTITLE=Elija el idioma\nDESCRIPTION=Seleccione el idioma\nOK=Aceptar\n"
      "Cancel=Cancelar\nLANGUAGE0=Ingles 1033\nLANGUAGE1=Espanol 1034\n");
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1034");
  // Checked before Choose so a failure points at the section choice rather than at the dialog.
  EXPECT_EQ(ui::LanguageUiSection(kMedium + "setupres.ini"), "1034");
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_EQ(d.language.caption, "Elija el idioma");
  EXPECT_EQ(d.language.prompt, "Seleccione el idioma");
  EXPECT_EQ(d.language.okText, "Aceptar");
  EXPECT_EQ(d.language.cancelText, "Cancelar");
  // The entries come from the UI section too; the system's language is preselected.
  EXPECT_EQ(d.language.items, (std::vector<std::string>{"Ingles", "Espanol"}));
  // Index 1 is Espanol in the UI section's own list, matching the system's language.
  EXPECT_EQ(d.language.initialSelection, 1);
  EXPECT_EQ(app::Ctx().language, "1034");
}

TEST_F(LanguageDialogTest, UiSectionFallsBackToEnglish) {
  const std::string ini = kMedium + "setupres.ini";
  // The 1033 section is the fallback whenever the system's own section is missing or unusable.
  SetupRes("[1033]\nDESCRIPTION=Select\n[1031]\nDESCRIPTION=NULL\nTITLE=Sprache\n");
  sim->SetSystemLanguage(1041);  // no section 1041
  EXPECT_EQ(ui::LanguageUiSection(ini), "1033");
  // A DESCRIPTION whose text is "NULL" counts as missing, so 1031 falls back to 1033.
  sim->SetSystemLanguage(1031);  // a section whose DESCRIPTION is "NULL"
  EXPECT_EQ(ui::LanguageUiSection(ini), "1033");
  // With a real DESCRIPTION the 1031 section is used, even though this catalogue has no 1033
  // section.
  SetupRes("[1031]\nDESCRIPTION=Sprache waehlen\n");
  EXPECT_EQ(ui::LanguageUiSection(ini), "1031");
  sim->SetSystemLanguage(2058);  // Spanish (Mexico) is not in 0x0C00..0x0FFF: its own section
  // Both sections exist, so this shows 2058 is not mapped to 1034.
  SetupRes("[2058]\nDESCRIPTION=Seleccione\n[1034]\nDESCRIPTION=Elija\n");
  EXPECT_EQ(ui::LanguageUiSection(ini), "2058");
}

// Run one: 1031 is listed at index 1 and preselected. Run two: 1041 is not listed, so index 0,
// English, is preselected and becomes the language.
TEST_F(LanguageDialogTest, InitialSelectionIsTheSystemLanguageWhenListedElseTheFirst) {
  SetupRes(kThreeLanguages);
  for (const char* folder : {"1033", "1031", "1036"}) sim->MakeDirectory(kMedium + folder);
  sim->SetSystemLanguage(1031);
  EXPECT_EQ(Choose(), 1);  // the default answer keeps the initial selection
  sim->SetSystemLanguage(1041);
  EXPECT_EQ(Choose(), 1);
  dialogs = sim->Dialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].language.initialSelection, 1);
  EXPECT_EQ(dialogs[1].language.initialSelection, 0);
  EXPECT_EQ(app::Ctx().language, "1033");
}

TEST_F(LanguageDialogTest, EntriesLoseTrailingBlanksAndShortOnesAreNotListed) {
  // "English 1033 \t" loses its trailing tab and blank and is listed; "1031" has no name and is
  // too short; the missing LANGUAGE2 reads as "0" and is dropped too; Italiano has no folder.
  SetupRes(
      "[LANGUAGE]\nLANGUAGENUMBER=5\n"
      "[1033]\nDESCRIPTION=Select\nLANGUAGE0=English 1033 \t\nLANGUAGE1=1031\n"
      "LANGUAGE3=Francais 1036\nLANGUAGE4=Italiano 1040\n");  // LANGUAGE2 missing: "0"
  // The "0" folder exists so the missing entry is dropped for its form, not for a missing folder.
  for (const char* folder : {"1033", "1031", "1036", "0"}) sim->MakeDirectory(kMedium + folder);
  // Index 0 of English, Francais chooses English, so the language is 1033.
  sim->QueueDialogAnswer(os::kIdOk, 0);
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_EQ(d.language.items, (std::vector<std::string>{"English", "Francais"}));
  EXPECT_EQ(app::Ctx().language, "1033");
}

TEST_F(LanguageDialogTest, OneListedLanguageIsAcceptedAtOnce) {
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1036");
  sim->QueueDialogAnswer(os::kIdCancel);  // never asked: the dialog does not wait
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  // With one entry acceptAtOnce is set and the dialog never waits, so the queued Cancel is never
  // read.
  EXPECT_TRUE(d.language.acceptAtOnce);
  EXPECT_FALSE(d.waited);
  EXPECT_EQ(d.language.items, (std::vector<std::string>{"Francais"}));
  EXPECT_EQ(app::Ctx().language, "1036");
  EXPECT_EQ(app::Ctx().chosenLanguage, "1036");
}

// No folder exists: the list is empty, initialSelection is -1, the dialog accepts at once and
// chosenLanguage takes the current language, 1031.
TEST_F(LanguageDialogTest, NoListedLanguageKeepsTheSystemLanguage) {
  sim->SetSystemLanguage(1031);
  app::Ctx().systemLanguage = "1031";
  app::Ctx().language = "1031";
  SetupRes(kThreeLanguages);  // no language folder on the medium
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_TRUE(d.language.acceptAtOnce);
  EXPECT_TRUE(d.language.items.empty());
  EXPECT_EQ(d.language.initialSelection, -1);
  EXPECT_EQ(app::Ctx().language, "1031");
  EXPECT_EQ(app::Ctx().chosenLanguage, "1031");
}

// Without setupres.ini every text shows "NULL" and the list is empty although a 1033 folder
// exists; the dialog accepts at once.
TEST_F(LanguageDialogTest, MissingCatalogueShowsNullTextsAndAcceptsAtOnce) {
  sim->MakeDirectory(kMedium + "1033");
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  EXPECT_EQ(d.language.caption, "NULL");
  EXPECT_EQ(d.language.prompt, "NULL");
  EXPECT_TRUE(d.language.items.empty());
  EXPECT_TRUE(d.language.acceptAtOnce);
  EXPECT_EQ(app::Ctx().language, "1033");
}

// Twelve entries, ids 2000 to 2011, each with a folder; answer index 11 selects Language11, id
// 2011, so the list has no cap at ten.
TEST_F(LanguageDialogTest, MoreThanTenLanguagesAreAllKept) {
  std::string ini = "[LANGUAGE]\nLANGUAGENUMBER=12\n[1033]\nDESCRIPTION=Select\n";
  for (int i = 0; i < 12; ++i) {
    std::string id = std::to_string(2000 + i);
    ini += "LANGUAGE" + std::to_string(i) + "=Language" + std::to_string(i) + " " + id + "\n";
    sim->MakeDirectory(kMedium + id);
  }
  SetupRes(ini);
  sim->QueueDialogAnswer(os::kIdOk, 11);
  EXPECT_EQ(Choose(), 1);
  const os::SimDialog& d = OnlyDialog();
  ASSERT_EQ(d.language.items.size(), 12u);
  EXPECT_EQ(d.language.items[11], "Language11");
  EXPECT_EQ(app::Ctx().language, "2011");
}

// Cancel makes Choose return 0; language keeps the fixture's value and chosenLanguage stays empty.
TEST_F(LanguageDialogTest, CancelEndsTheChoice) {
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1036");
  sim->QueueDialogAnswer(os::kIdCancel);
  EXPECT_EQ(Choose(), 0);
  EXPECT_EQ(app::Ctx().language, "1033");  // untouched
  EXPECT_EQ(app::Ctx().chosenLanguage, "");
}

TEST_F(LanguageDialogTest, DialogClassKeepsEntriesInListOrder) {
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1031");
  sim->MakeDirectory(kMedium + "1036");
  // The class used directly: m_nSelected is -1 before DoModal, the entries keep their full "name
  // id" text in list order, and m_nSelected becomes the answered index.
  ui::CLanguageDlg dialog;
  dialog.m_strCatalogPath = kMedium + "setupres.ini";
  EXPECT_EQ(dialog.m_nSelected, -1);
  sim->QueueDialogAnswer(os::kIdOk, 1);
  EXPECT_EQ(dialog.DoModal(), os::kIdOk);
  EXPECT_EQ(dialog.m_aLanguageEntries, (std::vector<std::string>{"Deutsch 1031", "Francais 1036"}));
  EXPECT_EQ(dialog.m_nSelected, 1);
}

// The whole launcher: an interactive run chooses the language, then installs with its
// transform; a cancelled choice ends the start-up before the main window.
class LanguageChoiceRunTest : public LauncherTest {};

// Choosing index 1 (Francais) reaches the installer as TRANSFORMS=1036.mst, LANGUAGEID=1036 and a
// COPYPATH to the medium's 1036 folder, here D:\1036.
TEST_F(LanguageChoiceRunTest, ChosenLanguageReachesTheInstallerCommandLine) {
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1036");
  sim->WriteFileText(kMedium + "1036.mst", "the medium's transform");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  sim->QueueDialogAnswer(os::kIdOk, 1);
  EXPECT_EQ(RunLauncher(""), 0);
  ASSERT_EQ(sim->Launches().size(), 1u);
  const std::string& line = sim->Launches()[0].commandLine;
  // The whole command line is printed when the expected part is missing.
  EXPECT_NE(line.find("TRANSFORMS=1036.mst LANGUAGEID=1036"), std::string::npos) << line;
  EXPECT_NE(line.find("COPYPATH=\"D:\\1036\""), std::string::npos) << line;
}

TEST_F(LanguageChoiceRunTest, CancelEndsTheSetupWithoutInstalling) {
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1036");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  // A cancelled choice under /r exits with kExitUserCancelled, starts no installer, makes no
  // window and sends one status message with code 26.
  sim->QueueDialogAnswer(os::kIdCancel);
  EXPECT_EQ(RunLauncher("/r"), app::kExitUserCancelled);
  EXPECT_TRUE(sim->Launches().empty());
  EXPECT_TRUE(sim->Windows().empty());  // start-up stopped before the main window
  std::vector<cls::StatusMessage> statuses = Statuses();
  ASSERT_EQ(statuses.size(), 1u);  // the failure report reaches the status host
  EXPECT_EQ(statuses[0].code, 26u);
}

TEST_F(LanguageChoiceRunTest, QuietAndSingleLanguageRunsShowNoChoice) {
  // MultiLanguage=0 hides the choice in an interactive run, and /q hides it in a quiet run; both
  // runs still start the installer, so two launches and no dialog.
  SetupInf("[Setup]\nMSIPKG=agent.msi\nMultiLanguage=0\n");
  SetupRes(kThreeLanguages);
  sim->MakeDirectory(kMedium + "1033");
  sim->MakeDirectory(kMedium + "1036");
  sim->RegisterProgramExitCode(kSystemMsiexec, 0);
  EXPECT_EQ(RunLauncher(""), 0);
  // Clears the context the first run left before the second run reads its own setup.inf.
  app::ResetContext();
  SetupInf("[Setup]\nMSIPKG=agent.msi\n");
  EXPECT_EQ(RunLauncher("/q"), 0);
  EXPECT_TRUE(sim->Dialogs().empty());
  EXPECT_EQ(sim->Launches().size(), 2u);
}

}  // namespace
