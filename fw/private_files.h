// Files that hold passwords (the TEMP copy of setup.icf, the identity component's response
// file): made in a folder of the launcher's own in TEMP, "_SETUP.<random hex>", whose
// access list lets only SYSTEM, Administrators and the running user in, each file new
// (CREATE_NEW), so that no one else can have made, read or replaced it first.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "os/system.h"

namespace fw {

constexpr const char* kPrivateFolderPrefix = "_SETUP.";
// Where each private folder made is recorded (under HKEY_CURRENT_USER, one value per
// folder, named by its full path) until a later start finds it gone or removes it.
constexpr const char* kPrivateFolderRecordKey = "Software\\Quorvane\\Setup\\Private folders";

// A new private folder in TEMP under a random name, recorded, ending with a backslash;
// empty when none can be made (a hundred names taken).
std::string MakePrivateTempFolder();

// A new, empty private file in TEMP named `prefix`, random hexadecimal digits and
// `suffix` (CREATE_NEW, so no one else's); its path, or empty when none can be made.
std::string MakePrivateTempFile(const std::string& prefix, const std::string& suffix);

// A new private file `target` (CREATE_NEW) holding `source` whole; false, with nothing left
// behind, when the source cannot be read or the copy cannot be written whole.
bool CopyToPrivateFile(const std::string& source, const std::string& target);

// Writes every piece to a file; false when one of them was not written whole.
bool WriteAll(os::Handle file, std::initializer_list<std::string> pieces);

// The private folders that earlier runs of this user (or of SYSTEM or an elevated
// administrator, whose files Administrators own) recorded and left when they were killed:
// their files named in `fileNames` are removed, then the folder when it is empty, each
// through a handle on the file itself (never through a junction or link, never a file with
// other names). A folder whose file another run still holds open stays, and so does
// anything else; where the system cannot delete by handle (before Vista), everything stays.
void RemoveLeftoverPrivateFolders(const std::vector<std::string>& fileNames);

}  // namespace fw
