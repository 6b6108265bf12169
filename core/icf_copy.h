// The install configuration file of an interactive run: setup.icf in the TEMP folder, where
// the programs the medium starts and the package's custom actions look for it. It is
// copied there from the medium when missing and removed at the end, because the user's
// answers (passwords among them) go into it.
#pragma once

#include <string>

namespace app {

enum class IcfPreparation {
  kReady,       // in place: the medium's copy, or one already there that passes the owner rule
  kNotCopied,   // the medium's file could not be copied whole
  kOtherOwner,  // one already there was made by another user: not used, not touched
};

// Readies the install configuration file of an interactive run at `path` (setup.icf in
// TEMP). One there already is used when it passes the owner rule; otherwise the launcher's
// setup.icf is copied there as a new file (CREATE_NEW) that only SYSTEM, Administrators
// and the running user may open. Nothing is copied when the medium has none.
IcfPreparation PrepareIcfCopy(const std::string& path);
// Removes the install configuration file of an interactive run at its end: it may hold
// passwords, and the next run would take it. With `restartPending`, one that was in TEMP
// before the run stays for the run after the restart. A file that another user made is
// never removed, nor anything in runs that read the medium's or the master's file.
void RemoveIcfCopy(bool restartPending = false);
// True when a line of the file holds the shared-components marker.
bool IcfAsksForSharedComponents(const std::string& icfPath);

}  // namespace app
