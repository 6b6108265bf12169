#include "statusmon/table_view.h"

#include <algorithm>
#include <cstdio>

#include "cls/status_codes.h"

namespace statusmon {

namespace {

struct Column {
  const char* header;
  std::size_t width;  // 0: the rest of the line
};
constexpr Column kColumns[] = {{"COMPUTER", 15}, {"STATUS", 22}, {"STARTED", 8},       {"LAST", 6},
                               {"OUTCOME", 14},  {"MISSING", 7}, {"PRODUCT / TEXT", 0}};

// Failures first, then what still runs, then the silent ones, then the finished ones.
int Attention(MachineState state) {
  switch (state) {
    case MachineState::kFailed:
      return 0;
    case MachineState::kRunning:
      return 1;
    case MachineState::kNotReported:
      return 2;
    case MachineState::kRestartNeeded:
      return 3;
    case MachineState::kInstalled:
      break;
  }
  return 4;
}

std::string Cells(const std::vector<std::string>& cells) {
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::string cell = cells[i];
    if (kColumns[i].width != 0) {
      cell.resize(kColumns[i].width, ' ');
      cell += ' ';
    }
    line += cell;
  }
  return line;
}

std::string Clock(const os::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(t.hour % 100),
                unsigned(t.minute % 100), unsigned(t.second % 100));
  return text;
}

std::string RowLine(const Row& row, std::uint64_t nowMs) {
  if (row.messages == 0) return Cells({row.computer, "", "", "", StateName(row.state), "", ""});
  std::string detail = row.state == MachineState::kFailed ? row.failure : row.text;
  if (!row.product.empty()) detail = row.product + (detail.empty() ? "" : ": " + detail);
  return Cells({row.computer, StatusLabel(row.code), Clock(row.started),
                Age(nowMs - std::min(nowMs, row.lastMs)), StateName(row.state),
                row.missing != 0 ? std::to_string(row.missing) : "", Printable(detail)});
}

}  // namespace

std::string StatusLabel(std::uint32_t code) {
  const char* name = cls::StatusName(code);
  return std::to_string(code) + " " + (name != nullptr ? name : "(unknown)");
}

std::string Age(std::uint64_t ms) {
  std::uint64_t s = ms / 1000;
  char text[32];
  if (s < 60)
    std::snprintf(text, sizeof text, "%us", unsigned(s));
  else if (s < 3600)
    std::snprintf(text, sizeof text, "%um%02us", unsigned(s / 60), unsigned(s % 60));
  else
    std::snprintf(text, sizeof text, "%lluh%02um", (unsigned long long)(s / 3600),
                  unsigned(s / 60 % 60));
  return text;
}

std::string SummaryLine(const Summary& s) {
  std::string line = std::to_string(s.reported) + (s.reported == 1 ? " machine: " : " machines: ");
  const MachineState shown[] = {MachineState::kRunning, MachineState::kInstalled,
                                MachineState::kRestartNeeded, MachineState::kFailed};
  for (MachineState state : shown)
    line += std::to_string(s.byState[int(state)]) + " " + StateName(state) + ", ";
  line.resize(line.size() - 2);
  if (s.byState[int(MachineState::kNotReported)] != 0)
    line += "; " + std::to_string(s.byState[int(MachineState::kNotReported)]) + " not reported";
  if (s.incomplete != 0) line += "; " + std::to_string(s.incomplete) + " incomplete";
  return line;
}

std::string MessagesLine(const Summary& s) {
  std::string line =
      std::to_string(s.messages) + " messages, " + std::to_string(s.unreadable) + " unreadable";
  if (s.missing != 0) line += ", " + std::to_string(s.missing) + " missing";
  if (s.overflow != 0) line += ", " + DroppedText(s);
  return line;
}

std::string DroppedText(const Summary& s) {
  return std::to_string(s.overflow) + " beyond the table from " + (s.droppedMore ? "over " : "") +
         std::to_string(s.dropped) +
         (s.dropped == 1 && !s.droppedMore ? " computer" : " computers");
}

std::vector<std::string> RenderTable(const StatusTable& table, std::uint64_t nowMs,
                                     const std::string& title, const ViewSize& size) {
  std::vector<std::string> lines = {title + " | " + MessagesLine(table.summary()),
                                    SummaryLine(table.summary())};
  if (table.summary().unreadable != 0) {
    const Datagram& d = table.lastUnreadable();
    lines.push_back("last unreadable, " +
                    Age(nowMs - std::min(nowMs, table.lastUnreadableAt().ms)) +
                    " ago: " + KindName(d.kind) + ", " + std::to_string(d.size) +
                    " bytes: " + Printable(d.excerpt));
  }
  lines.push_back("");
  std::vector<std::string> header;
  for (const Column& column : kColumns) header.push_back(column.header);
  lines.push_back(Cells(header));

  const std::vector<Row>& rows = table.rows();
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
    int pa = Attention(rows[a].state), pb = Attention(rows[b].state);
    return pa != pb ? pa < pb : rows[a].computer < rows[b].computer;
  });
  std::size_t room = size.height > lines.size() ? size.height - lines.size() : 0;
  std::size_t shown = order.size() <= room ? order.size() : (room > 0 ? room - 1 : 0);
  for (std::size_t i = 0; i < shown; ++i) lines.push_back(RowLine(rows[order[i]], nowMs));
  if (shown < order.size())
    lines.push_back("... " + std::to_string(order.size() - shown) + " more");
  for (std::string& line : lines) {
    if (line.size() > size.width) line.resize(size.width);
    while (!line.empty() && line.back() == ' ') line.pop_back();
  }
  if (lines.size() > size.height) lines.resize(size.height);
  return lines;
}

}  // namespace statusmon
