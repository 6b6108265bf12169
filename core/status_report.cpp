/*
 * Routes each status to the master setup, a status host or both, as the plan's mode and
 * remoteStatus decide. Report picks one destination, the master first; ReportToBoth sends to each
 * one the run has; ReportToMaster and ReportToHost send to one only. Every form but ReportToHost
 * passes closing codes to NoteClosing, which records the ending as told, so ReportEndingIfUntold
 * sends a closing status only when none went out.
 */
#include "core/status_report.h"

#include "cls/remote_mailslot.h"
#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_context.h"
#include "fw/text.h"
#include "medium/medium.h"

namespace app {

namespace {

// The statuses that tell how the run ended.
bool IsClosing(cls::StatusCode code) {
  return code == cls::kStatusInstalled || code == cls::kStatusFailed ||
         code == cls::kStatusRestartNeeded;
}

void NoteClosing(cls::StatusCode code) {
  const RunPlan& c = Plan();
  // A closing code counts as told only when someone follows the run; with neither master nor host
  // nothing was sent, and the ending stays untold.
  if (IsClosing(code) && (c.masterSetup() || c.remoteStatus)) RecordEndingReported();
}

void SendToMaster(cls::StatusCode code, cls::StatusLevel level, const std::string& text) {
  const RunPlan& c = Plan();
  cls::CRemoteMailslot::SendStatus(c.masterHost, code, level, c.productCode, text);
}

void SendToHost(cls::StatusCode code, cls::StatusLevel level, HostForm hostForm,
                const std::string& text) {
  const std::string& host = Plan().masterHost;
  // The short form sends code and level only; any text given is dropped.
  if (hostForm == HostForm::kText)
    cls::CRemoteMailslot::SendStatus(host, code, level, text);
  else
    cls::CRemoteMailslot::SendStatus(host, code, level);
}

}  // namespace

void Report(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
            HostForm hostForm) {
  const RunPlan& c = Plan();
  NoteClosing(code);
  if (c.masterSetup())
    SendToMaster(code, level, text);
  else if (c.remoteStatus)
    SendToHost(code, level, hostForm, text);
}

void ReportToBoth(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
                  HostForm hostForm) {
  NoteClosing(code);
  if (Plan().masterSetup()) SendToMaster(code, level, text);
  ReportToHost(code, level, hostForm, text);
}

void ReportToMaster(cls::StatusCode code, cls::StatusLevel level, const std::string& text) {
  if (!Plan().masterSetup()) return;
  NoteClosing(code);
  SendToMaster(code, level, text);
}

void ReportToHost(cls::StatusCode code, cls::StatusLevel level, HostForm hostForm,
                  const std::string& text) {
  if (Plan().remoteStatus) SendToHost(code, level, hostForm, text);
}

void ReportSetupLogElsewhere() {
  SetupContext& c = Ctx();
  if (c.setupLogElsewhere.empty() || c.setupLogElsewhereTold ||
      !(c.masterSetup() || c.remoteStatus))
    return;
  // Marked before sending, so the name goes out once per run.
  c.setupLogElsewhereTold = true;
  ReportToBoth(cls::kStatusSetupLog, cls::kLevelProgress, "\"" + c.setupLogElsewhere + "\"",
               HostForm::kText);
}

void ReportFailure(std::string text) {
  const RunPlan& c = Plan();
  // A master setup keeps an empty text; only a status host without one gets the catalogue's
  // failure message instead.
  if (!c.masterSetup() && c.remoteStatus && text.empty()) text = GetMessageText(kMsgFailureReport);
  Report(cls::kStatusFailed, cls::kLevelError, text, HostForm::kText);
}

void ReportEndingIfUntold() {
  const RunPlan& c = Plan();
  const RunOutcome& outcome = Result();
  if (outcome.endingReported || !(c.masterSetup() || c.remoteStatus)) return;
  const std::uint32_t code = OutcomeOf(outcome.ending).exitCode;
  // An ending other than kInstallerRan whose exit code is a soft reboot sends restart-needed in
  // the short form; anything else sends failure with the ending's text.
  if (outcome.ending != Ending::kInstallerRan && KindOf(code) == CodeKind::kSoftReboot)
    Report(cls::kStatusRestartNeeded, cls::kLevelDone,
           fw::FormatText(GetMessageText(kMsgRestartReport)), HostForm::kShort);
  else
    Report(cls::kStatusFailed, cls::kLevelError, OutcomeOf(outcome.ending).what, HostForm::kText);
}

}  // namespace app
