// The launcher's own entry, called by the system's program entry point once the port is
// in place; answers the process exit code.
#pragma once

int LauncherMain();
