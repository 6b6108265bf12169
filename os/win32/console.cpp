// The console of standard output: statusmon.exe draws its table in place there. Only calls
// that every Windows since NT 4 has.
#include <algorithm>

#include "os/win32/win32_api.h"

namespace os {

namespace {

bool OutputConsoleInfo(HANDLE* out, CONSOLE_SCREEN_BUFFER_INFO* info) {
  *out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // A file or a pipe has no screen buffer: the call fails.
  return *out != nullptr && *out != INVALID_HANDLE_VALUE &&
         ::GetConsoleScreenBufferInfo(*out, info) != FALSE;
}

}  // namespace

std::optional<ConsoleArea> Win32System::OutputConsole() {
  HANDLE out;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!OutputConsoleInfo(&out, &info)) return std::nullopt;
  ConsoleArea area;
  area.columns = std::uint32_t(info.srWindow.Right - info.srWindow.Left + 1);
  area.rows = std::uint32_t(info.srWindow.Bottom - info.srWindow.Top + 1);
  return area;
}

bool Win32System::DrawConsole(const std::vector<std::string>& lines) {
  HANDLE out;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!OutputConsoleInfo(&out, &info)) return false;
  const SHORT width = SHORT(info.srWindow.Right - info.srWindow.Left + 1);
  const SHORT height = SHORT(info.srWindow.Bottom - info.srWindow.Top + 1);
  // Every line of the window is written whole, padded with blanks: what the last drawing
  // showed there is overwritten without clearing first, so nothing flickers.
  std::string text;
  for (SHORT row = 0; row < height; ++row) {
    text = std::size_t(row) < lines.size() ? lines[std::size_t(row)] : std::string();
    text.resize(std::size_t(width), ' ');
    COORD at = {info.srWindow.Left, SHORT(info.srWindow.Top + row)};
    DWORD written = 0;
    if (!::WriteConsoleOutputCharacterA(out, text.data(), DWORD(width), at, &written)) return false;
  }
  SHORT below = SHORT(std::min<std::size_t>(lines.size(), std::size_t(height - 1)));
  COORD cursor = {info.srWindow.Left, SHORT(info.srWindow.Top + below)};
  return ::SetConsoleCursorPosition(out, cursor) != FALSE;
}

}  // namespace os
