// The one process-wide record of the run: its plan, its outcome and the notes the services
// of core keep. Only core includes this header (the layers above see Plan() and Result()
// through run_plan.h, and cannot write them): the decision step writes the plan, outcome.cpp
// the outcome, and each note has its one writer named beside it. The main thread makes the
// plan during start-up; after the install worker has started, the worker is the one that
// writes, so no lock is needed.
#pragma once

#include <string>

#include "core/run_plan.h"

namespace app {

struct SetupContext : RunPlan, RunOutcome {
  bool ownersNotKeptTold = false;  // trusted_files: the setup log said a volume keeps no owners
  bool icfCopied = false;          // icf_copy: this run copied the medium's setup.icf to TEMP
  // setup_log: where the setup log goes when another user made %TEMP%\_SETUP.LOG first: a
  // private file of a fresh name; empty: _SETUP.LOG itself.
  std::string setupLogElsewhere;
  bool setupLogElsewhereTold = false;  // status_report: a status host or master was told it
};

SetupContext& Ctx();
// Back to the initial values (for a fresh run in tests).
void ResetContext();

}  // namespace app
