// What arrives on the status mailslot, read without trusting it: any computer of the domain
// may write to the slot, any bytes of any length. A datagram is a status message of the
// layout in cls/status_message.h, or it is kept only as a short, printable excerpt with the
// reason it is not one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cls/status_message.h"

namespace statusmon {

enum class DatagramKind {
  kStatus,       // a status message of a known form
  kTooLong,      // longer than any launcher sends
  kNotText,      // holds control bytes (a NUL, a line end, ...), so it is no message of ours
  kCut,          // the start of a status message, fields missing
  kUnknownForm,  // a status message of a form letter that has no meaning
  kNotStatus,    // text, but not in the layout
};

// The longest datagram taken as a status message. A launcher's longest is a catalogue text
// of 519 bytes, escaped to at most twice that, with a product code and a computer name.
constexpr std::size_t kMaxStatusBytes = 4096;
// How much of a datagram that is no status message is kept to be shown.
constexpr std::size_t kExcerptBytes = 160;

struct Datagram {
  DatagramKind kind = DatagramKind::kNotStatus;
  cls::StatusMessage message;  // kind kStatus
  std::size_t size = 0;        // bytes received
  std::string excerpt;         // other kinds: the first kExcerptBytes bytes
};

Datagram ReadDatagram(const std::string& data);

// "status", "too long", "not text", "cut", "unknown form", "not a status message".
const char* KindName(DatagramKind kind);

// One line for a person watching: DescribeStatus of a status message; otherwise the kind
// and the excerpt, "raw: <data>" for text that is not in the layout. Bytes 0x80-0x9F are
// written \xNN too (EscapeC1): a terminal that reads the line as ISO 8859 or with 8-bit
// controls takes them for controls (0x9B starts a sequence as ESC [ does).
std::string DescribeDatagram(const Datagram& datagram);

// `line` with the bytes 0x80-0x9F written \xNN, for a line that goes to a file or a pipe.
// The live table keeps them: a console draws them as characters of its code page (lead
// bytes of code page 932 among them).
std::string EscapeC1(std::string_view line);

// Control bytes made visible (\t, \r, \n, \xNN), so that the text stays on one line and
// cannot move a console's cursor.
std::string Printable(std::string_view data);
// Printable(data) appended to `out`, for a line made of several parts.
void AppendPrintable(std::string& out, std::string_view data);

}  // namespace statusmon
