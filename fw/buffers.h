// The sizes of the launcher's fixed text buffers. The medium's authors and the deployment
// tools know these limits, so a longer value is cut to its buffer (fw::CutToBuffer, or the
// port's bufferSize arguments), never allowed to run past it.
#pragma once

#include <cstddef>

namespace fw {

// A path, an INI value, a registry text or a computer name: MAX_PATH, the longest path
// the ANSI file calls of Windows accept, which the medium's values are written to fit.
constexpr std::size_t kPathBuffer = 260;
// A catalogue text or a log line: room for a message with a path inside it.
constexpr std::size_t kTextBuffer = 520;
// A system error text, in characters, as FormatMessage fills the launcher's buffer.
constexpr std::size_t kSystemTextChars = 256;

}  // namespace fw
