// Status messages to a master setup or a status host.
//
// Transports: a host that is empty or names this computer is reached through the local
// mailslot, \\.\mailslot\SetupStatus, with the message at its full size. Another computer
// gets each message twice, cut to kRemoteMessageBytes: as a mailslot message to
// \\<host>\mailslot\SetupStatus (the way older monitors listen; it rides on NetBIOS
// datagrams, which current Windows turns off) and as one UDP datagram to the host's port
// (kStatusUdpPort unless the host is named "HOST:PORT"). Sending never waits for an answer
// and never fails the launcher: nobody listening is not an error.
//
// Layout of a message (8-bit text, fields separated by a TAB, no terminating zero):
//   SETUPSTATUS 2 <form> <code> <level> <product> <source> <text> <position> <level2> <sender>
//               <run> <sequence>
// form is S (code and level only), T (with text), P (with product code and text) or
// H (heartbeat: source, text and two progress numbers); fields a form does not carry are
// empty. In text fields a backslash, TAB, CR and LF are written \\, \t, \r and \n.
// sender is the sending computer's name; run names this run of the launcher (8 hex
// digits) and sequence numbers its messages to one destination from 1, so that a monitor
// sees what went missing. Layout 1 is layout 2 without its last two fields: the fields are
// only ever appended, and DecodeStatus reads both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace cls {

constexpr const char* kStatusMailslotName = "SetupStatus";
// The UDP port a status host listens on unless its name gives another.
constexpr std::uint16_t kStatusUdpPort = 52431;
// The most a mailslot message to another computer may hold; a longer one is lost whole.
constexpr std::size_t kRemoteMessageBytes = 424;

struct StatusMessage {
  char form = 'S';
  std::uint32_t code = 0;
  std::uint32_t level = 0;
  std::string productCode;
  std::string source;
  std::string text;
  std::uint32_t position = 0;
  std::uint32_t level2 = 0;
  std::string sender;
  std::string run;             // empty in a message of layout 1
  std::uint32_t sequence = 0;  // from 1; 0 in a message of layout 1
};

std::string EncodeStatus(const StatusMessage& message);
// The message encoded in at most maxBytes: its text cut first, then, should the rest still
// not fit, its product code, source and sender, each on a character boundary of the ANSI
// code page and never inside an escape. Codes, level, numbers, run and sequence stay whole.
std::string EncodeStatusToFit(const StatusMessage& message, std::size_t maxBytes);
std::optional<StatusMessage> DecodeStatus(const std::string& data);
// One line for a person watching: code, level and the fields the form carries.
std::string DescribeStatus(const StatusMessage& message);

class CRemoteMailslot {
 public:
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& text);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& productCode, const std::string& text);
  static void SendStatus(const std::string& host, std::uint32_t code, std::uint32_t level,
                         const std::string& source, const std::string& text, std::uint32_t position,
                         std::uint32_t level2);

  // The mailslot path that a message for `host` is written to.
  static std::string SlotPathFor(const std::string& host);
};

// A status host as /r<host> or HOST.INI name it: "NAME", "NAME:PORT", "[IPv6]:PORT" or a
// bare IPv6 address. A port that is not a number from 1 to 65535 leaves the default.
struct StatusHost {
  std::string name;
  std::uint16_t port = kStatusUdpPort;
};
StatusHost SplitStatusHost(const std::string& host);

}  // namespace cls
