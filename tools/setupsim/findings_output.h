// The checker's findings as a pipeline reads them: lines in the form compilers use, JSON,
// or SARIF 2.1.0 (the format code-scanning services read).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/setupsim/medium_check.h"

namespace setupsim {

// One line each, "<folder>/<file>:<line>: <severity>: [<section>] <key>: <problem>" (no
// line, section or key where the finding has none), then a line that counts them. Control
// bytes from the medium are written as \xNN, so a line is one line of the log.
void PrintFindings(const std::vector<Finding>& findings, const std::string& mediumFolder,
                   std::ostream& out);

// {"medium": folder, "findings": [{"file", "path", "line" (null: none), "severity",
//  "rule", "section", "key", "message"}...], "errors": n, "warnings": n, "notes": n}
void PrintFindingsJson(const std::vector<Finding>& findings, const std::string& mediumFolder,
                       std::ostream& out);

// One run of the tool "setupsim" (its version the launcher's) with its rules. Each result's
// location is its file as spelt on disk, relative to `root` (the base SRCROOT, the root's
// file URI; a file outside it gets its own file URI), at its line or, for a whole file,
// line 1. A finding about a folder or a missing file is placed on the medium's setup.inf
// (or, without one, its folder) and the location's message says what it is about.
void PrintFindingsSarif(const std::vector<Finding>& findings, const std::string& mediumFolder,
                        const std::string& root, std::ostream& out);

// A text as a quoted JSON string. UTF-8 text stays as it is; other bytes above 0x7F are
// taken as code page 1252, the code page the checker reads the medium in.
std::string JsonText(const std::string& text);

// setupsim's version: the launcher's, from the file VERSION.
const char* ToolVersion();

}  // namespace setupsim
