// The codes and levels of the status messages (cls/status_message.h) and the names a
// person watching reads for them. The values are the master setup's: add new ones at the
// end, never renumber or reuse one.
#pragma once

#include <cstdint>

namespace cls {

enum StatusCode : std::uint32_t {
  kStatusInstalled = 4,                // level 2: installed, no restart
  kStatusInstallerStarted = 5,         // level 1
  kStatusFailed = 26,                  // level 3: a step failed; the text says why
  kStatusEngineSetupStarted = 27,      // level 1
  kStatusComponentSetupStarted = 29,   // level 1
  kStatusRestartNeeded = 30,           // level 2: installed, restart needed;
                                       // level 3: the installer failed, a restart is pending
  kStatusComponentRestartNeeded = 31,  // level 2
  kStatusInstallerLog = 34,            // level 1: the text is the installer log's quoted path
  kStatusHeartbeat = 38,               // level 1: every 10 s of the database install
  kStatusSetupLog = 39,                // level 1: the text is the setup log's quoted path, sent
                                       // when it is not %TEMP%\_SETUP.LOG
};

enum StatusLevel : std::uint32_t {
  kLevelProgress = 1,
  kLevelDone = 2,
  kLevelError = 3,
};

// "installer started", "failed", ...; nullptr for a code the launcher never sends.
const char* StatusName(std::uint32_t code);

}  // namespace cls
