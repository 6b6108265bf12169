#include "os/ui_port.h"

#include <cstdlib>

namespace os {

namespace {
UiPort* g_ui = nullptr;
}

UiPort& ui() {
  if (g_ui == nullptr) std::abort();  // a program or test forgot to install its port
  return *g_ui;
}

void SetUi(UiPort* port) { g_ui = port; }

UiPort* CurrentUi() { return g_ui; }

}  // namespace os
