/*
 * Reads and installs the launcher's UiPort through one InstalledPort<UiPort> slot that these three
 * functions share.
 */
#include "os/ui_port.h"

#include "os/installed_port.h"

namespace os {

UiPort& ui() { return InstalledPort<UiPort>::Get(); }
void SetUi(UiPort* port) { InstalledPort<UiPort>::Set(port); }
UiPort* CurrentUi() { return InstalledPort<UiPort>::Current(); }

}  // namespace os
