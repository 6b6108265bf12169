/*
 * Builds the monitor's JSON lines by appending everything into one growing string. Small helpers
 * write a quoted string, a number, a boolean or a time after a ,"key": prefix, and MessageJson and
 * SummaryJson call them in a fixed member order. Since Key always writes a leading comma, each
 * object's first member is written by hand. Strings go through AppendJson, which picks the bytes
 * needing an escape from a table built at compile time.
 */
#include "statusmon/json_lines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "cls/status_codes.h"

namespace statusmon {

namespace {

// Every part of a line is appended to the line where it is made, not built as a string of its
// own and joined.

// The bytes a JSON text holds as themselves: the printable 7-bit characters but the quote
// and the backslash. Looked up, as the bytes of every text pass here.
constexpr std::array<bool, 256> kPlainInJson = [] {
  // Every control byte and every byte from 0x80 up stays false, so each of them is escaped.
  std::array<bool, 256> plain{};
  for (std::size_t c = 0x20; c < 0x7f; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

void AppendJson(std::string& out, std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() + 2);
  out += '"';
  // Runs of plain bytes are copied with one append each time a byte needs escaping, and once more
  // at the end.
  std::size_t plain = 0;  // the start of the bytes not yet appended that need no escape
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (kPlainInJson[c]) continue;
    out.append(bytes.data() + plain, i - plain);
    plain = i + 1;
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(escaped, sizeof escaped);
    }
  }
  out.append(bytes.data() + plain, bytes.size() - plain);
  out += '"';
}

void AppendNumber(std::string& out, std::uint64_t value) {
  // Twenty-four chars hold all 20 digits of the largest 64-bit value, so to_chars has room, and
  // ptr marks the end of the digits.
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// ,"key": ahead of a member's value (every member but an object's first).
void Key(std::string& out, const char* key) {
  out += ",\"";
  out += key;
  out += "\":";
}

void Member(std::string& out, const char* key, std::uint64_t value) {
  Key(out, key);
  AppendNumber(out, value);
}

void Member(std::string& out, const char* key, std::string_view text) {
  Key(out, key);
  AppendJson(out, text);
}

void Flag(std::string& out, const char* key, bool value) {
  Key(out, key);
  out += value ? "true" : "false";
}

// The status code's name, null for a code the launcher never sends.
void NameMember(std::string& out, std::uint32_t code) {
  Key(out, "name");
  const char* name = cls::StatusName(code);
  if (name != nullptr)
    AppendJson(out, name);
  else
    out += "null";
}

void AppendTime(std::string& out, const os::LocalTime& t) {
  // ISO 8601, UTC, to the second.
  char text[40];
  // Each field is reduced modulo its width, so the text, quotes included, always fits the 40-byte
  // buffer. A year of 10123 would print as 0123.
  std::snprintf(text, sizeof text, "\"%04u-%02u-%02uT%02u:%02u:%02uZ\"", unsigned(t.year % 10000),
                unsigned(t.month % 100), unsigned(t.day % 100), unsigned(t.hour % 100),
                unsigned(t.minute % 100), unsigned(t.second % 100));
  out += text;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  std::string out;
  AppendJson(out, bytes);
  return out;
}

namespace {

// What the table did not take a datagram for, null when it took it.
void IgnoredMember(std::string& out, Fate fate) {
  Key(out, "ignored");
  // Null is written for kUnreadable and for any fate FateName gives no name. Every other fate is
  // written as its name in quotes.
  const char* name = fate == Fate::kUnreadable ? nullptr : FateName(fate);
  if (name != nullptr)
    AppendJson(out, name);
  else
    out += "null";
}

}  // namespace

std::string MessageJson(const Datagram& d, const Arrival& at, Fate fate) {
  // The first member is written by hand, without Key's comma. The reserve allows 256 bytes for the
  // members plus the two texts that can be long.
  std::string out = "{\"time\":";
  out.reserve(256 + d.excerpt.size() + d.message.text.size());
  AppendTime(out, at.utc);
  Member(out, "ms", at.ms);
  Key(out, "from");
  if (at.from.empty())
    out += "null";
  else
    AppendJson(out, at.from);
  Member(out, "kind", KindName(d.kind));
  if (d.kind != DatagramKind::kStatus) {
    // For a datagram that is no status message, computer, code, level, name and text are written
    // as null, and size and excerpt come instead. Form, product, run, sequence and repeat do not
    // appear at all.
    out += ",\"computer\":null,\"code\":null,\"level\":null,\"name\":null,\"text\":null";
    Member(out, "size", d.size);
    Member(out, "excerpt", d.excerpt);
    IgnoredMember(out, fate);
    out += '}';
    return out;
  }
  const cls::StatusMessage& m = d.message;
  Member(out, "computer", m.sender);
  Member(out, "code", m.code);
  Member(out, "level", m.level);
  NameMember(out, m.code);
  Key(out, "form");
  // The form is one character copied without escaping. Only known forms get here, because
  // ReadDatagram gives kStatus to no other.
  out += '"';
  out += m.form;
  out += '"';
  Member(out, "product", m.productCode);
  Member(out, "text", m.text);
  if (m.form == 'H') {
    Member(out, "source", m.source);
    Member(out, "position", m.position);
    Member(out, "level2", m.level2);
  }
  // A sequence of 0 writes both run and sequence as null.
  if (m.sequence != 0) {
    Member(out, "run", m.run);
    Member(out, "sequence", m.sequence);
  } else {
    out += ",\"run\":null,\"sequence\":null";
  }
  Flag(out, "repeat", fate == Fate::kRepeat);
  IgnoredMember(out, fate);
  out += '}';
  return out;
}

namespace {

void TimeMember(std::string& out, const char* key, const os::LocalTime& t) {
  Key(out, key);
  AppendTime(out, t);
}

}  // namespace

std::string SummaryJson(const StatusTable& table, std::uint64_t nowMs, std::uint64_t staleMs) {
  const Summary& s = table.summary();
  std::string out = "{\"summary\":true";
  out.reserve(512 + 320 * table.rows().size());
  const Verdict verdict = table.Judge();
  Flag(out, "ok", verdict == Verdict::kAllWell);
  Member(out, "reported", s.reported);
  // Writes one count per machine state, keyed by the state's name with spaces turned to
  // underscores. The replace starts at `name`, so only the name just appended is changed, not the
  // text before it.
  for (int state = 0; state < kMachineStates; ++state) {
    // The state's name as a key: "restart_needed".
    out += ",\"";
    const std::size_t name = out.size();
    out += StateName(MachineState(state));
    std::replace(out.begin() + std::ptrdiff_t(name), out.end(), ' ', '_');
    out += "\":";
    AppendNumber(out, s.byState[state]);
  }
  Member(out, "messages", s.messages);
  Member(out, "unreadable", s.unreadable);
  Member(out, "beyond_table", s.overflow);
  Member(out, "dropped_computers", s.dropped);
  Flag(out, "dropped_more", s.droppedMore);
  Member(out, "missing", s.missing);
  Member(out, "incomplete", s.incomplete);
  Member(out, "repeated", s.repeated);
  std::size_t stale = 0;
  // Staleness is worked out for every row at nowMs rather than kept in the summary.
  for (const Row& row : table.rows()) stale += IsStale(row, nowMs, staleMs) ? 1 : 0;
  Member(out, "failed_steps", table.EndedWithFailedSteps());
  Member(out, "stale", stale);
  Member(out, "not_expected", s.unexpected);
  Member(out, "second_address", s.secondAddress);
  Member(out, "refused", s.refused);
  Member(out, "first_ms", s.firstMs);
  Member(out, "last_ms", s.lastMs);
  if (s.any) {
    TimeMember(out, "first_time", s.firstUtc);
    TimeMember(out, "last_time", s.lastUtc);
  } else {
    out += ",\"first_time\":null,\"last_time\":null";
  }
  out += ",\"machines\":[";
  bool first = true;
  for (const Row& row : table.rows()) {
    if (!first) out += ',';
    first = false;
    out += "{\"computer\":";
    AppendJson(out, row.computer);
    Member(out, "state", StateName(row.state));
    // The member "expected":false appears only when the table has an expected list and this row is
    // not on it. The value true is never written.
    if (table.listed() && !row.expected) Flag(out, "expected", false);
    // A row with no messages gets only its computer and state. Every other member needs at least
    // one message.
    if (row.messages != 0) {
      Key(out, "address");
      if (row.address.empty())
        out += "null";
      else
        AppendJson(out, row.address);
      if (!row.otherAddress.empty()) {
        Member(out, "other_address", row.otherAddress);
        Member(out, "other_messages", row.otherMessages);
      }
      Member(out, "code", row.code);
      Member(out, "level", row.level);
      NameMember(out, row.code);
      Member(out, "product", row.product);
      Member(out, "text", row.text);
      Member(out, "failure", row.failure);
      Member(out, "messages", row.messages);
      Member(out, "missing", row.missing);
      Member(out, "failed_steps", row.failedSteps);
      // The stale flag is written only when a staleMs was given. The duration is the row's last
      // message time minus its first.
      if (staleMs != 0) Flag(out, "stale", IsStale(row, nowMs, staleMs));
      Member(out, "first_ms", row.firstMs);
      Member(out, "last_ms", row.lastMs);
      Member(out, "duration_ms", row.lastMs - row.firstMs);
      TimeMember(out, "first_time", row.firstUtc);
      TimeMember(out, "last_time", row.lastUtc);
    }
    out += '}';
  }
  out += "]}";
  return out;
}

}  // namespace statusmon
