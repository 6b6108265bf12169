// The single-instance guard: one setup of a product at a time on a machine.
#pragma once

#include <string>

#include "checks/admission.h"
#include "os/system.h"

namespace checks {

// Claims the mutex named `guardName`, the product's name as the catalogue holds it (none:
// nothing is guarded), and keeps it in *instanceMutex for the rest of the run. Refused when
// another setup of the product holds it; the user is told, with the product's display
// name, unless the run is quiet.
Admission CheckSingleInstance(const std::string& guardName, const std::string& displayName,
                              os::Handle* instanceMutex);

}  // namespace checks
