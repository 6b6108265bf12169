/*
 * Forwards sys(), SetSystem and CurrentSystem to InstalledPort<System>'s Get, Set and Current,
 * which hold the installed System.
 */
#include "os/system.h"

#include "os/installed_port.h"

namespace os {

System& sys() { return InstalledPort<System>::Get(); }
void SetSystem(System* system) { InstalledPort<System>::Set(system); }
System* CurrentSystem() { return InstalledPort<System>::Current(); }

}  // namespace os
