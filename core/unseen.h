// Runs that no one watches. A deployment agent running as SYSTEM, or a service, starts the
// launcher on a window station that is not visible: a box there waits for an answer no one
// can give, holding the product's single-instance guard until the agent kills the run. So
// there a box that only informs goes to the setup log and to whoever follows the run, and
// a question ends the run at once (Ending::kNoOneToAnswer).
#pragma once

#include <cstdint>
#include <string>

namespace app {

// True when no one can see the launcher's windows.
bool NoOneSees();

// For a box that only informs: true when no one sees it. Its text has then gone to the
// setup log, under `who` (the step that wanted to show it), and, when `report`, as the
// failure status to a master setup or status host; the caller shows nothing.
bool InformUnseen(const char* who, const std::string& text, bool report);

// A box that only informs the interactive user: shown (`boxFlags`) where someone sees it,
// otherwise written to the setup log under `who`. Whether a quiet run shows it at all is
// the caller's to decide.
void InformUser(const char* who, const std::string& text, std::uint32_t boxFlags);

}  // namespace app
