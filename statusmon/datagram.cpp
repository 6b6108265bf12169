/*
 * Sorts each received datagram into exactly one kind, by checks in a fixed order, and makes a line
 * a person can read from it. ReadDatagram keeps either the decoded message or a short excerpt.
 * DescribeDatagram formats that through AppendPrintable for control bytes and EscapeC1 for bytes
 * 0x80-0x9F.
 */
#include "statusmon/datagram.h"

#include <cstring>

namespace statusmon {

namespace {

// The bytes that no text holds but NUL: the control characters other than the tab, and DEL.
constexpr char kNotText[] =
    "\x01\x02\x03\x04\x05\x06\x07\x08\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
    "\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f";

bool IsText(const std::string& data) {
  // strcspn stops at the first of them or at a NUL, which no text holds either.
  return std::strcspn(data.c_str(), kNotText) == data.size();
}

// Counts tabs but stops as soon as `most` are found, so a long run of tabs is not walked to its
// end. With most 3, two tabs give true and five give false.
bool HasFewerTabs(const std::string& data, std::size_t most) {
  std::size_t tabs = 0;
  for (std::size_t at = data.find('\t'); at != std::string::npos && tabs < most;
       at = data.find('\t', at + 1))
    ++tabs;
  return tabs < most;
}

}  // namespace

Datagram ReadDatagram(const std::string& data) {
  Datagram d;
  d.size = data.size();
  // The length check comes first, so an oversized datagram is neither scanned nor decoded. A
  // decoded message of an unknown form is named as such, but its fields are not kept.
  if (data.size() > kMaxStatusBytes) {
    d.kind = DatagramKind::kTooLong;
  } else if (!IsText(data)) {
    d.kind = DatagramKind::kNotText;
  } else if (std::optional<cls::StatusMessage> m = cls::DecodeStatus(data)) {
    d.kind = cls::IsKnownStatusForm(m->form) ? DatagramKind::kStatus : DatagramKind::kUnknownForm;
    if (d.kind == DatagramKind::kStatus) d.message = std::move(*m);
  } else if (data.rfind(cls::kStatusMarker, 0) == 0 &&
             HasFewerTabs(data, cls::kStatusFieldsLayout1 - 1)) {
    // The text starts with the status marker but has fewer tabs than a complete message's fields
    // need, one tab between each pair of fields. It is taken as cut short rather than as foreign
    // text.
    d.kind = DatagramKind::kCut;
  } else {
    d.kind = DatagramKind::kNotStatus;
  }
  if (d.kind != DatagramKind::kStatus) d.excerpt.assign(data, 0, kExcerptBytes);
  return d;
}

const char* KindName(DatagramKind kind) {
  switch (kind) {
    case DatagramKind::kStatus:
      return "status";
    case DatagramKind::kTooLong:
      return "too long";
    case DatagramKind::kNotText:
      return "not text";
    case DatagramKind::kCut:
      return "cut";
    case DatagramKind::kUnknownForm:
      return "unknown form";
    case DatagramKind::kNotStatus:
      break;
  }
  return "not a status message";
}

std::string DescribeDatagram(const Datagram& d) {
  if (d.kind == DatagramKind::kStatus) return EscapeC1(cls::DescribeStatus(d.message));
  std::string line = d.kind == DatagramKind::kNotStatus ? "raw" : KindName(d.kind);
  line += ": ";
  AppendPrintable(line, d.excerpt);
  // The byte count is added only when the excerpt was cut. A 500-byte datagram shows its first 160
  // bytes, then " ... (500 bytes)".
  if (d.excerpt.size() < d.size) {
    line += " ... (";
    line += std::to_string(d.size);
    line += " bytes)";
  }
  return EscapeC1(line);
}

std::string EscapeC1(std::string_view line) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(line.size());
  for (char byte : line) {
    const unsigned char c = static_cast<unsigned char>(byte);
    // Only 0x80-0x9F change, each becoming four characters: 0x9B becomes \x9b. Bytes above 0x9F
    // pass as they are.
    if (c < 0x80 || c > 0x9f) {
      out += byte;
      continue;
    }
    const char hex[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    out.append(hex, sizeof hex);
  }
  return out;
}

std::string Printable(std::string_view data) {
  std::string out;
  AppendPrintable(out, data);
  return out;
}

void AppendPrintable(std::string& out, std::string_view data) {
  static const char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + data.size());
  std::size_t plain = 0;  // the start of the printable bytes not yet appended
  for (std::size_t i = 0; i < data.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    // Bytes from 0x80 up count as printable here. A run of printable bytes is appended in one call
    // when a control byte or the end is reached. Other controls become lower-case \xNN, so 0x1B
    // gives \x1b.
    if (c >= 0x20 && c != 0x7f) continue;
    out.append(data.data() + plain, i - plain);
    plain = i + 1;
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      const char hex[] = {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
      out.append(hex, sizeof hex);
    }
  }
  out.append(data.data() + plain, data.size() - plain);
}

}  // namespace statusmon
