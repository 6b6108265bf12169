#include "statusmon/table_view.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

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

// The cells of a line, each cut or filled with blanks to its column's width and followed by
// a blank; the last column takes the rest of the line.
std::string Cells(std::initializer_list<std::string_view> cells) {
  std::string line;
  line.reserve(96);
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

// The product and the text, printable, as far as `room` characters reach: the line is cut to
// the view's width, and a byte is at least one character, so the rest would not be shown.
std::string Detail(const Row& row, std::size_t room) {
  const std::string_view text = row.state == MachineState::kFailed ? row.failure : row.text;
  std::string detail;
  if (!row.product.empty()) {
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

std::string RowLine(const Row& row, std::uint64_t nowMs, std::size_t width) {
  if (row.messages == 0) return Cells({row.computer, "", "", "", StateName(row.state), "", ""});
  const std::size_t room = width > kFixedWidth ? width - kFixedWidth : 0;
  return Cells({row.computer, StatusLabel(row.code), Clock(row.started),
                Age(nowMs - std::min(nowMs, row.lastMs)), StateName(row.state),
                row.missing != 0 ? std::to_string(row.missing) : "", Detail(row, room)});
}

}  // namespace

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

std::string SummaryLine(const Summary& s) {
  std::string line = std::to_string(s.reported);
  line.reserve(96);
  line += s.reported == 1 ? " machine: " : " machines: ";
  const MachineState shown[] = {MachineState::kRunning, MachineState::kInstalled,
                                MachineState::kRestartNeeded, MachineState::kFailed};
  for (MachineState state : shown) {
    if (state != shown[0]) line += ", ";
    line += std::to_string(s.byState[int(state)]);
    line += ' ';
    line += StateName(state);
  }
  if (s.byState[int(MachineState::kNotReported)] != 0) {
    line += "; ";
    line += std::to_string(s.byState[int(MachineState::kNotReported)]);
    line += " not reported";
  }
  if (s.incomplete != 0) {
    line += "; ";
    line += std::to_string(s.incomplete);
    line += " incomplete";
  }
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
                                     const std::string& title, const ViewSize& size) {
  const std::vector<Row>& rows = table.rows();
  std::vector<std::string> lines;
  lines.reserve(rows.size() + 6);
  lines.emplace_back().reserve(title.size() + 96);
  lines.back() += title;
  lines.back() += " | ";
  AppendMessagesLine(lines.back(), table.summary());
  lines.push_back(SummaryLine(table.summary()));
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
  lines.push_back(
      Cells({kColumns[0].header, kColumns[1].header, kColumns[2].header, kColumns[3].header,
             kColumns[4].header, kColumns[5].header, kColumns[6].header}));

  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Rows that compare the same keep the table's order.
  std::sort(order.begin(), order.end(), [&rows](std::size_t a, std::size_t b) {
    int pa = Attention(rows[a].state), pb = Attention(rows[b].state);
    if (pa != pb) return pa < pb;
    const int names = rows[a].computer.compare(rows[b].computer);
    return names != 0 ? names < 0 : a < b;
  });
  std::size_t room = size.height > lines.size() ? size.height - lines.size() : 0;
  std::size_t shown = order.size() <= room ? order.size() : (room > 0 ? room - 1 : 0);
  for (std::size_t i = 0; i < shown; ++i)
    lines.push_back(RowLine(rows[order[i]], nowMs, size.width));
  if (shown < order.size())
    lines.push_back("... " + std::to_string(order.size() - shown) + " more");
  for (std::string& line : lines) {
    if (line.size() > size.width) line.resize(size.width);
    const std::size_t end = line.find_last_not_of(' ');
    line.resize(end == std::string::npos ? 0 : end + 1);
  }
  if (lines.size() > size.height) lines.resize(size.height);
  return lines;
}

}  // namespace statusmon
