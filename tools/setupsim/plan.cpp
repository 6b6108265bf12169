/*
 * Runs the launcher's real start-up logic once on a fresh simulated machine and turns what it did
 * into a PlanReport, which PrintPlan shows as text and PrintPlanJson as JSON. RunPlan makes a
 * PlanPort the process-wide system and UI port for the run, prepares the machine from the
 * scenario, then runs CSetupApp. The port's ordered event record feeds both the admission-check
 * summary built by Checks and the list of steps. The launcher's global context is reset before and
 * after the run, and the ports are process-wide, so two runs cannot share a process at once.
 */
#include "tools/setupsim/plan.h"

#include <sstream>

#include "app/setup_app.h"
#include "core/outcome.h"
#include "core/setup_context.h"
#include "core/setup_log.h"
#include "install/msiexec_command.h"
#include "medium/medium.h"
#include "os/system.h"
#include "tools/setupsim/findings_output.h"
#include "tools/setupsim/machine_setup.h"
#include "tools/setupsim/plan_port.h"

namespace setupsim {

namespace {

// The plan's port is the launcher's two ports for the life of the object.
class ScopedPort {
 public:
  // Saves the current ports in the initializer list before replacing them, so the destructor can
  // put back whatever was there, also when RunPlan returns early.
  explicit ScopedPort(PlanPort* port)
      : previous_(os::CurrentSystem()), previousUi_(os::CurrentUi()) {
    os::SetSystem(port);
    os::SetUi(port);
  }
  ~ScopedPort() {
    os::SetSystem(previous_);
    os::SetUi(previousUi_);
  }

 private:
  // Both saved pointers are restored together; the plan port is only borrowed and must outlive
  // this object.
  os::System* previous_;
  os::UiPort* previousUi_;
};

// Drops one trailing '\r' per line so CRLF files read like LF files: "a\r\nb\r\n" gives {"a",
// "b"}, with no empty line after the final newline; empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsRead(const PlanEvent& e, const std::string& key) {
  return e.kind == PlanEvent::kRead && e.key == key;
}

// Returns the index of the first event at or after `from` that `match` accepts, or -1; the
// captureless lambdas in Checks convert to this function pointer.
int FindFrom(const std::vector<PlanEvent>& events, std::size_t from,
             bool (*match)(const PlanEvent&)) {
  for (std::size_t i = from; i < events.size(); ++i)
    if (match(events[i])) return static_cast<int>(i);
  return -1;
}

// PlanPort records reads as "FILE [SECTION] KEY = VALUE" with string values in quotes, so an empty
// string read comes back as the two characters "" and an integer read as bare digits; text without
// " = " gives an empty string.
std::string ValueOf(const PlanEvent& read) {
  std::size_t eq = read.text.find(" = ");
  return eq == std::string::npos ? std::string() : read.text.substr(eq + 3);
}

// Each admission check and its outcome, from the order of what the launcher read and did:
// the checks run in a fixed order and each reads its own keys first.
std::vector<std::string> Checks(const std::vector<PlanEvent>& events) {
  std::vector<std::string> out;
  // Any of these events counts as the launcher having got past the block rules: its main window,
  // either dialog, or a read in the kSectionSap section or of kKeyLanguageId.
  auto afterBlockRules = [](const PlanEvent& e) {
    return e.kind == PlanEvent::kWindow || e.kind == PlanEvent::kLanguageDialog ||
           e.kind == PlanEvent::kDatabaseDialog ||
           (e.kind == PlanEvent::kRead &&
            (e.section == app::kSectionSap || e.key == app::kKeyLanguageId));
  };
  int mutex = FindFrom(events, 0, [](const PlanEvent& e) { return e.kind == PlanEvent::kMutex; });
  int platform =
      FindFrom(events, 0, [](const PlanEvent& e) { return IsRead(e, app::kKeySystemVersion); });
  // The read of the first rule key, kKeyBlockReg with "0" appended, marks that the block rules
  // started.
  int blocks = FindFrom(events, 0, [](const PlanEvent& e) {
    return IsRead(e, app::kKeyBlockReg + std::string("0"));
  });
  int after = FindFrom(events, 0, afterBlockRules);
  // A read keyed by the number of the another-setup-running message is taken as the guard's
  // refusal.
  bool refusedByGuard = FindFrom(events, 0, [](const PlanEvent& e) {
                          return IsRead(e, std::to_string(app::kMsgAnotherSetupRunning));
                        }) >= 0;

  // Neither a mutex nor the platform read means the run stopped earlier; a platform read without a
  // mutex means no guard was made; a mutex with no platform read after it means the run stopped at
  // the guard, since the platform check comes next.
  if (platform < 0 && mutex < 0) {
    out.push_back("single-instance guard: not reached");
  } else if (mutex < 0) {
    out.push_back("single-instance guard: no product name, no guard");
  } else if (refusedByGuard || platform < 0) {
    out.push_back("single-instance guard: REFUSED, another setup of \"" + events[mutex].text +
                  "\" is running");
  } else {
    out.push_back("single-instance guard: passed (mutex \"" + events[mutex].text + "\")");
  }

  if (platform < 0) {
    out.push_back("platform check: not reached");
  } else {
    std::string listed = ValueOf(events[platform]);
    // The platform check passed when the block rules were reached after it; a SystemVersion read
    // back as "" sets no limit.
    if (blocks >= 0)
      out.push_back(listed == "\"\"" ? "platform check: passed (no SystemVersion: any platform)"
                                     : "platform check: passed (SystemVersion " + listed + ")");
    else
      out.push_back("platform check: REFUSED (SystemVersion " + listed + ")");
  }

  if (blocks < 0) {
    out.push_back("block rules: not reached");
  } else {
    std::string rules;
    int lastRule = -1;
    // Collects each non-empty read in the kSectionUpgrade section whose key starts like
    // kKeyBlockReg, from the first rule on; empty values are skipped.
    for (std::size_t i = static_cast<std::size_t>(blocks); i < events.size(); ++i) {
      const PlanEvent& e = events[i];
      if (e.kind != PlanEvent::kRead || e.section != app::kSectionUpgrade ||
          e.key.compare(0, 8, app::kKeyBlockReg) != 0 || ValueOf(e) == "\"\"")
        continue;
      rules += (rules.empty() ? "" : ", ") + e.key + "=" + ValueOf(e);
      lastRule = static_cast<int>(i);
    }
    // With no later event the run stopped at the block rules, and the last non-empty rule read is
    // named as the one that blocked: rule 0 read as "x" with nothing after gives BLOCKED by that
    // key="x".
    if (after >= 0)
      out.push_back("block rules: passed (" + (rules.empty() ? std::string("no rule") : rules) +
                    ")");
    else if (lastRule >= 0)
      out.push_back("block rules: BLOCKED by " + events[lastRule].key + "=" +
                    ValueOf(events[lastRule]));
    else
      out.push_back("block rules: BLOCKED");
  }
  return out;
}

// The product's own installer run: rfind at position 0 is a prefix test for msiexec.exe /i ", and
// the line must also pass SETUPDIR.
bool IsProductInstall(const std::string& commandLine) {
  return commandLine.rfind("msiexec.exe /i \"", 0) == 0 &&
         commandLine.find(" SETUPDIR=\"") != std::string::npos;
}

}  // namespace

bool RunPlan(const Scenario& scenario, PlanReport* report, std::string* error) {
  // The machine and the plan port are declared before the ScopedPort, so the ports are restored
  // before either is destroyed.
  os::SimMachine machine;
  PlanPort plan(machine);
  ScopedPort port(&plan);
  if (!PrepareMachine(scenario, plan, error)) return false;

  // Clears the launcher's global context so nothing left by an earlier run reaches this one.
  app::ResetContext();
  try {
    app::CSetupApp theApp;
    report->exitCode = static_cast<std::uint32_t>(theApp.Run(scenario.commandLine));
  } catch (const os::SimProcessExit& ended) {
    report->processEnded = ended.code;
    report->exitCode = ended.code;
  }
  // An exit code the machine recorded overrides both the returned and the thrown one.
  if (std::optional<std::uint32_t> code = machine.ExitProcessCode()) {
    report->processEnded = code;
    report->exitCode = *code;
  }

  const app::RunPlan& c = app::Plan();
  report->plan = app::PlanFields(c);
  std::vector<PlanEvent> events = plan.Events();
  report->checks = Checks(events);
  // Reads and mutex creations feed only the checks; every other event becomes a step, and status
  // messages appear both as steps and on their own.
  for (const PlanEvent& e : events) {
    if (e.kind == PlanEvent::kRead || e.kind == PlanEvent::kMutex) continue;
    report->steps.push_back(e.text);
    if (e.kind == PlanEvent::kStatus) report->statuses.push_back(e.text);
  }
  // When several launches match, the last one is kept.
  for (const os::SimLaunch& launch : machine.Launches())
    if (IsProductInstall(launch.commandLine)) report->msiexecCommandLine = launch.commandLine;
  report->language = c.language;
  if (!c.packageFile.empty()) report->packagePath = install::PackagePath();
  if (std::optional<std::string> log = machine.ReadFileText(app::SetupLogPath()))
    report->setupLog = Lines(*log);
  report->ending = app::OutcomeOf(app::Result().ending).what;
  report->msiLogPath = c.msiLogPath;
  if (!c.msiLogPath.empty())
    if (std::optional<std::string> log = machine.ReadFileText(c.msiLogPath))
      report->msiLog = Lines(*log);
  app::ResetContext();
  return true;
}

// Prints the sections in a fixed order, plan, checks, numbered steps, then results, showing empty
// values as (none).
void PrintPlan(const Scenario& scenario, const PlanReport& r, std::ostream& out) {
  out << "setupsim: " << scenario.mediumFolder << " as " << scenario.mediumRoot << "setup.exe on "
      << DescribeSystem(scenario) << "\n";
  out << "command line: " << scenario.commandLine << "\n";
  out << "\n== the launcher's plan\n";
  for (const app::PlanField& field : r.plan)
    out << field.name << ": " << (field.value.empty() ? "(none)" : field.value) << "\n";
  out << "\n== checks\n";
  for (const std::string& line : r.checks) out << line << "\n";
  out << "\n== what the launcher does, in order\n";
  if (r.steps.empty()) out << "(nothing visible)\n";
  int n = 0;
  for (const std::string& step : r.steps) out << ++n << ". " << step << "\n";
  out << "\n== result\n";
  out << "language: " << (r.language.empty() ? "(none)" : r.language) << "\n";
  out << "package: " << (r.packagePath.empty() ? "(none)" : r.packagePath) << "\n";
  out << "msiexec.exe command line: " << (r.msiexecCommandLine ? *r.msiexecCommandLine : "(none)")
      << "\n";
  out << "status messages:" << (r.statuses.empty() ? " (none)" : "") << "\n";
  for (const std::string& s : r.statuses) out << "  " << s << "\n";
  out << "setup log (_SETUP.LOG):" << (r.setupLog.empty() ? " (none)" : "") << "\n";
  for (const std::string& line : r.setupLog) out << "  " << line << "\n";
  out << "installer log lines (" << (r.msiLogPath.empty() ? "no LogFile" : r.msiLogPath)
      << "):" << (r.msiLog.empty() ? " (none)" : "") << "\n";
  for (const std::string& line : r.msiLog) out << "  " << line << "\n";
  if (r.processEnded) out << "the launcher ends itself with exit code " << *r.processEnded << "\n";
  // The exit code is shown with the launcher's outcome wording and the kind KindOf gives it.
  out << "exit code: " << r.exitCode << " (" << r.ending << "; "
      << app::KindName(app::KindOf(r.exitCode)) << " for a deployment tool)\n";
}

namespace {

// Each line goes through JsonText, with commas only between items.
void JsonList(const std::vector<std::string>& lines, std::ostream& out) {
  out << "[";
  for (std::size_t i = 0; i < lines.size(); ++i) out << (i ? "," : "") << JsonText(lines[i]);
  out << "]";
}

}  // namespace

// Holds the same content as PrintPlan in one JSON object; msiexecCommandLine is null when no
// product install ran, and processEnded appears only when the launcher ended itself.
void PrintPlanJson(const Scenario& scenario, const PlanReport& r, std::ostream& out) {
  out << "{\"medium\":" << JsonText(scenario.mediumFolder)
      << ",\"commandLine\":" << JsonText(scenario.commandLine)
      << ",\"system\":" << JsonText(DescribeSystem(scenario)) << ",\n\"plan\":{";
  for (std::size_t i = 0; i < r.plan.size(); ++i)
    out << (i ? "," : "") << JsonText(r.plan[i].name) << ":" << JsonText(r.plan[i].value);
  out << "},\n\"checks\":";
  JsonList(r.checks, out);
  out << ",\n\"steps\":";
  JsonList(r.steps, out);
  out << ",\n\"msiexecCommandLine\":"
      << (r.msiexecCommandLine ? JsonText(*r.msiexecCommandLine) : std::string("null"))
      << ",\n\"statuses\":";
  JsonList(r.statuses, out);
  out << ",\n\"setupLog\":";
  JsonList(r.setupLog, out);
  out << ",\n\"installerLog\":" << JsonText(r.msiLogPath) << ",\"installerLogLines\":";
  JsonList(r.msiLog, out);
  out << ",\n\"exitCode\":" << r.exitCode << ",\"ending\":" << JsonText(r.ending)
      << ",\"kind\":" << JsonText(app::KindName(app::KindOf(r.exitCode)));
  if (r.processEnded) out << ",\"processEnded\":" << *r.processEnded;
  out << "}\n";
}

}  // namespace setupsim
