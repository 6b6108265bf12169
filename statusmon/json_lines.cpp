#include "statusmon/json_lines.h"

#include <cstdio>

#include "cls/status_codes.h"

namespace statusmon {

namespace {

std::string Number(std::uint64_t value) { return std::to_string(value); }

std::string Name(std::uint32_t code) {
  const char* name = cls::StatusName(code);
  return name != nullptr ? JsonString(name) : "null";
}

std::string Time(const os::LocalTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "\"%04u-%02u-%02uT%02u:%02u:%02uZ\"", unsigned(t.year % 10000),
                unsigned(t.month % 100), unsigned(t.day % 100), unsigned(t.hour % 100),
                unsigned(t.minute % 100), unsigned(t.second % 100));
  return text;
}

}  // namespace

std::string JsonString(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

std::string MessageJson(const Datagram& d, const Arrival& at, bool repeat) {
  std::string out = "{\"time\":" + Time(at.utc) + ",\"ms\":" + Number(at.ms) +
                    ",\"kind\":" + JsonString(KindName(d.kind));
  if (d.kind != DatagramKind::kStatus) {
    return out +
           ",\"computer\":null,\"code\":null,\"level\":null,\"name\":null,\"text\":null,"
           "\"size\":" +
           Number(d.size) + ",\"excerpt\":" + JsonString(d.excerpt) + "}";
  }
  const cls::StatusMessage& m = d.message;
  out += ",\"computer\":" + JsonString(m.sender) + ",\"code\":" + Number(m.code) +
         ",\"level\":" + Number(m.level) + ",\"name\":" + Name(m.code) + ",\"form\":\"" + m.form +
         "\",\"product\":" + JsonString(m.productCode) + ",\"text\":" + JsonString(m.text);
  if (m.form == 'H') {
    out += ",\"source\":" + JsonString(m.source) + ",\"position\":" + Number(m.position) +
           ",\"level2\":" + Number(m.level2);
  }
  if (m.sequence != 0)
    out += ",\"run\":" + JsonString(m.run) + ",\"sequence\":" + Number(m.sequence);
  else
    out += ",\"run\":null,\"sequence\":null";
  return out + ",\"repeat\":" + (repeat ? "true" : "false") + "}";
}

std::string SummaryJson(const StatusTable& table) {
  const Summary& s = table.summary();
  std::string out = "{\"summary\":true,\"ok\":";
  out += table.AllEndedWell() && table.NothingLost() ? "true" : "false";
  out += ",\"reported\":" + Number(s.reported);
  for (int state = 0; state < kMachineStates; ++state) {
    std::string key = StateName(MachineState(state));
    for (char& c : key)
      if (c == ' ') c = '_';
    out += ",\"" + key + "\":" + Number(s.byState[state]);
  }
  out += ",\"messages\":" + Number(s.messages) + ",\"unreadable\":" + Number(s.unreadable) +
         ",\"beyond_table\":" + Number(s.overflow) + ",\"dropped_computers\":" + Number(s.dropped) +
         ",\"dropped_more\":" + (s.droppedMore ? "true" : "false") +
         ",\"missing\":" + Number(s.missing) + ",\"incomplete\":" + Number(s.incomplete) +
         ",\"repeated\":" + Number(s.repeated) + ",\"first_ms\":" + Number(s.firstMs) +
         ",\"last_ms\":" + Number(s.lastMs) + ",\"machines\":[";
  bool first = true;
  for (const Row& row : table.rows()) {
    out += first ? "" : ",";
    first = false;
    out += "{\"computer\":" + JsonString(row.computer) +
           ",\"state\":" + JsonString(StateName(row.state));
    if (row.messages != 0) {
      out += ",\"code\":" + Number(row.code) + ",\"level\":" + Number(row.level) +
             ",\"name\":" + Name(row.code) + ",\"product\":" + JsonString(row.product) +
             ",\"text\":" + JsonString(row.text) + ",\"failure\":" + JsonString(row.failure) +
             ",\"messages\":" + Number(row.messages) + ",\"missing\":" + Number(row.missing) +
             ",\"first_ms\":" + Number(row.firstMs) + ",\"last_ms\":" + Number(row.lastMs);
    }
    out += "}";
  }
  return out + "]}";
}

}  // namespace statusmon
