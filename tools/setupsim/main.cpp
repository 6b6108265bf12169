// setupsim: a dry run of setup.exe on a medium folder, or (--check) a lint of the medium.
// Exit codes: 0 as expected / clean, 1 not as expected / findings that fail the check,
// 2 a usage error or a medium folder that cannot be read.
#include <filesystem>
#include <iostream>

#include "tools/setupsim/findings_output.h"
#include "tools/setupsim/medium_check.h"
#include "tools/setupsim/plan.h"
#include "tools/setupsim/scenario.h"

namespace {

// Lint mode: a folder that cannot be read ends with 2 before any check runs.
int Check(const setupsim::Scenario& scenario) {
  std::error_code ec;
  if (!std::filesystem::is_directory(scenario.mediumFolder, ec)) {
    std::cerr << "setupsim: not a folder: " << scenario.mediumFolder << "\n";
    return 2;
  }
  std::vector<setupsim::Finding> findings =
      setupsim::CheckMedium(scenario.mediumFolder, scenario.excludedRules);
  if (scenario.format == "json")
    setupsim::PrintFindingsJson(findings, scenario.mediumFolder, std::cout);
  else if (scenario.format == "sarif")
    setupsim::PrintFindingsSarif(findings, scenario.mediumFolder, scenario.sarifRoot, std::cout);
  else
    setupsim::PrintFindings(findings, scenario.mediumFolder, std::cout);
  // An unknown --fail-on name gives no severity, and then no finding fails the check.
  std::optional<setupsim::Severity> failOn = setupsim::SeverityNamed(scenario.failOn);
  // Severities compare in order. With failOn "warning", any warning or error returns 1 and notes
  // alone return 0.
  for (const setupsim::Finding& f : findings)
    if (failOn && f.severity >= *failOn) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Without arguments the usage text counts as a usage error (2); an explicit --help succeeds (0).
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    std::cout << setupsim::Usage();
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "--version") {
    std::cout << "setupsim " << setupsim::ToolVersion() << "\n";
    return 0;
  }
  std::string error;
  // Option errors also print the usage text and end with 2.
  std::optional<setupsim::Scenario> scenario = setupsim::ParseOptions(args, &error);
  if (!scenario) {
    std::cerr << "setupsim: " << error << "\n" << setupsim::Usage();
    return 2;
  }
  // --check lints the medium and never runs the plan.
  if (scenario->check) return Check(*scenario);
  setupsim::PlanReport report;
  if (!setupsim::RunPlan(*scenario, &report, &error)) {
    std::cerr << "setupsim: " << error << "\n";
    return 2;
  }
  if (scenario->format == "json")
    setupsim::PrintPlanJson(*scenario, report, std::cout);
  else
    setupsim::PrintPlan(*scenario, report, std::cout);
  // The plan's output is printed before the exit code is compared, so a mismatch still shows the
  // whole run.
  if (scenario->expectExit && *scenario->expectExit != report.exitCode) {
    std::cerr << "setupsim: the run ends with exit code " << report.exitCode << ", expected "
              << *scenario->expectExit << "\n";
    return 1;
  }
  return 0;
}
