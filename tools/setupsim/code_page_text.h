// Whether a catalogue text is text of the code page Windows shows it in: the ANSI code page
// of a system whose language is the section's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace setupsim {

// The ANSI code page of a system of the language (a decimal language id): 1252 for the
// Western European languages, 932 for Japanese; 0 for a language not known here.
std::uint32_t CodePageOfLanguage(const std::string& languageId);

// What is wrong with the bytes of `text` in the code page, or nothing: a byte that is no
// character of it, an incomplete double-byte character, or UTF-8 text in a single-byte
// code page (each accented letter shown as two characters).
struct TextFault {
  bool utf8 = false;   // UTF-8 text: most likely saved in the wrong encoding
  std::size_t at = 0;  // the first bad byte, from 0
};
std::optional<TextFault> CheckCodePageText(const std::string& text, std::uint32_t codePage);

}  // namespace setupsim
