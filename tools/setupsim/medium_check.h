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

struct Finding {
  std::string file;     // setup.inf, setupres.ini, setup.icf, or a folder of the medium
  std::string section;  // empty when the finding is about the file or folder itself
  std::string key;
  std::string problem;
  Severity severity = Severity::kError;
  std::string rule;  // a short stable name of the check, e.g. "unknown-key"
  int line = 0;      // in the file, from 1; 0 when the finding has no line
};

// The medium's files are found without regard to case, as Windows finds them.
std::vector<Finding> CheckMedium(const std::string& mediumFolder);

// Each check's rule name and what it finds, for SARIF's rule list.
struct Rule {
  const char* name;
  const char* description;
};
const std::vector<Rule>& Rules();

}  // namespace setupsim
