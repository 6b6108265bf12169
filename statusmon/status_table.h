// The operator's table of a push: one row per computer that reported on the status
// mailslot, kept from the datagrams as they arrive. Pure: the monitor's shell hands it each
// datagram with its arrival time; the view, the JSON lines and the tests read it.
//
// A row follows its computer's last message: a message of level 3 means the install failed,
// code 4 level 2 that it is installed, code 30 level 2 that it is installed and needs a
// restart; any other known code means it is still running. A code the launcher never sends
// is shown but changes no outcome. A datagram that is no status message changes no row: it
// is counted and the last one is kept to be shown. Every text is cut to a bound, so that no
// sender can make a row, or the table, grow without limit.
//
// Messages of layout 2 carry their run and sequence number: a message that arrives twice
// (by mailslot and by UDP) counts once, and the numbers a run skipped are its computer's
// missing messages. A message older than the newest of its run is counted but does not
// take the row back to an earlier state.
//
// A UDP datagram says the address it came from; a mailslot message says nothing. A row keeps
// the first address its computer's messages came from, and a message for the computer from
// any other address is flagged and changes nothing: one datagram from anywhere cannot turn a
// failed computer into an installed one. With networks to allow, datagrams from elsewhere
// (and mailslot messages, which name no address) are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "os/system.h"
#include "statusmon/datagram.h"
#include "statusmon/networks.h"

namespace statusmon {

enum class MachineState { kRunning, kInstalled, kRestartNeeded, kFailed, kNotReported };
constexpr int kMachineStates = 5;

// "running", "installed", "restart needed", "failed", "not reported".
const char* StateName(MachineState state);
// Installed, with or without a restart: the push reached this computer.
bool EndedWell(MachineState state);

// When a datagram arrived: milliseconds since the monitor started, and the wall clock, as
// the operator reads it (local) and for other computers (UTC); and where from: the sender's
// address, empty for a mailslot message.
struct Arrival {
  std::uint64_t ms = 0;
  os::LocalTime time;
  os::LocalTime utc;
  std::string from;
};

// What became of a datagram in the table.
enum class Fate {
  kTaken,          // it changed its computer's row
  kUnreadable,     // no status message
  kRepeat,         // a status message that arrived before
  kRefused,        // from outside the networks allowed
  kSecondAddress,  // for a computer whose messages came from another address
  kBeyondTable,    // for a computer the table has no room for
};
// null for kTaken, otherwise "unreadable", "repeat", "refused", "second address",
// "beyond table".
const char* FateName(Fate fate);

// The numbered messages of one run of a computer's launcher that a row has seen.
struct RunSeen {
  std::string run;
  std::uint32_t highest = 0;   // the highest sequence number
  std::uint64_t received = 0;  // distinct numbers up to it
  std::uint64_t recent = 0;    // bit i: number highest - i arrived
  std::uint64_t Missing() const { return highest - received; }
};
// How many of a computer's runs a row tells apart; an older one's gaps stay counted.
constexpr std::size_t kRunsKept = 4;
// How far behind the newest a repeat is recognised; an older number is taken as a repeat.
constexpr std::uint32_t kRepeatWindow = 64;

// The bounds of what a row keeps.
constexpr std::size_t kMaxComputerName = 63;  // a DNS label; NetBIOS names have 15
constexpr std::size_t kMaxRowText = 520;      // a catalogue text and its terminating zero
constexpr std::size_t kMaxRunName = 16;       // a launcher's run is 8 hex digits
constexpr std::size_t kMaxAddress = 46;       // the longest IPv6 address as text

struct Row {
  std::string computer;             // printable, as its first message gave it
  std::string address;              // its first message's by UDP; empty: none came by UDP
  std::string otherAddress;         // the first other address a message for it came from
  std::uint64_t otherMessages = 0;  // messages from other addresses, not taken
  bool expected = false;            // on the --expect list
  std::uint64_t failedSteps = 0;    // failures it reported, the install going on or not
  MachineState state = MachineState::kNotReported;
  std::uint32_t code = 0;  // of the last message
  std::uint32_t level = 0;
  std::string product;  // product code (form P) or the heartbeat's source
  std::string text;     // the last text a message carried
  std::string failure;  // the text of the last failure
  std::uint64_t firstMs = 0, lastMs = 0;
  os::LocalTime started;            // wall clock of the first message
  os::LocalTime firstUtc, lastUtc;  // the first and the last message, UTC
  std::uint64_t messages = 0;       // distinct messages
  std::uint64_t missing = 0;        // numbers its runs skipped
  std::vector<RunSeen> runs;        // newest last
  std::uint64_t missingBefore = 0;  // of runs no longer kept
};

struct Summary {
  std::size_t reported = 0;                  // rows that sent something
  std::size_t byState[kMachineStates] = {};  // rows by MachineState
  std::uint64_t messages = 0;                // datagrams received
  std::uint64_t unreadable = 0;              // datagrams that were no status message
  std::uint64_t overflow = 0;                // status messages of computers beyond the table
  std::uint64_t dropped = 0;                 // computers beyond the table (at most maxRows)
  bool droppedMore = false;                  // ... and more than that
  std::uint64_t repeated = 0;                // status messages that arrived again
  std::uint64_t missing = 0;                 // messages the rows' runs skipped
  std::size_t incomplete = 0;                // rows with missing messages
  bool any = false;                          // a datagram arrived at all
  std::uint64_t firstMs = 0, lastMs = 0;     // of the first and the last datagram
  os::LocalTime firstUtc, lastUtc;           // the same, UTC
  std::uint64_t refused = 0;                 // datagrams from outside the networks allowed
  std::size_t unexpected = 0;                // rows of computers not on the --expect list
  std::size_t secondAddress = 0;             // rows with messages from a second address
};

// How a push went, as --until-quiet's exit code tells it.
enum class Verdict {
  kAllWell,      // every computer ended installed, nothing lost
  kFailedSteps,  // ... but on some a step failed (a component) before the install went on
  kNotWell,      // a computer failed, runs, never reported or reported from a second
                 // address, a message went missing, a computer was left out, or nobody
                 // reported at all
};

// A running computer silent for staleMs or longer (0: none is) at nowMs.
bool IsStale(const Row& row, std::uint64_t nowMs, std::uint64_t staleMs);
// Installed, with or without a restart, after a step that failed.
bool EndedWithFailedSteps(const Row& row);

class StatusTable {
 public:
  // More computers than this are counted, not kept: a flood of invented names cannot
  // exhaust the monitor's memory.
  static constexpr std::size_t kDefaultMaxRows = 100000;

  explicit StatusTable(std::size_t maxRows = kDefaultMaxRows);

  // A computer the push targets: it has a row from the start, "not reported" until it does.
  // A sender named with a domain (PC009.corp.example) is the computer listed as PC009, and
  // the other way round. Once a list is given, the rows of others are counted as unexpected.
  void Expect(const std::string& computer);
  // Takes only datagrams from these networks (none given: every datagram).
  void Allow(const Network& network);

  // Takes one datagram; answers the row it changed, or nullptr when it changed none.
  const Row* Apply(const Datagram& datagram, const Arrival& at);
  // What became of the last datagram applied.
  Fate lastFate() const { return lastFate_; }

  const std::vector<Row>& rows() const { return rows_; }
  const Summary& summary() const { return summary_; }
  std::size_t maxRows() const { return maxRows_; }
  // Whether computers were expected (Expect): rows of others are then flagged.
  bool listed() const { return expectList_; }
  // The last datagram that was no status message, and when it came (summary().unreadable
  // says whether there was one).
  const Datagram& lastUnreadable() const { return lastUnreadable_; }
  const Arrival& lastUnreadableAt() const { return lastUnreadableAt_; }

  // Every computer with a row ended well (a computer expected but silent did not).
  bool AllEndedWell() const;
  // No message went missing, no computer was left out of the table and none reported from
  // a second address.
  bool NothingLost() const;
  // The rows that ended installed after a step that failed.
  std::size_t EndedWithFailedSteps() const;
  Verdict Judge() const;

 private:
  Row* FindOrAdd(const std::string& computer, bool expected);
  Row* Find(const std::string& computer);
  void SetState(Row& row, MachineState state);
  void CountDropped(const std::string& computer);
  // Takes the message's number into its run; false for a repeat. `newest`: no later
  // message of the computer's latest run has arrived.
  bool Number(Row& row, const cls::StatusMessage& m, bool* newest);

  std::size_t maxRows_;
  std::vector<Row> rows_;
  std::unordered_map<std::string, std::size_t> index_;  // folded name -> rows_
  std::unordered_set<std::uint64_t> dropped_;           // hashes of folded names
  // The first label of each expected name (PC009 of PC009.corp.example) -> rows_;
  // kAmbiguous when two expected names share it.
  std::unordered_map<std::string, std::size_t> expectedLabels_;
  bool expectList_ = false;
  std::vector<Network> allowed_;
  Fate lastFate_ = Fate::kTaken;
  Summary summary_;
  Datagram lastUnreadable_;
  Arrival lastUnreadableAt_;
};

}  // namespace statusmon
