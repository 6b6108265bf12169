// The console of standard output: absent unless a test gives one; DrawConsole keeps what
// it was asked to show, cut to the console's size as Windows would show it.
#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

void SimMachine::SetOutputConsole(const std::optional<ConsoleArea>& area) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->console = area;
  state_->consoleLines.clear();
}

std::vector<std::string> SimMachine::ConsoleLines() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->consoleLines;
}

std::optional<ConsoleArea> SimMachine::OutputConsole() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->console;
}

bool SimMachine::DrawConsole(const std::vector<std::string>& lines) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (!s.console) {
    SetError(s, kErrorInvalidHandle);
    return false;
  }
  s.consoleLines.assign(lines.begin(),
                        lines.begin() + std::min<std::size_t>(lines.size(), s.console->rows));
  for (std::string& line : s.consoleLines)
    if (line.size() > s.console->columns) line.resize(s.console->columns);
  SetError(s, 0);
  return true;
}

}  // namespace os
