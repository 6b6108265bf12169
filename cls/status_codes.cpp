/*
 * Maps each status code the launcher sends to the name a person watching reads for it.
 */
#include "cls/status_codes.h"

namespace cls {

const char* StatusName(std::uint32_t code) {
  switch (code) {
    case kStatusInstalled:
      return "installed";
    case kStatusInstallerStarted:
      return "installer started";
    case kStatusFailed:
      return "failed";
    case kStatusEngineSetupStarted:
      return "engine setup started";
    case kStatusComponentSetupStarted:
      return "component setup started";
    case kStatusRestartNeeded:
      return "restart needed";
    case kStatusComponentRestartNeeded:
      return "component restart needed";
    case kStatusInstallerLog:
      return "installer log";
    case kStatusHeartbeat:
      return "heartbeat";
    case kStatusSetupLog:
      return "setup log";
  }
  // Any code outside the enum yields nullptr, such as one decoded from another sender's message,
  // so a caller must test the result before printing it.
  return nullptr;
}

}  // namespace cls
