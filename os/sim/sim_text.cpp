// Text helpers of the simulated machine: case folding that respects double-byte
// characters, buffer cuts and the UTF-16 conversion that Unicode INI files need.
// Code pages other than 1252 convert through iconv, where the C library has it (MinGW's
// has not: there they keep ASCII only).
#if __has_include(<iconv.h>)
#include <iconv.h>
#define SIM_HAVE_ICONV 1
#endif

#include <string>

#include "os/sim/sim_state.h"

namespace os {
namespace sim {

bool IsLeadByte(std::uint32_t codePage, unsigned char byte) {
  if (byte < 0x81) return false;  // the lead bytes of every code page are above 0x80
  switch (codePage) {
    case 932:
      return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
      return byte >= 0x81 && byte <= 0xFE;
    default:
      return false;
  }
}

std::size_t CharLength(std::uint32_t codePage, const std::string& text, std::size_t i) {
  if (i + 1 < text.size() && IsLeadByte(codePage, static_cast<unsigned char>(text[i]))) return 2;
  return 1;
}

void FoldInPlace(std::uint32_t codePage, char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (i + 1 < size && IsLeadByte(codePage, static_cast<unsigned char>(text[i])))
      ++i;  // a double-byte character: its trail byte stays
    else if (text[i] >= 'A' && text[i] <= 'Z')
      text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
}

std::string Fold(std::uint32_t codePage, std::string out) {
  FoldInPlace(codePage, out.data(), out.size());
  return out;
}

namespace {

// Walks a text's characters: whether the byte at each position is a single-byte character
// (which folds) or part of a double-byte one (which does not).
class CharWalk {
 public:
  CharWalk(std::uint32_t codePage, std::string_view text) : codePage_(codePage), text_(text) {}
  // The byte at i folded as Fold does; called for i = 0, 1, 2... in turn.
  char FoldedAt(std::size_t i) {
    char c = text_[i];
    if (i == next_) {
      bool lead = i + 1 < text_.size() && IsLeadByte(codePage_, static_cast<unsigned char>(c));
      next_ = i + (lead ? 2 : 1);
      if (!lead && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    }
    return c;
  }

 private:
  std::uint32_t codePage_;
  std::string_view text_;
  std::size_t next_ = 0;  // where the next character starts
};

}  // namespace

bool SameNoCase(std::uint32_t codePage, std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  CharWalk left(codePage, a), right(codePage, b);
  for (std::size_t i = 0; i < a.size(); ++i)
    if (left.FoldedAt(i) != right.FoldedAt(i)) return false;
  return true;
}

std::string CutToBuffer(const std::string& text, std::size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  return text.size() < bufferSize ? text : text.substr(0, bufferSize - 1);
}

namespace {

// Code page 1252's characters 0x80-0x9F (0 where the code page has none).
const char16_t k1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char To1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (int i = 0; i < 32; ++i)
    if (k1252High[i] != 0 && k1252High[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

std::string AsciiOnly(const std::u16string& units) {
  std::string out;
  for (char16_t c : units) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

#ifdef SIM_HAVE_ICONV
// One UTF-16 unit's conversion through iconv; '?' when the code page has no character.
std::string ThroughIconv(iconv_t cd, char16_t unit, char16_t next, bool* usedNext) {
  *usedNext = false;
  char in[4] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8),
                static_cast<char>(next & 0xFF), static_cast<char>(next >> 8)};
  std::size_t inLeft = (unit >= 0xD800 && unit <= 0xDBFF) ? 4 : 2;
  char out[16];
  char* inPtr = in;
  char* outPtr = out;
  std::size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return "?";
  *usedNext = (unit >= 0xD800 && unit <= 0xDBFF);
  return std::string(out, static_cast<std::size_t>(outPtr - out));
}
#endif

}  // namespace

std::string Utf16ToCodePage(const std::string& bytes, bool bigEndian, std::uint32_t codePage) {
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
    auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
    units.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  std::string out;
  if (codePage == 1252) {
    out.reserve(units.size());
    for (char16_t c : units) out += To1252(c);
    return out;
  }
#ifdef SIM_HAVE_ICONV
  std::string target = "CP" + std::to_string(codePage);
  iconv_t cd = iconv_open(target.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return AsciiOnly(units);  // no converter
  for (std::size_t i = 0; i < units.size(); ++i) {
    bool usedNext = false;
    char16_t next = i + 1 < units.size() ? units[i + 1] : 0;
    out += ThroughIconv(cd, units[i], next, &usedNext);
    if (usedNext) ++i;
  }
  iconv_close(cd);
  return out;
#else
  return AsciiOnly(units);
#endif
}

}  // namespace sim
}  // namespace os
