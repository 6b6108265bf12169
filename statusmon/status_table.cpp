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

// The part of a name before its first dot, the computer's own name in a domain's, or empty
// for a name with no dot or an IPv4 address (its first label is a number).
std::string FirstLabel(const std::string& folded) {
  const std::size_t dot = folded.find('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  std::string label = folded.substr(0, dot);
  if (label.find_first_not_of("0123456789") == std::string::npos) return std::string();
  return label;
}

constexpr std::size_t kAmbiguous = static_cast<std::size_t>(-1);

// Two addresses of one sender: the same, or the loopback's two (a sender on the monitor's
// own computer that names it "localhost" reaches it from either, one run to the next).
bool SameSender(const std::string& a, const std::string& b) {
  auto loopback = [](const std::string& address) {
    return address == "127.0.0.1" || address == "::1";
  };
  return a == b || (loopback(a) && loopback(b));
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

const char* FateName(Fate fate) {
  switch (fate) {
    case Fate::kTaken:
      return nullptr;
    case Fate::kUnreadable:
      return "unreadable";
    case Fate::kRepeat:
      return "repeat";
    case Fate::kRefused:
      return "refused";
    case Fate::kSecondAddress:
      return "second address";
    case Fate::kBeyondTable:
      break;
  }
  return "beyond table";
}

bool IsStale(const Row& row, std::uint64_t nowMs, std::uint64_t staleMs) {
  return staleMs != 0 && row.state == MachineState::kRunning && nowMs >= row.lastMs &&
         nowMs - row.lastMs >= staleMs;
}

bool EndedWithFailedSteps(const Row& row) { return EndedWell(row.state) && row.failedSteps != 0; }

// Room for the rows of a small push at once; a larger table grows as its computers report.
StatusTable::StatusTable(std::size_t maxRows) : maxRows_(maxRows) {
  rows_.reserve(std::min<std::size_t>(maxRows, 16));
}

Row* StatusTable::Find(const std::string& key) {
  auto found = index_.find(key);
  if (found != index_.end()) return &rows_[found->second];
  if (!expectList_) return nullptr;
  // PC009.corp.example is the PC009 of the list, and PC009 the list's PC009.corp.example.
  const std::string label = FirstLabel(key);
  auto listed = expectedLabels_.find(label.empty() ? key : label);
  if (listed == expectedLabels_.end() || listed->second == kAmbiguous) return nullptr;
  return &rows_[listed->second];
}

Row* StatusTable::FindOrAdd(const std::string& computer, bool expected) {
  std::string key = Fold(ComputerName(computer));
  // A listed name is the same computer only when spelled the same; a sender's also when
  // one of the two names it with its domain.
  if (expected) {
    auto found = index_.find(key);
    if (found != index_.end()) return &rows_[found->second];
  } else if (Row* row = Find(key)) {
    return row;
  }
  // Expected computers have their rows before any message arrives: however many others
  // report, they take only the room that is left.
  if (rows_.size() >= maxRows_) {
    CountDropped(key);
    return nullptr;
  }
  if (expected) {
    const std::string label = FirstLabel(key);
    auto [at, added] = expectedLabels_.emplace(label.empty() ? key : label, rows_.size());
    if (!added) at->second = kAmbiguous;
  }
  index_.emplace(std::move(key), rows_.size());
  Row row;
  row.computer = ComputerName(computer);
  row.expected = expected;
  if (expectList_ && !expected) ++summary_.unexpected;
  rows_.push_back(std::move(row));
  ++summary_.byState[int(MachineState::kNotReported)];
  return &rows_.back();
}

void StatusTable::SetState(Row& row, MachineState state) {
  --summary_.byState[int(row.state)];
  ++summary_.byState[int(state)];
  row.state = state;
}

void StatusTable::Expect(const std::string& computer) {
  expectList_ = true;
  FindOrAdd(computer, true);
}

void StatusTable::Allow(const Network& network) { allowed_.push_back(network); }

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
  if (!summary_.any) {
    summary_.firstMs = at.ms;
    summary_.firstUtc = at.utc;
  }
  summary_.any = true;
  summary_.lastMs = at.ms;
  summary_.lastUtc = at.utc;
  ++summary_.messages;
  lastFate_ = Fate::kTaken;
  if (!allowed_.empty() && std::none_of(allowed_.begin(), allowed_.end(),
                                        [&at](const Network& n) { return Contains(n, at.from); })) {
    ++summary_.refused;
    lastFate_ = Fate::kRefused;
    return nullptr;
  }
  if (d.kind != DatagramKind::kStatus) {
    ++summary_.unreadable;
    lastUnreadable_ = d;
    lastUnreadableAt_ = at;
    lastFate_ = Fate::kUnreadable;
    return nullptr;
  }
  const cls::StatusMessage& m = d.message;
  Row* row = FindOrAdd(m.sender, false);
  if (row == nullptr) {
    ++summary_.overflow;
    lastFate_ = Fate::kBeyondTable;
    return nullptr;
  }
  // The first address a computer's messages came from is its own; a message from another
  // is flagged and taken for nothing (its numbers neither, which could invent or fill gaps).
  if (!at.from.empty() && !row->address.empty() && !SameSender(at.from, row->address)) {
    if (row->otherMessages++ == 0) {
      row->otherAddress.assign(at.from, 0, kMaxAddress);
      ++summary_.secondAddress;
    }
    lastFate_ = Fate::kSecondAddress;
    return row;
  }
  bool newest = true;
  if (!Number(*row, m, &newest)) {
    ++summary_.repeated;
    lastFate_ = Fate::kRepeat;
    return nullptr;
  }
  if (row->address.empty()) row->address.assign(at.from, 0, kMaxAddress);
  if (row->messages++ == 0) {
    // A computer expected under another spelling is shown as it names itself.
    row->computer = ComputerName(m.sender);
    ++summary_.reported;
    row->firstMs = at.ms;
    row->started = at.time;
    row->firstUtc = at.utc;
    SetState(*row, MachineState::kRunning);
  }
  row->lastMs = at.ms;
  row->lastUtc = at.utc;
  // Every failure counts, also one that arrives after a later message of its run.
  if (m.level == cls::kLevelError) ++row->failedSteps;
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

bool StatusTable::NothingLost() const {
  return summary_.missing == 0 && summary_.overflow == 0 && summary_.secondAddress == 0;
}

std::size_t StatusTable::EndedWithFailedSteps() const {
  return std::size_t(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) {
    return statusmon::EndedWithFailedSteps(row);
  }));
}

Verdict StatusTable::Judge() const {
  if (summary_.reported == 0 || !AllEndedWell() || !NothingLost()) return Verdict::kNotWell;
  return EndedWithFailedSteps() != 0 ? Verdict::kFailedSteps : Verdict::kAllWell;
}

bool StatusTable::AllEndedWell() const {
  for (const Row& row : rows_)
    if (!EndedWell(row.state)) return false;
  return true;
}

}  // namespace statusmon
