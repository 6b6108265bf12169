#include "statusmon/status_table.h"

#include <algorithm>

#include "cls/status_codes.h"

namespace statusmon {

namespace {

// Computer names compare without regard to case, as Windows compares them.
std::string Fold(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return name;
}

// A name as a row shows it: printable and bounded.
std::string ComputerName(const std::string& sent) {
  std::string name = Printable(std::string_view(sent).substr(0, kMaxComputerName));
  if (name.size() > kMaxComputerName) name.resize(kMaxComputerName);
  return name;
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

// Room for the rows of a small push at once; a larger table grows as its computers report.
StatusTable::StatusTable(std::size_t maxRows) : maxRows_(maxRows) {
  rows_.reserve(std::min<std::size_t>(maxRows, 16));
}

Row* StatusTable::FindOrAdd(const std::string& computer) {
  std::string key = Fold(ComputerName(computer));
  auto found = index_.find(key);
  if (found != index_.end()) return &rows_[found->second];
  if (rows_.size() >= maxRows_) {
    CountDropped(key);
    return nullptr;
  }
  index_.emplace(std::move(key), rows_.size());
  Row row;
  row.computer = ComputerName(computer);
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

// Each computer left out is counted once, up to as many as the table holds: a flood of
// invented names costs a bounded set of hashes.
void StatusTable::CountDropped(const std::string& key) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : key) hash = (hash ^ c) * 1099511628211ull;
  if (dropped_.count(hash) != 0) return;
  if (dropped_.size() >= maxRows_) {
    summary_.droppedMore = true;
    return;
  }
  dropped_.insert(hash);
  summary_.dropped = dropped_.size();
}

bool StatusTable::Number(Row& row, const cls::StatusMessage& m, bool* newest) {
  *newest = true;
  if (m.sequence == 0) return true;  // layout 1: not numbered
  auto seen = std::find_if(row.runs.begin(), row.runs.end(),
                           [&m](const RunSeen& r) { return r.run == m.run; });
  if (seen == row.runs.end()) {
    if (row.runs.size() == kRunsKept) {
      row.missingBefore += row.runs.front().Missing();
      row.runs.erase(row.runs.begin());
    }
    RunSeen run;
    run.run.assign(m.run, 0, kMaxRunName);
    row.runs.reserve(kRunsKept);
    row.runs.push_back(std::move(run));
    seen = row.runs.end() - 1;
  }
  RunSeen& r = *seen;
  *newest = &r == &row.runs.back();
  if (m.sequence > r.highest) {
    const std::uint32_t shift = m.sequence - r.highest;
    r.recent = (shift >= kRepeatWindow ? 0 : r.recent << shift) | 1;
    r.highest = m.sequence;
  } else {
    *newest = false;
    const std::uint32_t age = r.highest - m.sequence;
    if (age >= kRepeatWindow || (r.recent >> age & 1) != 0) return false;
    r.recent |= std::uint64_t(1) << age;
  }
  ++r.received;
  std::uint64_t missing = row.missingBefore;
  for (const RunSeen& kept : row.runs) missing += kept.Missing();
  summary_.missing = summary_.missing - row.missing + missing;
  if (row.missing == 0 && missing != 0) ++summary_.incomplete;
  if (row.missing != 0 && missing == 0) --summary_.incomplete;
  row.missing = missing;
  return true;
}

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
  bool newest = true;
  if (!Number(*row, m, &newest)) {
    ++summary_.repeated;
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
  // A message that overtook this one already said where the computer is.
  if (!newest) return row;
  row->code = m.code;
  row->level = m.level;
  if (m.form == 'P') row->product.assign(m.productCode, 0, kMaxRowText);
  if (m.form == 'H') row->product.assign(m.source, 0, kMaxRowText);
  if (m.form != 'S') row->text.assign(m.text, 0, kMaxRowText);
  MachineState state = StateOf(m);
  if (state == MachineState::kFailed) {
    if (m.form == 'S')
      row->failure.clear();
    else
      row->failure = row->text;
  }
  if (state != MachineState::kNotReported) SetState(*row, state);
  return row;
}

bool StatusTable::NothingLost() const { return summary_.missing == 0 && summary_.overflow == 0; }

bool StatusTable::AllEndedWell() const {
  for (const Row& row : rows_)
    if (!EndedWell(row.state)) return false;
  return true;
}

}  // namespace statusmon
