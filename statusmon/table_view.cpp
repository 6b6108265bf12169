#include "statusmon/table_view.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <initializer_list>
#include <map>
#include <string_view>

#include "cls/status_codes.h"

namespace statusmon {

namespace {

struct Column {
  const char* header;
  std::size_t width;  // 0: the rest of the line
};
constexpr Column kColumns[] = {{"COMPUTER", 15}, {"ADDRESS", 15}, {"STATUS", 20},
                               {"STARTED", 8},   {"LAST", 6},     {"TOOK", 6},
                               {"OUTCOME", 30},  {"MISSING", 7},  {"PRODUCT / TEXT", 0}};

// Failures are shown apart, grouped by their text. Of the rows: what still runs, then the
// silent ones, then the finished ones, those where a step failed first.
int Attention(const Row& row) {
  switch (row.state) {
    case MachineState::kFailed:
      return 0;
    case MachineState::kRunning:
      return 1;
    case MachineState::kNotReported:
      return 2;
    case MachineState::kRestartNeeded:
    case MachineState::kInstalled:
      break;
  }
  if (row.failedSteps != 0) return 3;
  return row.state == MachineState::kRestartNeeded ? 4 : 5;
}

// The cells of a line, each cut or filled with blanks to its column's width and followed by
// a blank; the last column takes the rest of the line.
std::string Cells(std::initializer_list<std::string_view> cells) {
  std::string line;
  line.reserve(128);
  const Column* column = kColumns;
  for (std::string_view cell : cells) {
    const std::size_t width = (column++)->width;
    if (width == 0) {
      line += cell;
    } else {
      const std::size_t kept = std::min(width, cell.size());
      line.append(cell.data(), kept);
      line.append(width - kept + 1, ' ');
    }
  }
  return line;
}

std::string Clock(const os::LocalTime& t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", unsigned(t.hour % 100),
                unsigned(t.minute % 100), unsigned(t.second % 100));
  return text;
}

// What the operator must know of a row beyond its state, ahead of its text.
std::string Notes(const Row& row) {
  std::string notes;
  if (!row.otherAddress.empty()) {
    notes += "[also from ";
    AppendPrintable(notes, row.otherAddress);
    notes += "] ";
  }
  return notes;
}

// The product and the text, printable, as far as `room` characters reach: the line is cut to
// the view's width, and a byte is at least one character, so the rest would not be shown.
std::string Detail(const Row& row, std::size_t room, bool listed) {
  const std::string_view text = row.state == MachineState::kFailed ? row.failure : row.text;
  std::string detail = Notes(row);
  if (listed && !row.expected) detail += "[not expected] ";
  if (!row.product.empty() && detail.size() < room) {
    AppendPrintable(detail, std::string_view(row.product).substr(0, room));
    if (!text.empty()) detail += ": ";
  }
  if (detail.size() < room) AppendPrintable(detail, text.substr(0, room - detail.size()));
  return detail;
}

// Where the last column starts: the fixed columns and the blank after each.
constexpr std::size_t FixedWidth() {
  std::size_t width = 0;
  for (const Column& column : kColumns) width += column.width != 0 ? column.width + 1 : 0;
  return width;
}
constexpr std::size_t kFixedWidth = FixedWidth();

std::string Address(const Row& row) {
  if (row.messages == 0) return std::string();
  return row.address.empty() ? std::string("mailslot") : Printable(row.address);
}

std::string RowLine(const Row& row, std::uint64_t nowMs, std::uint64_t staleMs, std::size_t width,
                    bool listed) {
  const std::size_t room = width > kFixedWidth ? width - kFixedWidth : 0;
  if (row.messages == 0)
    return Cells(
        {row.computer, "", "", "", "", "", StateName(row.state), "", Detail(row, room, listed)});
  return Cells({row.computer, Address(row), StatusLabel(row.code), Clock(row.started),
                Age(nowMs - std::min(nowMs, row.lastMs)), Age(row.lastMs - row.firstMs),
                OutcomeText(row, nowMs, staleMs),
                row.missing != 0 ? std::to_string(row.missing) : "", Detail(row, room, listed)});
}

// A line of the view below the summary, and how many computers it is the first to show.
struct BodyLine {
  std::string text;
  std::size_t computers = 0;
};

// The failed computers by the text of their failure, the largest group first: a line
// "15 x Installation failure ..." and then the names, as many a line as the width takes.
// Lines past `room` are not made: a view of thousands of failures shows only its top.
void AddFailureGroups(const StatusTable& table, std::size_t width, bool listed, std::size_t room,
                      std::vector<BodyLine>* body) {
  // Keyed by views of the rows' own texts, so that a table of many failures copies none of
  // them at each drawing; the labels of failures without a text are kept here.
  std::deque<std::string> labels;
  std::map<std::string_view, std::vector<const Row*>> groups;
  for (const Row& row : table.rows()) {
    if (row.state != MachineState::kFailed) continue;
    std::string_view text = row.failure;
    if (text.empty()) text = labels.emplace_back(StatusLabel(row.code));
    groups[text].push_back(&row);
  }
  std::vector<std::pair<const std::string_view*, std::vector<const Row*>*>> order;
  for (auto& [text, rows] : groups) order.emplace_back(&text, &rows);
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.second->size() > b.second->size();
  });
  constexpr std::string_view kIndent = "     ";
  for (auto& [text, rows] : order) {
    if (body->size() > room) return;
    std::string& head = body->emplace_back().text;
    head = std::to_string(rows->size()) + " x ";
    AppendPrintable(head, text->substr(0, width));
    std::stable_sort(rows->begin(), rows->end(),
                     [](const Row* a, const Row* b) { return a->computer < b->computer; });
    std::string line(kIndent);
    std::size_t names = 0;
    for (const Row* row : *rows) {
      std::string name = row->computer;
      if (!row->otherAddress.empty()) name += " [also from " + Printable(row->otherAddress) + "]";
      if (listed && !row->expected) name += " [not expected]";
      if (names != 0 && line.size() + 1 + name.size() > width) {
        if (body->size() > room) return;
        body->push_back({line, names});
        line = std::string(kIndent);
        names = 0;
      }
      if (names != 0) line += ' ';
      line += name;
      ++names;
    }
    body->push_back({line, names});
  }
  if (!order.empty()) body->emplace_back();
}

}  // namespace

std::string OutcomeText(const Row& row, std::uint64_t nowMs, std::uint64_t staleMs) {
  std::string text = StateName(row.state);
  if (IsStale(row, nowMs, staleMs)) text += ", stale";
  if (EndedWithFailedSteps(row)) {
    text += ", ";
    text += std::to_string(row.failedSteps);
    text += row.failedSteps == 1 ? " step failed" : " steps failed";
  }
  return text;
}

std::string StatusLabel(std::uint32_t code) {
  const char* name = cls::StatusName(code);
  std::string label = std::to_string(code);
  label += ' ';
  label += name != nullptr ? name : "(unknown)";
  return label;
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

std::string SummaryLine(const Summary& s, std::size_t stale, std::size_t failedSteps) {
  std::string line = std::to_string(s.reported);
  line.reserve(128);
  line += s.reported == 1 ? " machine: " : " machines: ";
  const MachineState shown[] = {MachineState::kRunning, MachineState::kInstalled,
                                MachineState::kRestartNeeded, MachineState::kFailed};
  for (MachineState state : shown) {
    if (state != shown[0]) line += ", ";
    line += std::to_string(s.byState[int(state)]);
    line += ' ';
    line += StateName(state);
    if (state == MachineState::kRunning && stale != 0) {
      line += " (";
      line += std::to_string(stale);
      line += " stale)";
    }
  }
  auto clause = [&line](std::size_t n, const char* what) {
    if (n == 0) return;
    line += "; ";
    line += std::to_string(n);
    line += what;
  };
  clause(failedSteps, " installed with failed steps");
  clause(s.byState[int(MachineState::kNotReported)], " not reported");
  clause(s.incomplete, " incomplete");
  clause(s.unexpected, " not expected");
  clause(s.secondAddress, " from a second address");
  return line;
}

namespace {

void AppendMessagesLine(std::string& line, const Summary& s) {
  line += std::to_string(s.messages);
  line += " messages, ";
  line += std::to_string(s.unreadable);
  line += " unreadable";
  if (s.missing != 0) {
    line += ", ";
    line += std::to_string(s.missing);
    line += " missing";
  }
  if (s.overflow != 0) {
    line += ", ";
    line += DroppedText(s);
  }
  if (s.refused != 0) {
    line += ", ";
    line += std::to_string(s.refused);
    line += " refused";
  }
}

}  // namespace

std::string MessagesLine(const Summary& s) {
  std::string line;
  AppendMessagesLine(line, s);
  return line;
}

std::string DroppedText(const Summary& s) {
  std::string text = std::to_string(s.overflow);
  text.reserve(64);
  text += " beyond the table from ";
  if (s.droppedMore) text += "over ";
  text += std::to_string(s.dropped);
  text += s.dropped == 1 && !s.droppedMore ? " computer" : " computers";
  return text;
}

std::vector<std::string> RenderTable(const StatusTable& table, std::uint64_t nowMs,
                                     const std::string& title, const ViewSize& size,
                                     std::uint64_t staleMs) {
  const std::vector<Row>& rows = table.rows();
  const bool listed = table.listed();
  std::size_t stale = 0;
  for (const Row& row : rows) stale += IsStale(row, nowMs, staleMs) ? 1 : 0;
  std::vector<std::string> lines;
  lines.reserve(std::min<std::size_t>(rows.size(), size.height) + 8);
  lines.emplace_back().reserve(title.size() + 96);
  lines.back() += title;
  lines.back() += " | ";
  AppendMessagesLine(lines.back(), table.summary());
  lines.push_back(SummaryLine(table.summary(), stale, table.EndedWithFailedSteps()));
  if (table.summary().unreadable != 0) {
    const Datagram& d = table.lastUnreadable();
    std::string& line = lines.emplace_back("last unreadable, ");
    line += Age(nowMs - std::min(nowMs, table.lastUnreadableAt().ms));
    line += " ago: ";
    line += KindName(d.kind);
    line += ", ";
    line += std::to_string(d.size);
    line += " bytes: ";
    // As far as the width reaches, as with a row's text.
    const std::size_t room = size.width > line.size() ? size.width - line.size() : 0;
    AppendPrintable(line, std::string_view(d.excerpt).substr(0, room));
  }
  lines.emplace_back();

  const std::size_t room = size.height > lines.size() ? size.height - lines.size() : 0;
  std::vector<BodyLine> body;
  AddFailureGroups(table, size.width, listed, room, &body);
  body.push_back({Cells({kColumns[0].header, kColumns[1].header, kColumns[2].header,
                         kColumns[3].header, kColumns[4].header, kColumns[5].header,
                         kColumns[6].header, kColumns[7].header, kColumns[8].header}),
                  0});
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].state != MachineState::kFailed) order.push_back(i);
  // Running computers by the time since their last message, the longest silent first; the
  // others by name. Rows that compare the same keep the table's order.
  std::sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
    const int pa = Attention(rows[a]), pb = Attention(rows[b]);
    if (pa != pb) return pa < pb;
    if (rows[a].state == MachineState::kRunning && rows[a].lastMs != rows[b].lastMs)
      return rows[a].lastMs < rows[b].lastMs;
    const int names = rows[a].computer.compare(rows[b].computer);
    return names != 0 ? names < 0 : a < b;
  });
  // Only as many rows are made as can be shown: a table of many thousands is not drawn.
  for (std::size_t i = 0; i < order.size() && body.size() <= room; ++i)
    body.push_back({RowLine(rows[order[i]], nowMs, staleMs, size.width, listed), 1});
  const std::size_t shown = body.size() <= room ? body.size() : (room > 0 ? room - 1 : 0);
  std::size_t computers = 0;
  for (std::size_t i = 0; i < shown; ++i) {
    lines.push_back(std::move(body[i].text));
    computers += body[i].computers;
  }
  if (shown < body.size())
    lines.push_back("... " + std::to_string(rows.size() - computers) + " more");
  for (std::string& line : lines) {
    if (line.size() > size.width) line.resize(size.width);
    const std::size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
  }
  if (lines.size() > size.height) lines.resize(size.height);
  return lines;
}

}  // namespace statusmon
