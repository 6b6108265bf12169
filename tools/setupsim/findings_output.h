// The checker's findings as a pipeline reads them: lines in the form compilers use, JSON,
// or SARIF 2.1.0 (the format code-scanning services read).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/setupsim/medium_check.h"

namespace setupsim {

// One line each, "<folder>/<file>:<line>: <severity>: [<section>] <key>: <problem>" (no
// line, section or key where the finding has none), then a line that counts them.
void PrintFindings(const std::vector<Finding>& findings, const std::string& mediumFolder,
                   std::ostream& out);

// {"medium": folder, "findings": [{"file", "path", "line" (null: none), "severity",
//  "rule", "section", "key", "message"}...], "errors": n, "warnings": n, "notes": n}
void PrintFindingsJson(const std::vector<Finding>& findings, const std::string& mediumFolder,
                       std::ostream& out);

// One run of the tool "setupsim" with its rules; each result's location is the file
// relative to the base MEDIUM, the medium folder's file URI.
void PrintFindingsSarif(const std::vector<Finding>& findings, const std::string& mediumFolder,
                        std::ostream& out);

// A text as a quoted JSON string. UTF-8 text stays as it is; other bytes above 0x7F are
// taken as code page 1252, the code page the checker reads the medium in.
std::string JsonText(const std::string& text);

}  // namespace setupsim
