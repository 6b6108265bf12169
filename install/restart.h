// Restart prompts, the restart itself, and the product's restart request.
#pragma once

#include <cstdint>
#include <string>

namespace install {

// Asks the user (catalogue message `messageNumber`) whether to restart Windows now, and
// restarts on Yes. Nothing is asked in a quiet run or when the message is missing.
void PromptRestart(int messageNumber);
// Restarts Windows with the shutdown privilege held for the request; answers the last
// error after the privilege is switched off again.
std::uint32_t RestartWindows();
// 1 when the product's "reboot" value under its root key was 1; the value is removed.
int TakeRebootRequest();

// Component setups before the product.
// Runs the medium's Windows Installer engine setup ([Components] MSISetup) when the
// installed engine is too old; 1 when it ran and a restart is now due.
int UpdateInstallerEngine();
// Runs an engine setup program (beside the launcher unless a full path) with /Q; 1 when
// it answered success or success with restart.
int RunEngineSetup(std::string program);
// Installs the medium's component package ([Components] MSMSetup); 1 when it needs a
// restart before the product can be installed.
int RunMsmSetup();

}  // namespace install
