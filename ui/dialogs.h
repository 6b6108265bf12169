// The user's choices before the install: the database of a SAP agent medium, then the
// language. Both write what was chosen into the setup context.
#pragma once

namespace ui {

// The database choice (when the medium offers one), then the language dialog. 0 when the
// user cancelled either.
int ChooseLanguage();
// The database choice of a medium that offers one (otherwise nothing to do). 0 when the
// user cancelled.
int ChooseDatabase();

}  // namespace ui
