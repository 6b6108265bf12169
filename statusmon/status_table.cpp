#include "statusmon/status_table.h"

#include "cls/status_codes.h"

namespace statusmon {

namespace {

// Computer names compare without regard to case, as Windows compares them.
std::string Fold(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

std::string Bounded(const std::string& text, std::size_t max) { return text.substr(0, max); }

// A name as a row shows it: printable and bounded.
std::string ComputerName(const std::string& sent) {
  return Printable(Bounded(sent, kMaxComputerName)).substr(0, kMaxComputerName);
}

// The outcome a message says, or kNotReported when it says none (a code the launcher
// never sends).
MachineState StateOf(const cls::StatusMessage& m) {
  if (m.level == cls::kLevelError) return MachineState::kFailed;
  if (cls::StatusName(m.code) == nullptr) return MachineState::kNotReported;
  if (m.level == cls::kLevelDone && m.code == cls::kStatusInstalled)
    return MachineState::kInstalled;
  if (m.level == cls::kLevelDone && m.code == cls::kStatusRestartNeeded)
    return MachineState::kRestartNeeded;
  return MachineState::kRunning;
}

}  // namespace

const char* StateName(MachineState state) {
  switch (state) {
    case MachineState::kRunning:
      return "running";
    case MachineState::kInstalled:
      return "installed";
    case MachineState::kRestartNeeded:
      return "restart needed";
    case MachineState::kFailed:
      return "failed";
    case MachineState::kNotReported:
      break;
  }
  return "not reported";
}

bool EndedWell(MachineState state) {
  return state == MachineState::kInstalled || state == MachineState::kRestartNeeded;
}

StatusTable::StatusTable(std::size_t maxRows) : maxRows_(maxRows) {}

Row* StatusTable::FindOrAdd(const std::string& computer) {
  std::string name = ComputerName(computer);
  std::string key = Fold(name);
  auto found = index_.find(key);
  if (found != index_.end()) return &rows_[found->second];
  if (rows_.size() >= maxRows_) return nullptr;
  index_.emplace(std::move(key), rows_.size());
  Row row;
  row.computer = std::move(name);
  rows_.push_back(std::move(row));
  ++summary_.byState[int(MachineState::kNotReported)];
  return &rows_.back();
}

void StatusTable::SetState(Row& row, MachineState state) {
  --summary_.byState[int(row.state)];
  ++summary_.byState[int(state)];
  row.state = state;
}

void StatusTable::Expect(const std::string& computer) { FindOrAdd(computer); }

const Row* StatusTable::Apply(const Datagram& d, const Arrival& at) {
  if (!summary_.any) summary_.firstMs = at.ms;
  summary_.any = true;
  summary_.lastMs = at.ms;
  ++summary_.messages;
  if (d.kind != DatagramKind::kStatus) {
    ++summary_.unreadable;
    lastUnreadable_ = d;
    lastUnreadableAt_ = at;
    return nullptr;
  }
  const cls::StatusMessage& m = d.message;
  Row* row = FindOrAdd(m.sender);
  if (row == nullptr) {
    ++summary_.overflow;
    return nullptr;
  }
  if (row->messages++ == 0) {
    // A computer expected under another spelling is shown as it names itself.
    row->computer = ComputerName(m.sender);
    ++summary_.reported;
    row->firstMs = at.ms;
    row->started = at.time;
    SetState(*row, MachineState::kRunning);
  }
  row->lastMs = at.ms;
  row->code = m.code;
  row->level = m.level;
  if (m.form == 'P') row->product = Bounded(m.productCode, kMaxRowText);
  if (m.form == 'H') row->product = Bounded(m.source, kMaxRowText);
  if (m.form != 'S') row->text = Bounded(m.text, kMaxRowText);
  MachineState state = StateOf(m);
  if (state == MachineState::kFailed) row->failure = m.form == 'S' ? "" : row->text;
  if (state != MachineState::kNotReported) SetState(*row, state);
  return row;
}

bool StatusTable::AllEndedWell() const {
  for (const Row& row : rows_)
    if (!EndedWell(row.state)) return false;
  return true;
}

}  // namespace statusmon
