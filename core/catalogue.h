// The message catalogue (setupres.ini) and the language rules.
#pragma once

#include <string>

namespace app {

// Section `language`, then section "1033"; "NULL" (any case) counts as missing, and a
// message that neither holds comes back as "NULL". Cut to 519 bytes, then line breaks made.
std::string GetMessageText(int number);
std::string GetMessageTextByKey(const std::string& key);

// A catalogue text as it is shown: an INI value is one line, so a catalogue writes a line
// break as the two characters "\n", which become a line feed. Double-byte characters are
// stepped over whole: a trail byte with a backslash's value starts no "\n".
std::string CatalogueLineBreaks(const std::string& text);

// The system default language as a language id text; Spanish with the modern sort
// (3082) counts as the traditional sort (1034).
std::string SystemLanguageFromId(unsigned langId);
// The language a run starts with, before any choice: the system's (SystemLanguageFromId) on
// a multi-language medium, "1033" on any other. Start-up and setupsim both ask it.
std::string StartingLanguage(int multiLanguage, const std::string& systemLanguage);
// A language id as decimal digits: one to five of them, 1 to 65535.
bool IsLanguageNumber(const std::string& text);

// The product's display name from setup.inf's ProductName: the value without its first
// and last character is a catalogue key. `lookedUp` tells whether the catalogue was asked
// (false for an empty value or one of one or two characters, whose raw value is the name).
struct ProductNameResult {
  std::string name;
  bool lookedUp = false;
  // The name as the catalogue holds it, before "\n" becomes a line break: the name of the
  // single-instance guard, which launchers of the product have always used.
  std::string asRead;
};
ProductNameResult ResolveProductName();

}  // namespace app
