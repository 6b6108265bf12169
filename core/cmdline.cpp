#include "core/cmdline.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "fw/text.h"

namespace app {

namespace {

// The end of the word that begins at `begin`: the next blank or the end of the text. (The
// searches are the string's own, so that a long command line is read a run at a time.)
std::size_t WordEnd(const std::string& text, std::size_t begin) {
  return std::min(text.find(' ', begin), text.size());
}

std::size_t CountWords(const std::string& text) {
  std::size_t words = 0;
  for (std::size_t i = text.find_first_not_of(' '); i != std::string::npos;
       i = text.find_first_not_of(' ', WordEnd(text, i)))
    ++words;
  return words;
}

bool OpensOrClosesQuote(const std::string& text, std::size_t begin, std::size_t end) {
  const std::string_view word(text.data() + begin, end - begin);
  std::size_t quotes = 0;
  for (std::size_t q = word.find('"'); q != std::string_view::npos; q = word.find('"', q + 1))
    ++quotes;
  return quotes % 2 == 1;
}

// Adds a word to an item as its buffer holds it: at most kMaxItem bytes.
void AppendCut(std::string* item, const std::string& text, std::size_t begin, std::size_t end) {
  if (item->size() >= CCmdLineArgs::kMaxItem) return;
  item->append(text, begin, std::min(end - begin, CCmdLineArgs::kMaxItem - item->size()));
}

// The key of a switch item: the character after the switch character, or, when the item
// holds a quote, everything up to it ("/l\"a b\"" has "l").
std::string_view SwitchKey(const std::string& item) {
  const std::size_t quote = item.find('"');
  return std::string_view(item).substr(1, quote == std::string::npos ? 1 : quote - 1);
}

bool IsKeyNoCase(std::string_view key, char lower) {
  return key.size() == 1 && (key[0] == lower || key[0] == lower - 'a' + 'A');
}

std::string WithoutQuotes(const std::string& text) {
  std::string out;
  for (char ch : text)
    if (ch != '"') out += ch;
  return out;
}

// Takes [begin, end) and one blank beside it out of the text.
void EraseSpan(std::string* text, std::size_t begin, std::size_t end) {
  if (begin > 0 && (*text)[begin - 1] == ' ')
    --begin;
  else if (end < text->size() && (*text)[end] == ' ')
    ++end;
  text->erase(begin, end - begin);
}

}  // namespace

CCmdLineArgs::CCmdLineArgs(const std::string& text, char switchChar) : switchChar_(switchChar) {
  items_.reserve(CountWords(text));  // at most one item a word
  for (std::size_t begin = text.find_first_not_of(' '); begin != std::string::npos;) {
    std::size_t end = WordEnd(text, begin);
    std::string item;
    AppendCut(&item, text, begin, end);
    if (OpensOrClosesQuote(text, begin, end)) {
      // The group's words joined by one blank: a run of blanks inside it counts once.
      for (std::size_t next = text.find_first_not_of(' ', end); next != std::string::npos;
           next = text.find_first_not_of(' ', end)) {
        end = WordEnd(text, next);
        if (item.size() < kMaxItem) item += ' ';
        AppendCut(&item, text, next, end);
        if (OpensOrClosesQuote(text, next, end)) break;
      }
    }
    items_.push_back({begin, end, std::move(item)});
    begin = text.find_first_not_of(' ', end);
  }
}

void CCmdLineArgs::SplitSwitch(const std::string& item, std::string* key, std::string* value) {
  std::size_t quote = item.find('"');
  if (quote == std::string::npos) {
    *key = item.substr(1, 1);
    *value = item.size() > 2 ? item.substr(2) : "";
    return;
  }
  // The closing quote is dropped; the value runs from just after the opening one.
  std::size_t valueEnd = item.back() == '"' ? item.size() - 1 : item.size();
  *key = std::string(SwitchKey(item));
  *value = quote + 1 <= valueEnd ? item.substr(quote + 1, valueEnd - quote - 1) : "";
}

std::optional<std::string> CCmdLineArgs::OptionValue(const std::string& key) const {
  std::optional<std::string> found;
  const bool positionalKey = !key.empty() && key[0] == '#';
  int positional = 0;
  for (const Item& item : items_) {
    if (item.text[0] != switchChar_) {
      if (positionalKey && key == "#" + std::to_string(positional)) found = item.text;
      ++positional;
      continue;
    }
    // A switch character alone is no option.
    if (item.text.size() == 1 || SwitchKey(item.text) != key) continue;
    std::string itemKey;
    std::string value;
    SplitSwitch(item.text, &itemKey, &value);
    found = value;
  }
  return found;
}

bool CCmdLineArgs::GetOption(const std::string& key, std::string* value,
                             const char* fallback) const {
  if (std::optional<std::string> found = OptionValue(key)) {
    *value = *found;
    return true;
  }
  if (fallback != nullptr) *value = fallback;
  return false;
}

SwitchReading ReadSwitches(const std::string& text) {
  SwitchReading reading;
  reading.installerArgs = text;
  CCmdLineArgs args(text, '/');
  const std::vector<CCmdLineArgs::Item>& items = args.Items();
  // Backwards, so that the spans of earlier items stay where they are.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (it->text.size() < 2 || it->text[0] != '/') continue;
    const std::string_view key = SwitchKey(it->text);
    const bool passive = it->text.size() == 8 && fw::EqualsNoCase(it->text, "/passive");
    if (IsKeyNoCase(key, 'q') || passive) {
      // /passive alone; a /q beside it asks for less interface.
      reading.passive = (reading.passive || !reading.quiet) && passive;
      reading.quiet = true;
    } else if (IsKeyNoCase(key, 'l')) {
      // A later /l replaces an earlier one, as for msiexec.exe: the first seen going
      // backwards counts.
      if (!reading.installerLog && it != items.rbegin()) {
        const std::string& next = std::prev(it)->text;
        if (next[0] != '/') reading.installerLogFile = WithoutQuotes(next);
      }
      reading.installerLog = true;
    } else if (IsKeyNoCase(key, 'r')) {
      // A later /r replaces an earlier one: the first seen going backwards counts.
      if (!reading.statusHost) {
        std::string ignoredKey;
        CCmdLineArgs::SplitSwitch(it->text, &ignoredKey, &reading.host);
      }
      reading.statusHost = true;
      EraseSpan(&reading.installerArgs, it->begin, it->end);
    }
  }
  return reading;
}

}  // namespace app

namespace app {

const char* const kSecretNameParts[] = {"PASS",       "PWD",    "SECRET",  "TOKEN",
                                        "CREDENTIAL", "APIKEY", "API_KEY", "PIDKEY"};
const std::size_t kSecretNamePartCount = sizeof kSecretNameParts / sizeof kSecretNameParts[0];

namespace {

bool IsSecretName(const std::string& name) {
  const std::string lower = fw::ToLowerAscii(name);
  for (std::size_t i = 0; i < kSecretNamePartCount; ++i)
    if (lower.find(fw::ToLowerAscii(kSecretNameParts[i])) != std::string::npos) return true;
  return false;
}

bool IsWordBreak(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

std::string MaskSecrets(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsWordBreak(text[i])) {
      out += text[i++];
      continue;
    }
    // A word runs to the next blank or tab outside quotes; an open quote to the end.
    const std::size_t start = i;
    bool quoted = false;
    for (; i < text.size() && (quoted || !IsWordBreak(text[i])); ++i)
      if (text[i] == '"') quoted = !quoted;
    const std::string word = text.substr(start, i - start);
    const std::size_t equals = word.find('=');
    if (equals != std::string::npos && IsSecretName(word.substr(0, equals)))
      out += word.substr(0, equals + 1) + "***";
    else
      out += word;
  }
  return out;
}

}  // namespace app
