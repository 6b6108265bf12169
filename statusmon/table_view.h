// The table as a person reads it on a console: a title with the count of messages, a
// summary line that counts machines by state, the last unreadable datagram, a header and one line
// per computer, the computers that need attention first. Pure text; the monitor's shell draws it in
// place or prints it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "statusmon/status_table.h"

namespace statusmon {

struct ViewSize {
  std::size_t width = 80;   // characters a line may have
  std::size_t height = 25;  // lines the view may have
};

// "3 machines: 1 running (1 stale), 1 installed, 0 restart needed, 1 failed; 1 installed
// with failed steps; 1 not reported; 1 incomplete; 2 not expected; 1 from a second address":
// each clause after the semicolon only when it counts any. `stale` and `failedSteps` are the
// table's (IsStale, StatusTable::EndedWithFailedSteps).
std::string SummaryLine(const Summary& summary, std::size_t stale = 0, std::size_t failedSteps = 0);
// "9 messages, 2 unreadable", the messages that went missing, the status messages of
// computers beyond the table and the datagrams refused (not from a network allowed).
std::string MessagesLine(const Summary& summary);
// "12 beyond the table from 3 computers": the messages and computers the table left out.
std::string DroppedText(const Summary& summary);

// The view at `nowMs` (milliseconds since the monitor started); `title` heads it. The failed
// computers come first, grouped by the text of their failure ("15 x <text>" and their
// names); then the header and a row for each other computer. Running computers silent for
// `staleMs` (0: none) are marked stale. Every line is cut to the width; the computers that
// do not fit are counted on the last line.
std::vector<std::string> RenderTable(const StatusTable& table, std::uint64_t nowMs,
                                     const std::string& title, const ViewSize& size,
                                     std::uint64_t staleMs = 0);

// The outcome column: the state, "running, stale", "installed, 2 steps failed".
std::string OutcomeText(const Row& row, std::uint64_t nowMs, std::uint64_t staleMs);

// "0s", "59s", "4m05s", "2h13m": the time since a computer's last message, or the time
// from its first to its last.
std::string Age(std::uint64_t ms);

// The status column: code and name, "26 failed"; "77 (unknown)" for a code the launcher
// never sends.
std::string StatusLabel(std::uint32_t code);

}  // namespace statusmon
