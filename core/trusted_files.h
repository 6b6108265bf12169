// The owner rule (fw/owner_rule.h) with its setup-log lines, for the files and folders
// that the launcher runs, loads, or reads settings or secrets from.
#pragma once

#include <string>

#include "fw/owner_rule.h"

namespace app {

// The file or folder at `path`, held open and judged on that handle (fw::HeldFile): no
// link, one name, a trusted owner; an absent one fails. One that fails gets a setup-log
// line naming `what` it is, the path and why; the first one found on a file system that
// keeps no owners gets a line, once a run, that nothing could be told there. Use the file
// by its path while the answer is held.
fw::HeldFile HoldTrusted(const std::string& what, const std::string& path);

// For what the launcher hands to another program (the installer, a component setup, a
// command's program): held as HoldTrusted holds it. An absent one is refused as well, never
// handed over: another user could create it between this look and the program's own open.
// `*absent` says that it was not there, for the caller's ending; the setup-log line says
// that it was not handed over and why.
fw::HeldFile HoldToHandOver(const std::string& what, const std::string& path, bool* absent);

// Whether the installer may be handed a log at `logPath`, which it opens again later: the
// running user's TEMP always may; elsewhere every folder of the path, from its root, must
// pass the owner rule (no link, a trusted owner) and let no other user add, delete or
// rename files in it, else a setup-log line names the folder and why. A launcher that is
// not elevated trusts the folders it finds.
bool LogFoldersSafe(const std::string& logPath);

// True when `path` passes HoldTrusted at the time of asking, for what is read at once.
bool TrustedByOwner(const std::string& what, const std::string& path);

// A language of the medium is offered and used only when its folder beside setup.exe, and
// its transform there when it has one, pass: a transform's custom actions run as the
// installer's service, and a GUIDLL with "%s" loads the plug-in from that folder.
bool LanguageTrustedByOwner(const std::string& setupDir, const std::string& id);

}  // namespace app
