#include "core/cmdline.h"

#include "fw/text.h"

namespace app {

namespace {

struct Token {
  std::size_t begin;
  std::size_t end;
};

std::vector<Token> SplitAtBlanks(const std::string& text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    std::size_t end = text.find(' ', i);
    if (end == std::string::npos) end = text.size();
    tokens.push_back({i, end});
    i = end;
  }
  return tokens;
}

bool OpensOrClosesQuote(const std::string& text, const Token& t) {
  std::size_t quotes = 0;
  for (std::size_t i = t.begin; i < t.end; ++i)
    if (text[i] == '"') ++quotes;
  return quotes % 2 == 1;
}

// The text without [begin, end) and one blank beside it.
std::string WithoutSpan(const std::string& text, std::size_t begin, std::size_t end) {
  if (begin > 0 && text[begin - 1] == ' ')
    --begin;
  else if (end < text.size() && text[end] == ' ')
    ++end;
  return text.substr(0, begin) + text.substr(end);
}

}  // namespace

CCmdLineArgs::CCmdLineArgs(const std::string& text, char switchChar) {
  std::vector<Token> tokens = SplitAtBlanks(text);
  int positional = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    Token item = tokens[i];
    if (OpensOrClosesQuote(text, tokens[i])) {
      while (i + 1 < tokens.size()) {
        item.end = tokens[++i].end;
        if (OpensOrClosesQuote(text, tokens[i])) break;
      }
    }
    // Blanks inside a group count once, as the words were joined by one blank.
    std::string words;
    for (const Token& t : SplitAtBlanks(text.substr(item.begin, item.end - item.begin)))
      words += (words.empty() ? "" : " ") + text.substr(item.begin + t.begin, t.end - t.begin);
    words = fw::CutToBuffer(words, kMaxItem + 1);
    items_.push_back({item.begin, item.end, words});
    AddItem(words, switchChar, &positional);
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
  std::string body = item;
  if (body.back() == '"') body.pop_back();
  *key = item.substr(1, quote - 1);
  *value = quote + 1 <= body.size() ? body.substr(quote + 1) : "";
}

void CCmdLineArgs::AddItem(const std::string& item, char switchChar, int* positional) {
  if (item.empty() || item[0] != switchChar) {
    options_["#" + std::to_string((*positional)++)] = item;
    return;
  }
  if (item.size() == 1) return;
  std::string key;
  std::string value;
  SplitSwitch(item, &key, &value);
  options_[key] = value;
}

bool CCmdLineArgs::GetOption(const std::string& key, std::string* value,
                             const char* fallback) const {
  auto it = options_.find(key);
  if (it != options_.end()) {
    *value = it->second;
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
      reading.installerArgs = WithoutSpan(reading.installerArgs, it->begin, it->end);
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
    std::size_t equals = text.find('=', it->begin);
    if (equals == std::string::npos || equals >= it->end) continue;
    std::string name = fw::ToLowerAscii(text.substr(it->begin, equals - it->begin));
    if (name.find("password") == std::string::npos) continue;
    out = out.substr(0, equals + 1) + "***" + out.substr(it->end);
  }
  return out;
}

}  // namespace app
