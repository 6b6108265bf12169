// The user's choices before the install: the database of a SAP agent medium and the
// language. Each dialog answers what was chosen; start-up hands it to the decision step.
#pragma once

#include <string>

namespace ui {

// The database dialog's answer: the package and its folder on the medium ("SQL" or
// "Oracle").
struct DatabaseChoice {
  std::string package;
  std::string folder;
};

// The database dialog of a medium that offers the choice (HasDatabaseChoice). 0 when the
// user cancelled; otherwise 1, with the choice in *choice.
int ChooseDatabase(DatabaseChoice* choice);
// The language dialog. 0 when the user cancelled; otherwise 1, with the chosen language id
// in *language, or empty when no language was listed (the dialog then accepts at once
// without a selection).
int ChooseLanguage(std::string* language);

}  // namespace ui
