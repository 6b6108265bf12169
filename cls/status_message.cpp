#include "cls/status_message.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "os/system.h"

namespace cls {

namespace {

const char* EscapeOf(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    case '\n':
      return "\\n";
    default:
      return nullptr;
  }
}

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    const char* escaped = EscapeOf(c);
    if (escaped != nullptr)
      out += escaped;
    else
      out += c;
  }
  return out;
}

// The longest start of `text` whose escaped form holds at most `budget` bytes, ending on a
// character boundary: a lead byte and its trail byte stay together, an escape whole.
std::string CutEscaped(const std::string& text, std::size_t budget) {
  os::System& sys = os::sys();
  std::size_t used = 0, i = 0;
  while (i < text.size()) {
    std::size_t length = 1;
    if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size()) length = 2;
    std::size_t cost = 0;  // escaped byte by byte, as Escape writes it
    for (std::size_t k = i; k < i + length; ++k) cost += EscapeOf(text[k]) != nullptr ? 2 : 1;
    if (used + cost > budget) break;
    used += cost;
    i += length;
  }
  return text.substr(0, i);
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // Plain runs are copied whole; a backslash takes the character after it.
    const std::size_t escape = std::min(text.find('\\', i), text.size());
    out.append(text.data() + i, escape - i);
    if (escape + 1 >= text.size()) {
      out.append(text.data() + escape, text.size() - escape);
      break;
    }
    const char c = text[escape + 1];
    out += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
    i = escape + 2;
  }
  return out;
}

// The most fields a status message has (layout 2).
constexpr std::size_t kMostFields = kStatusFieldsLayout1 + 2;

// `data` split at its tabs into `fields`: how many fields it has, or 0 when it has more
// than kMostFields. The fields are views of `data`, nothing is copied.
std::size_t SplitTabs(const std::string& data, std::string_view (&fields)[kMostFields]) {
  const char* start = data.data();
  const char* const end = start + data.size();
  for (std::size_t count = 0; count < kMostFields; ++count) {
    const char* tab = static_cast<const char*>(std::memchr(start, '\t', std::size_t(end - start)));
    fields[count] = std::string_view(start, std::size_t((tab != nullptr ? tab : end) - start));
    if (tab == nullptr) return count + 1;
    start = tab + 1;
  }
  return 0;
}

bool ParseNumber(std::string_view text, std::uint32_t* value) {
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
  }
  if (v > 0xFFFFFFFFull) return false;
  *value = std::uint32_t(v);
  return true;
}

}  // namespace

std::string EncodeStatus(const StatusMessage& m) {
  // A message without a number is written in layout 1, as a sender of that layout would.
  std::string out = m.sequence == 0 ? "SETUPSTATUS\t1\t" : "SETUPSTATUS\t2\t";
  out += m.form;
  out += '\t' + std::to_string(m.code) + '\t' + std::to_string(m.level);
  out += '\t' + Escape(m.productCode) + '\t' + Escape(m.source) + '\t' + Escape(m.text);
  out += '\t' + std::to_string(m.position) + '\t' + std::to_string(m.level2);
  out += '\t' + Escape(m.sender);
  if (m.sequence != 0) out += '\t' + Escape(m.run) + '\t' + std::to_string(m.sequence);
  return out;
}

std::string EncodeStatusToFit(const StatusMessage& message, std::size_t maxBytes) {
  StatusMessage m = message;
  std::string encoded = EncodeStatus(m);
  // The text goes first; the computer it comes from, last. A message read from another
  // sender may carry any run tag; this launcher's own are short.
  for (std::string StatusMessage::*field :
       {&StatusMessage::text, &StatusMessage::productCode, &StatusMessage::source,
        &StatusMessage::run, &StatusMessage::sender}) {
    if (encoded.size() <= maxBytes) break;
    const std::size_t others = encoded.size() - Escape(m.*field).size();
    m.*field = CutEscaped(m.*field, maxBytes > others ? maxBytes - others : 0);
    encoded = EncodeStatus(m);
  }
  return encoded;
}

std::optional<StatusMessage> DecodeStatus(const std::string& data) {
  // Layout 2 appends the run and the sequence number to the fields of layout 1.
  std::string_view f[kMostFields];
  const std::size_t fields = SplitTabs(data, f);
  const bool layout2 = fields == kMostFields && f[1] == "2";
  if (!layout2 && (fields != kStatusFieldsLayout1 || f[1] != "1")) return std::nullopt;
  if (f[0] != kStatusMarker || f[2].size() != 1) return std::nullopt;
  StatusMessage m;
  m.form = f[2][0];
  if (!ParseNumber(f[3], &m.code) || !ParseNumber(f[4], &m.level) ||
      !ParseNumber(f[8], &m.position) || !ParseNumber(f[9], &m.level2))
    return std::nullopt;
  m.productCode = Unescape(f[5]);
  m.source = Unescape(f[6]);
  m.text = Unescape(f[7]);
  m.sender = Unescape(f[10]);
  if (layout2) {
    if (!ParseNumber(f[12], &m.sequence) || m.sequence == 0) return std::nullopt;
    m.run = Unescape(f[11]);
  }
  return m;
}

bool IsKnownStatusForm(char form) {
  return form == 'S' || form == 'T' || form == 'P' || form == 'H';
}

std::string DescribeStatus(const StatusMessage& m) {
  std::string line = "code=" + std::to_string(m.code) + " level=" + std::to_string(m.level);
  // Every text escaped as in the message, so that no sender can break or forge a line.
  if (m.form == 'P') line += " product=" + Escape(m.productCode);
  if (m.form == 'H')
    line += " source=" + Escape(m.source) + " position=" + std::to_string(m.position) +
            " level2=" + std::to_string(m.level2);
  if (m.form != 'S') line += " text=\"" + Escape(m.text) + "\"";
  if (!m.sender.empty()) line += " from=" + Escape(m.sender);
  return line;
}

}  // namespace cls
