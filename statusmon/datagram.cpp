#include "statusmon/datagram.h"

#include <algorithm>

namespace statusmon {

namespace {

constexpr char kMarker[] = "SETUPSTATUS";
constexpr std::size_t kStatusFields = 11;

bool IsText(const std::string& data) {
  return std::none_of(data.begin(), data.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7f;
  });
}

bool KnownForm(char form) { return form == 'S' || form == 'T' || form == 'P' || form == 'H'; }

}  // namespace

Datagram ReadDatagram(const std::string& data) {
  Datagram d;
  d.size = data.size();
  if (data.size() > kMaxStatusBytes) {
    d.kind = DatagramKind::kTooLong;
  } else if (!IsText(data)) {
    d.kind = DatagramKind::kNotText;
  } else if (std::optional<cls::StatusMessage> m = cls::DecodeStatus(data)) {
    d.kind = KnownForm(m->form) ? DatagramKind::kStatus : DatagramKind::kUnknownForm;
    d.message = std::move(*m);
  } else if (data.rfind(kMarker, 0) == 0 &&
             std::size_t(std::count(data.begin(), data.end(), '\t')) < kStatusFields - 1) {
    d.kind = DatagramKind::kCut;
  } else {
    d.kind = DatagramKind::kNotStatus;
  }
  if (d.kind != DatagramKind::kStatus) {
    d.excerpt = data.substr(0, kExcerptBytes);
    d.message = cls::StatusMessage();
  }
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
  if (d.kind == DatagramKind::kStatus) return cls::DescribeStatus(d.message);
  std::string line = d.kind == DatagramKind::kNotStatus ? "raw" : KindName(d.kind);
  line += ": " + Printable(d.excerpt);
  if (d.excerpt.size() < d.size) line += " ... (" + std::to_string(d.size) + " bytes)";
  return line;
}

std::string Printable(const std::string& data) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(data.size());
  for (unsigned char c : data) {
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace statusmon
