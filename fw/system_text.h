// The system message table's text for an error code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

// The text for `code` (no inserts, the user's default language, at most kSystemTextChars
// characters); nullopt when the system has none.
std::optional<std::string> SystemErrorText(std::uint32_t code);

}  // namespace fw
