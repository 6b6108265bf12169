/*
 * Fetches an error code's system message text, capped at kSystemTextChars characters.
 */
#include "fw/system_text.h"

#include "fw/buffers.h"
#include "os/system.h"

namespace fw {

std::optional<std::string> SystemErrorText(std::uint32_t code) {
  return os::sys().SystemMessage(code, kSystemTextChars);
}

}  // namespace fw
