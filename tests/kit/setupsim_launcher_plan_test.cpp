// setupsim shows the plan the launcher made, not one of its own: for every sample medium
// and run mode, the plan it prints is the one the launcher's decision step leaves behind
// when the launcher runs alone on the same machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/setup_app.h"
#include "core/run_plan.h"
#include "os/sim/sim_machine.h"
#include "tools/setupsim/machine_setup.h"
#include "tools/setupsim/plan.h"
#include "tools/setupsim/scenario.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SampleMedia() {
  const fs::path tests = fs::path(__FILE__).parent_path();
  std::vector<std::string> media;
  for (const fs::path& root : {tests / "media", tests.parent_path().parent_path() / "samples"})
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
      if (fs::exists(entry.path() / "setup.inf") || fs::exists(entry.path() / "SETUP.INF"))
        media.push_back(entry.path().string());
  return media;
}

std::string Lines(const std::vector<app::PlanField>& plan) {
  std::string text;
  for (const app::PlanField& field : plan)
    text += std::string(field.name) + ": " + field.value + "\n";
  return text;
}

// The launcher on its own, on the machine setupsim would build for the scenario.
std::vector<app::PlanField> LaunchersPlan(const setupsim::Scenario& scenario) {
  os::SimMachine machine;
  setupsim::PlanPort port(machine);
  os::System* system = os::CurrentSystem();
  os::UiPort* ui = os::CurrentUi();
  os::SetSystem(&port);
  os::SetUi(&port);
  std::string error;
  EXPECT_TRUE(setupsim::PrepareMachine(scenario, port, &error)) << error;
  app::ResetRun();
  try {
    app::CSetupApp launcher;
    launcher.Run(scenario.commandLine);
  } catch (const os::SimProcessExit&) {
    // A run that ends the process itself has made its plan all the same.
  }
  std::vector<app::PlanField> plan = app::PlanFields(app::Plan());
  app::ResetRun();
  os::SetSystem(system);
  os::SetUi(ui);
  return plan;
}

TEST(SetupSimLauncherPlanTest, DryRunPrintsTheLaunchersOwnPlan) {
  const char* const modes[] = {
      "",
      "/q",
      "/passive",
      "/qn /rSTATUSHOST",
      "/q LOCALIZED=1",
      "/l*v C:\\logs\\agent.log /q",
      "MASTERSETUP=1 PRODNAME=KIT",
      "MASTERSETUP=1 ICFPATH=\"C:\\master\\setup.icf\" PRODNAME=Enterprise",
  };
  const std::vector<std::string> media = SampleMedia();
  ASSERT_FALSE(media.empty());
  for (const std::string& medium : media) {
    for (const char* mode : modes) {
      SCOPED_TRACE(medium + " with \"" + mode + "\"");
      setupsim::Scenario scenario;
      scenario.mediumFolder = medium;
      scenario.commandLine = mode;
      setupsim::PlanReport report;
      std::string error;
      ASSERT_TRUE(setupsim::RunPlan(scenario, &report, &error)) << error;
      EXPECT_EQ(Lines(report.plan), Lines(LaunchersPlan(scenario)));
    }
  }
}

TEST(SetupSimLauncherPlanTest, PlanShowsTheRunModeAndWhereStatusesGo) {
  struct Case {
    const char* args;
    const char* mode;
    const char* statusHost;
  } cases[] = {
      {"", "interactive run", ""},
      {"/passive", "passive run", "this computer"},
      {"/passive /q", "quiet run", "this computer"},
      {"/qn /rSTATUSHOST", "quiet run", "STATUSHOST"},
      {"MASTERSETUP=1 PRODNAME=KIT", "master setup",
       "SIMPC"},  // the master is told on this computer
  };
  for (const Case& c : cases) {
    setupsim::Scenario scenario;
    scenario.mediumFolder = (fs::path(__FILE__).parent_path() / "media" / "good").string();
    scenario.commandLine = c.args;
    setupsim::PlanReport report;
    std::string error;
    ASSERT_TRUE(setupsim::RunPlan(scenario, &report, &error)) << error;
    ASSERT_GE(report.plan.size(), 2u);
    EXPECT_EQ(report.plan[0].value, c.mode) << c.args;
    EXPECT_EQ(report.plan[1].value, c.statusHost) << c.args;
  }
}

}  // namespace
