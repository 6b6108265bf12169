#include "core/status_report.h"

#include "cls/remote_mailslot.h"
#include "core/catalogue.h"
#include "core/setup_context.h"
#include "medium/medium.h"

namespace app {

namespace {

void SendToMaster(cls::StatusCode code, cls::StatusLevel level, const std::string& text) {
  const SetupContext& c = Ctx();
  cls::CRemoteMailslot::SendStatus(c.masterHost, code, level, c.productCode, text);
}

void SendToHost(cls::StatusCode code, cls::StatusLevel level, HostForm hostForm,
                const std::string& text) {
  const std::string& host = Ctx().masterHost;
  if (hostForm == HostForm::kText)
    cls::CRemoteMailslot::SendStatus(host, code, level, text);
  else
    cls::CRemoteMailslot::SendStatus(host, code, level);
}

}  // namespace

void Report(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
            HostForm hostForm) {
  const SetupContext& c = Ctx();
  if (c.masterSetup)
    SendToMaster(code, level, text);
  else if (c.remoteStatus)
    SendToHost(code, level, hostForm, text);
}

void ReportToBoth(cls::StatusCode code, cls::StatusLevel level, const std::string& text,
                  HostForm hostForm) {
  ReportToMaster(code, level, text);
  ReportToHost(code, level, hostForm, text);
}

void ReportToMaster(cls::StatusCode code, cls::StatusLevel level, const std::string& text) {
  if (Ctx().masterSetup) SendToMaster(code, level, text);
}

void ReportToHost(cls::StatusCode code, cls::StatusLevel level, HostForm hostForm,
                  const std::string& text) {
  if (Ctx().remoteStatus) SendToHost(code, level, hostForm, text);
}

void ReportFailure(std::string text) {
  const SetupContext& c = Ctx();
  if (!c.masterSetup && c.remoteStatus && text.empty()) text = GetMessageText(kMsgFailureReport);
  Report(cls::kStatusFailed, cls::kLevelError, text, HostForm::kText);
}

}  // namespace app
