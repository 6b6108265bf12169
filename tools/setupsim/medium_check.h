// setupsim --check: the faults of a medium that the launcher would trip over, found
// without running it. Each finding names its file, line, section and key, and how sure the
// checker is that the medium is wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setupsim {

// Ordered: a pipeline fails on findings at or above the severity it chooses.
enum class Severity {
  kNote,     // worth knowing; the medium works as written
  kWarning,  // most likely not what the author meant
  kError,    // the launcher or the installer fails, or a setting is never read
};

const char* SeverityName(Severity severity);  // "note", "warning", "error"
std::optional<Severity> SeverityNamed(const std::string& name);

// What a finding's file names on the medium: a file, a folder (its name ends in "\\"), or
// a file that is not there at all (a location a reader must be told is missing).
enum class Subject { kFile, kFolder, kMissing };

struct Finding {
  // setup.inf, setupres.ini, setup.icf, or a folder of the medium, relative to it and
  // spelt as on disk (SETUP.INF stays SETUP.INF); "\\" separates folders.
  std::string file;
  std::string section;  // empty when the finding is about the file or folder itself
  std::string key;
  std::string problem;
  Severity severity = Severity::kError;
  std::string rule;  // a short stable name of the check, e.g. "unknown-key"
  int line = 0;      // in the file, from 1; 0 when the finding has no line
  Subject subject = Subject::kFile;
};

// The medium's files are found without regard to case, as Windows finds them, and read
// as the simulated Windows reads them. Findings come sorted by file and line (a whole
// file's first). Left out: the rules `excludedRules` names, and a finding whose line has
// "; setupsim: ignore RULE[,RULE]" on the line above it.
std::vector<Finding> CheckMedium(const std::string& mediumFolder,
                                 const std::vector<std::string>& excludedRules = {});

// Each check's rule name and what it finds, for SARIF's rule list: a line, then what the
// rule is about, then what to do about a finding.
struct Rule {
  const char* name;
  const char* description;
  const char* fullDescription;
  const char* help;
};
const std::vector<Rule>& Rules();

}  // namespace setupsim
