#include "tools/setupsim/code_page_text.h"

#include <cstdlib>

namespace setupsim {

namespace {

// Length of the UTF-8 sequence that starts at text[i], 0 when none does.
std::size_t Utf8Sequence(const std::string& text, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

// Text with bytes above 0x7F, each part of a well-formed UTF-8 sequence.
bool IsUtf8Text(const std::string& text) {
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = Utf8Sequence(text, i);
    if (length == 0) return false;
    multibyte = true;
    i += length;
  }
  return multibyte;
}

// Code page 1252 has no character at these five bytes.
bool Undefined1252(unsigned char byte) {
  return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

bool Lead932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
bool Trail932(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }
// Single bytes without a character: 0x80, 0xA0 and 0xFD-0xFF.
bool Undefined932(unsigned char byte) { return byte == 0x80 || byte == 0xA0 || byte >= 0xFD; }

}  // namespace

std::uint32_t CodePageOfLanguage(const std::string& languageId) {
  unsigned long id = std::strtoul(languageId.c_str(), nullptr, 10);
  switch (id & 0x3FF) {  // the primary language
    case 0x03:           // Catalan
    case 0x06:           // Danish
    case 0x07:           // German
    case 0x09:           // English
    case 0x0A:           // Spanish
    case 0x0B:           // Finnish
    case 0x0C:           // French
    case 0x0F:           // Icelandic
    case 0x10:           // Italian
    case 0x13:           // Dutch
    case 0x14:           // Norwegian
    case 0x16:           // Portuguese
    case 0x1D:           // Swedish
    case 0x2D:           // Basque
      return 1252;
    case 0x11:  // Japanese
      return 932;
  }
  return 0;
}

std::optional<TextFault> CheckCodePageText(const std::string& text, std::uint32_t codePage) {
  if (codePage == 932) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(text[i]);
      if (Lead932(byte)) {
        if (i + 1 >= text.size() || !Trail932(static_cast<unsigned char>(text[i + 1])))
          return TextFault{false, i};
        ++i;
      } else if (Undefined932(byte)) {
        return TextFault{false, i};
      }
    }
    return std::nullopt;
  }
  if (codePage == 1252)
    for (std::size_t i = 0; i < text.size(); ++i)
      if (Undefined1252(static_cast<unsigned char>(text[i]))) return TextFault{false, i};
  // Any single-byte code page shows UTF-8 as two or three characters for each letter.
  if (codePage != 0 && IsUtf8Text(text)) {
    std::size_t first = 0;
    while (static_cast<unsigned char>(text[first]) < 0x80) ++first;
    return TextFault{true, first};
  }
  return std::nullopt;
}

}  // namespace setupsim
