/*
 * Keeps the one SetupContext, handed out writable through Ctx() and read-only as Plan() and
 * Result().
 */
#include "core/setup_context.h"

namespace app {

namespace {
SetupContext g_context;
}

SetupContext& Ctx() { return g_context; }
const RunPlan& Plan() { return g_context; }
const RunOutcome& Result() { return g_context; }

void ResetContext() { g_context = SetupContext(); }
void ResetRun() { ResetContext(); }

}  // namespace app
