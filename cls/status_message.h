// The status message: what the launcher tells a master setup or a status host, as one
// datagram of 8-bit text. The launcher encodes it (cls/remote_mailslot.h sends it) and the
// status monitor decodes it; both use this codec alone.
//
// Layout of a message (fields separated by a TAB, no terminating zero):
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

// The first field of every status message.
constexpr const char* kStatusMarker = "SETUPSTATUS";
// The fields of a message of layout 1; layout 2 appends two.
constexpr std::size_t kStatusFieldsLayout1 = 11;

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
// The message in `data`, of either layout; nullopt when `data` is not in the layout. A form
// letter outside the four is decoded as it stands (IsKnownStatusForm tells it).
std::optional<StatusMessage> DecodeStatus(const std::string& data);
// Whether a form letter is one of the four that have a meaning (S, T, P, H).
bool IsKnownStatusForm(char form);
// One line for a person watching: code, level and the fields the form carries.
std::string DescribeStatus(const StatusMessage& message);

}  // namespace cls
