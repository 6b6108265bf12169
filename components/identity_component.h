// The identity component (eKSM): its installer runs with a response file filled from the
// installer's template, and the component's registry marker decides whether it was
// installed.
#pragma once

#include <string>

namespace components {

// Installs the component when setup.inf names its installer; 1 when the component is
// installed. Without the marker afterwards the process ends with exit code 1.
int InstallIdentityComponent();

// Fills the response file from the template and answers its path; an empty path when the
// template cannot be read or the file cannot be written whole. Ends the process with exit code 1
// when the Program Files folder is unknown.
std::string PrepareIdentityResponseFile();

// The names of the template's working copy and of the filled response file.
constexpr const char* kResponseWorkingCopyName = "eksmresp.tmp";
constexpr const char* kResponseFileName = "eksmresp.iss";

// Where the template's working copy and the filled response file are written: a private
// folder the launcher makes anew in TEMP (fw/private_files.h; ending with a backslash,
// empty when none can be made). The response file holds a password: never beside the
// configuration file, which may lie on a read-only medium or a share that others read,
// and never in a folder someone else could have prepared or can read.
struct ResponseFileNames {
  std::string folder;
  std::string workingCopy;
  std::string responseFile;
};
ResponseFileNames MakeResponseFileFolder();

}  // namespace components
