// The install configuration file of an interactive run: a copy in the TEMP folder, made
// from the medium's setup.icf and removed again, because the user's answers (passwords
// among them) go into it.
#pragma once

#include <string>

namespace app {

// Copies the launcher's setup.icf to `path` (writable) unless `path` already exists or the
// medium has none; 0 when the copy fails.
int PrepareIcfCopy(const std::string& path);
// Removes the TEMP copy of the install configuration file that an interactive run uses: it
// may hold passwords. Nothing in runs that read the medium's or the master's file.
void RemoveIcfCopy();
// True when a line of the file holds the shared-components marker.
bool IcfAsksForSharedComponents(const std::string& icfPath);

}  // namespace app
