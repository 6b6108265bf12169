// Status messages of the run to whoever follows it. A master setup that pushed the install
// reads the product form (its product code and a text); a status host named by HOST.INI
// or the command line reads the text form, or the short form of code and level only.
// The codes and levels are cls/status_codes.h.
#pragma once

#include <string>

#include "cls/status_codes.h"

namespace app {

// What a status host is sent: code and level only, or with the text.
enum class HostForm { kShort, kText };

// The usual rule: the master setup gets the product form when there is one; otherwise a
// status host gets `hostForm`.
void Report(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
            HostForm hostForm);
// Both at once: the master setup its product form and the status host `hostForm`, when
// the run has both.
void ReportToBoth(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
                  HostForm hostForm);
// Only the master setup hears it (nothing without one).
void ReportToMaster(cls::StatusCode code, cls::StatusLevel level, const std::string& text);
// Only a status host hears it (nothing without one). A step's own status: it never counts
// as the run's last word, which the other forms give.
void ReportToHost(cls::StatusCode code, cls::StatusLevel level, HostForm hostForm,
                  const std::string& text = std::string());

// When the setup log is not %TEMP%\_SETUP.LOG (another user made that first, and the log
// went to a fresh private file), the master setup and the status host learn its name, once.
void ReportSetupLogElsewhere();

// A failure by the usual rule; a status host told no text gets the catalogue's message 9.
void ReportFailure(std::string text);

// Whoever follows the run hears how it ended: an ending that sent no closing status of its
// own (installed, failed or restart needed) sends one as the run ends, the failure form with
// the ending's text, or the restart form for an ending that waits for a restart.
void ReportEndingIfUntold();

}  // namespace app
