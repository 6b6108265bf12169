#include "cls/remote_mailslot.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "fw/buffers.h"
#include "fw/text.h"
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
constexpr std::size_t kMostFields = 13;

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

bool IsThisComputer(const std::string& host) {
  if (host.empty() || host == ".") return true;
  std::optional<std::string> self = os::sys().ComputerName(fw::kPathBuffer);
  return self && fw::EqualsNoCase(host, *self);
}

// This run's name in its messages: the tick count of its first message, which two runs on
// one computer do not share. Set once, whichever thread sends first.
std::string RunTag() {
  static std::atomic<std::uint64_t> tag{0};
  std::uint64_t expected = 0;
  const std::uint64_t mine = (1ull << 32) | os::sys().TickCount();
  tag.compare_exchange_strong(expected, mine);
  char text[16];
  std::snprintf(text, sizeof text, "%08x", unsigned(tag.load() & 0xFFFFFFFFu));
  return text;
}

// Messages are numbered per destination: the heartbeat goes to this computer while the
// rest of the run may go to a status host, and each must see its own numbers without gaps.
std::uint32_t NextSequence(bool local) {
  static std::atomic<std::uint32_t> toThisComputer{0}, toStatusHost{0};
  return ++(local ? toThisComputer : toStatusHost);
}

void Send(const std::string& hostText, const StatusMessage& message) {
  os::System& sys = os::sys();
  const StatusHost host = SplitStatusHost(hostText);
  const bool local = IsThisComputer(host.name);
  StatusMessage stamped = message;
  stamped.sender = sys.ComputerName(fw::kPathBuffer).value_or("");
  stamped.run = RunTag();
  stamped.sequence = NextSequence(local);
  if (local) {
    sys.WriteMailslot(CRemoteMailslot::SlotPathFor(hostText), EncodeStatus(stamped));
    return;
  }
  const std::string data = EncodeStatusToFit(stamped, kRemoteMessageBytes);
  sys.WriteMailslot(CRemoteMailslot::SlotPathFor(hostText), data);
  sys.SendDatagram(host.name, host.port, data);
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
  // Layout 1 has eleven fields; layout 2 appends the run and the sequence number.
  std::string_view f[kMostFields];
  const std::size_t fields = SplitTabs(data, f);
  const bool layout2 = fields == 13 && f[1] == "2";
  if (!layout2 && (fields != 11 || f[1] != "1")) return std::nullopt;
  if (f[0] != "SETUPSTATUS" || f[2].size() != 1) return std::nullopt;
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

std::string CRemoteMailslot::SlotPathFor(const std::string& host) {
  const std::string name = SplitStatusHost(host).name;
  return "\\\\" + (IsThisComputer(name) ? std::string(".") : name) + "\\mailslot\\" +
         kStatusMailslotName;
}

StatusHost SplitStatusHost(const std::string& host) {
  StatusHost split;
  split.name = host;
  std::string port;
  if (!host.empty() && host[0] == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string::npos) return split;
    split.name = host.substr(1, close - 1);
    if (host.compare(close + 1, 1, ":") == 0) port = host.substr(close + 2);
  } else if (std::count(host.begin(), host.end(), ':') == 1) {
    const std::size_t colon = host.find(':');
    split.name = host.substr(0, colon);
    port = host.substr(colon + 1);
  }
  std::uint32_t number = 0;
  if (ParseNumber(port, &number) && number >= 1 && number <= 65535)
    split.port = std::uint16_t(number);
  return split;
}

namespace {

StatusMessage Headed(char form, std::uint32_t code, std::uint32_t level) {
  StatusMessage m;
  m.form = form;
  m.code = code;
  m.level = level;
  return m;
}

}  // namespace

void CRemoteMailslot::SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level) {
  Send(host, Headed('S', code, level));
}

void CRemoteMailslot::SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                                 const std::string& text) {
  StatusMessage m = Headed('T', code, level);
  m.text = text;
  Send(host, m);
}

void CRemoteMailslot::SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                                 const std::string& productCode, const std::string& text) {
  StatusMessage m = Headed('P', code, level);
  m.productCode = productCode;
  m.text = text;
  Send(host, m);
}

void CRemoteMailslot::SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                                 const std::string& source, const std::string& text,
                                 std::uint32_t position, std::uint32_t level2) {
  StatusMessage m = Headed('H', code, level);
  m.source = source;
  m.text = text;
  m.position = position;
  m.level2 = level2;
  Send(host, m);
}

}  // namespace cls
