// The install configuration file of an interactive run: a copy in the TEMP folder, made
// from the medium's setup.icf and removed again, because the user's answers (passwords
// among them) go into it.
#pragma once

#include <string>

namespace app {

// The install configuration file of an interactive run, `*path` (setup.icf in TEMP): one
// there already is taken when it passes the owner rule (fw/owner_rule.h); otherwise the
// launcher's setup.icf is copied into a private folder of its own (fw/private_files.h),
// `*path` then naming the copy, which stays open (not to be deleted) for the run. Nothing
// is copied when the medium has none. 0 when the copy cannot be made whole.
int PrepareIcfCopy(std::string* path);
// Removes the copy of the install configuration file that an interactive run uses: it may
// hold passwords. With `restartPending`, one that was already in TEMP stays for the run
// after the restart; the launcher's own copy goes with its folder. Nothing in runs that
// read the medium's or the master's file.
void RemoveIcfCopy(bool restartPending = false);
// True when a line of the file holds the shared-components marker.
bool IcfAsksForSharedComponents(const std::string& icfPath);

}  // namespace app
