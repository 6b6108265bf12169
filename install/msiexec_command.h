// Every Windows Installer command line the launcher starts: the product's (the package and
// copy paths, the choice among the eight command formats and the line composed from the
// chosen one; the install worker, install_worker.h, runs it), the component package's and
// the service's registration. ALLUSERS is decided here alone.
#pragma once

#include <cstddef>
#include <string>

namespace install {

// The command formats by the runs they serve; each value is the format's number, as the
// setup log and the documentation name it.
enum CommandFormat : int {
  kFormatOneLanguage = 1,           // a single-language medium: LANGUAGEID=1033, no transform
  kFormatOneLanguageReinstall = 2,  // its minor update, as a reinstall of the installed product
  kFormatLanguage = 3,              // a multi-language medium: the language's transform and id
  kFormatLanguageReinstall = 4,     // its minor update, as a reinstall
  kFormatMaster = 5,                // a master setup's full package
  kFormatMasterOwnLanguageId = 6,   // the same, when the master's arguments name LANGUAGEID
  kFormatMasterUpdate = 7,          // a master setup's minor update, not as a reinstall
  kFormatMasterReinstall = 8,       // a master setup's minor update, as a reinstall
};

std::string PackagePath();
std::string CopyPath();
// By run mode, multi-language, package kind and the reinstall test.
CommandFormat ChooseCommandFormat();
// Whether format number `format` hands the installer the language's transform
// (TRANSFORMS=<language>.mst).
bool FormatAppliesTransform(int format);
// The full msiexec.exe command line of format number `format`, appended arguments
// included; never cut.
std::string ComposeCommandLine(int format, const std::string& packagePath,
                               const std::string& copyPath);

// The component package's line: a silent install that leaves any restart to the launcher
// (REBOOT="R"); `packagePath` is its full path.
std::string ComponentPackageCommandLine(const std::string& packagePath);
// The line that registers the Windows Installer's service, msiexec.exe of `systemDir`.
std::string RegistrationCommandLine(const std::string& systemDir);

// The longest command line Windows starts a process with.
constexpr std::size_t kMaxCommandLine = 32767;

}  // namespace install
