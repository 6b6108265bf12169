/*
 * Keeps one file-wide font handle, set by SetWaitBoxFont, which each ShowWaitBox call passes on.
 */
#include "ui/wait_box.h"

#include "os/ui_port.h"

namespace ui {

namespace {
os::Handle g_waitBoxFont = 0;
}  // namespace

void SetWaitBoxFont(os::Handle font) { g_waitBoxFont = font; }

os::Handle ShowWaitBox(const std::string& message) {
  return os::ui().ShowWaitBox(message, g_waitBoxFont);
}

}  // namespace ui
