#include "core/cmdline.h"

#include <algorithm>
#include <string_view>

#include "fw/text.h"

namespace app {

namespace {

struct Token {
  std::size_t begin;
  std::size_t end;
};

// The words of the text: runs of anything but a blank. (The searches are the string's own,
// so that a long command line is read a run at a time, not a character at a time.)
std::vector<Token> SplitAtBlanks(const std::string& text) {
  std::vector<Token> tokens;
  for (std::size_t i = text.find_first_not_of(' '); i != std::string::npos;
       i = text.find_first_not_of(' ', i)) {
    std::size_t end = std::min(text.find(' ', i), text.size());
    tokens.push_back({i, end});
    i = end;
  }
  return tokens;
}

bool OpensOrClosesQuote(const std::string& text, const Token& t) {
  const std::string_view word(text.data() + t.begin, t.end - t.begin);
  std::size_t quotes = 0;
  for (std::size_t q = word.find('"'); q != std::string_view::npos; q = word.find('"', q + 1))
    ++quotes;
  return quotes % 2 == 1;
}

// The words tokens[first..last] joined by one blank, as the item's buffer holds them: a run
// of blanks inside a group counts once.
std::string JoinedWords(const std::string& text, const std::vector<Token>& tokens,
                        std::size_t first, std::size_t last) {
  std::string words;
  words.reserve(std::min(tokens[last].end - tokens[first].begin, CCmdLineArgs::kMaxItem));
  for (std::size_t i = first; i <= last && words.size() < CCmdLineArgs::kMaxItem; ++i) {
    if (i > first) words += ' ';
    words.append(text, tokens[i].begin,
                 std::min(tokens[i].end - tokens[i].begin, CCmdLineArgs::kMaxItem - words.size()));
  }
  return words;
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
  const std::vector<Token> tokens = SplitAtBlanks(text);
  items_.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::size_t first = i;
    if (OpensOrClosesQuote(text, tokens[i])) {
      while (i + 1 < tokens.size())
        if (OpensOrClosesQuote(text, tokens[++i])) break;
    }
    items_.push_back({tokens[first].begin, tokens[i].end, JoinedWords(text, tokens, first, i)});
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
  *key = item.substr(1, quote - 1);
  *value = quote + 1 <= valueEnd ? item.substr(quote + 1, valueEnd - quote - 1) : "";
}

std::optional<std::string> CCmdLineArgs::OptionValue(const std::string& key) const {
  std::optional<std::string> found;
  int positional = 0;
  for (const Item& item : items_) {
    if (item.text[0] != switchChar_) {
      if (key == "#" + std::to_string(positional++)) found = item.text;
      continue;
    }
    if (item.text.size() == 1) continue;  // a switch character alone is no option
    std::string itemKey;
    std::string value;
    SplitSwitch(item.text, &itemKey, &value);
    if (itemKey == key) found = value;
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
    std::string key;
    std::string value;
    CCmdLineArgs::SplitSwitch(it->text, &key, &value);
    key = fw::ToLowerAscii(key);
    if (key == "q" || fw::EqualsNoCase(it->text, "/passive")) {
      reading.quiet = true;
    } else if (key == "l") {
      reading.installerLog = true;
    } else if (key == "r") {
      // A later /r replaces an earlier one: the first seen going backwards counts.
      if (!reading.statusHost) reading.host = value;
      reading.statusHost = true;
      EraseSpan(&reading.installerArgs, it->begin, it->end);
    }
  }
  return reading;
}

}  // namespace app

namespace app {

std::string MaskSecrets(const std::string& text) {
  std::string out = text;
  CCmdLineArgs args(text, '/');
  const std::vector<CCmdLineArgs::Item>& items = args.Items();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const std::string_view item(text.data() + it->begin, it->end - it->begin);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    std::string name = fw::ToLowerAscii(std::string(item.substr(0, equals)));
    if (name.find("password") == std::string::npos) continue;
    out.replace(it->begin + equals + 1, item.size() - equals - 1, "***");
  }
  return out;
}

}  // namespace app
