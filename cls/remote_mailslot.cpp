#include "cls/remote_mailslot.h"

#include <atomic>
#include <cstdio>

#include "cls/status_message.h"
#include "cls/status_udp.h"
#include "fw/buffers.h"
#include "fw/text.h"
#include "os/system.h"

namespace cls {

namespace {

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
  SendStatusDatagram(host, data);
}

}  // namespace

std::string CRemoteMailslot::SlotPathFor(const std::string& host) {
  const std::string name = SplitStatusHost(host).name;
  return "\\\\" + (IsThisComputer(name) ? std::string(".") : name) + "\\mailslot\\" +
         kStatusMailslotName;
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
