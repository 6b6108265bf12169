#include "os/sim/profile_text.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "os/sim/sim_state.h"

namespace os {
namespace sim {

namespace {

bool IsProfileSpace(char c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A || c == ' '; }

std::string_view TrimView(std::string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end && IsProfileSpace(text[start])) ++start;
  while (end > start && IsProfileSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

// Where the line from i ends: its first '\r' or '\n', or the end of the text. Two memchr
// calls per line, not a look at each byte for both ends: a file is read key after key.
std::size_t LineEnd(std::string_view text, std::size_t i) {
  const char* from = text.data() + i;
  const void* lf = std::memchr(from, '\n', text.size() - i);
  std::size_t end =
      lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - text.data()) : text.size();
  const void* cr = std::memchr(from, '\r', end - i);
  return cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : end;
}

bool HasUtf16Mark(const std::string& bytes) {
  return bytes.size() >= 2 &&
         ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

// The next line from *i that is not empty once trimmed, trimmed; *i moves past it. An
// empty line answers the end of the text.
std::string_view NextLine(std::string_view text, std::size_t* i) {
  while (*i < text.size()) {
    std::size_t end = LineEnd(text, *i);
    std::string_view line = TrimView(text.substr(*i, end - *i));
    *i = text.find_first_not_of("\r\n", end);
    if (*i == std::string_view::npos) *i = text.size();
    if (!line.empty()) return line;
  }
  return {};
}

// The trimmed name of a section's header ("[name]", up to the last ']'); nullopt for a line
// that is no header, which is then a key.
std::optional<std::string_view> HeaderName(std::string_view line) {
  if (line[0] != '[') return std::nullopt;
  std::size_t close = line.rfind(']');
  if (close == std::string_view::npos || close == 0) return std::nullopt;
  return TrimView(line.substr(1, close - 1));
}

// A key's line: its name and its value (none without '='), both trimmed.
struct KeyLine {
  std::string_view name;
  std::optional<std::string_view> value;
};

KeyLine SplitKey(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return KeyLine{line, std::nullopt};
  return KeyLine{TrimView(line.substr(0, equals)), TrimView(line.substr(equals + 1))};
}

// LookUpProfile on decoded text: ParseProfile's reading of lines, stopped at the answer.
std::optional<std::string> LookUpInText(std::string_view text, std::string_view section,
                                        std::string_view key, std::uint32_t codePage) {
  // Keys before the first header belong to the section "", which comes first.
  bool inSection = section.empty();
  std::size_t i = 0;
  for (std::string_view line = NextLine(text, &i); !line.empty(); line = NextLine(text, &i)) {
    if (std::optional<std::string_view> header = HeaderName(line)) {
      if (inSection) return std::nullopt;  // only the first section of the name counts
      inSection = SameNoCase(codePage, *header, section);
      continue;
    }
    if (!inSection) continue;
    KeyLine k = SplitKey(line);
    if (!SameNoCase(codePage, k.name, key)) continue;
    if (!k.value) return std::nullopt;
    return std::string(*k.value);
  }
  return std::nullopt;
}

}  // namespace

std::string TrimProfile(const std::string& text) {
  std::size_t start = 0, end = text.size();
  while (start < end && IsProfileSpace(text[start])) ++start;
  while (end > start && IsProfileSpace(text[end - 1])) --end;
  return text.substr(start, end - start);
}

std::string DecodeProfile(const std::string& bytes, std::uint32_t codePage) {
  if (!HasUtf16Mark(bytes)) return bytes;
  return Utf16ToCodePage(bytes.substr(2), bytes[0] == '\xFE', codePage);
}

namespace {

// A UTF-16 file's text in the code page. The last one is kept per thread: a file is read
// key after key, and converting it costs more than a lookup.
const std::string& DecodedUtf16(const std::string& bytes, std::uint32_t codePage) {
  struct Last {
    std::string bytes, text;
    std::uint32_t codePage = 0;
  };
  thread_local Last last;
  if (last.codePage != codePage || last.bytes != bytes)
    last = Last{bytes, DecodeProfile(bytes, codePage), codePage};
  return last.text;
}

}  // namespace

std::optional<std::string> LookUpProfile(const std::string& bytes, const std::string& section,
                                         const std::string& key, std::uint32_t codePage) {
  if (HasUtf16Mark(bytes))
    return LookUpInText(DecodedUtf16(bytes, codePage), TrimView(section), TrimView(key), codePage);
  return LookUpInText(bytes, TrimView(section), TrimView(key), codePage);
}

std::vector<ProfileSection> ParseProfile(const std::string& text) {
  std::vector<ProfileSection> sections(1);  // keys before the first section: section ""
  std::size_t i = 0;
  int number = 1;  // of the line that starts at i
  while (i < text.size()) {
    std::size_t end = text.find_first_of("\r\n", i);
    if (end == std::string::npos) end = text.size();
    std::string line = TrimProfile(text.substr(i, end - i));
    const int lineNumber = number;
    i = text.find_first_not_of("\r\n", end);
    if (i == std::string::npos) i = text.size();
    // CR LF, LF and a lone CR each end one line.
    for (std::size_t k = end; k < i; ++k)
      if (text[k] == '\n' || k + 1 >= i || text[k + 1] != '\n') ++number;
    if (line.empty()) continue;
    if (line[0] == '[') {
      std::size_t close = line.rfind(']');
      if (close != std::string::npos && close > 0) {
        sections.push_back(ProfileSection{TrimProfile(line.substr(1, close - 1)), {}, lineNumber});
        continue;
      }
    }
    ProfileKey key;
    key.line = lineNumber;
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
      key.name = line;
    } else {
      key.name = TrimProfile(line.substr(0, equals));
      key.value = TrimProfile(line.substr(equals + 1));
    }
    sections.back().keys.push_back(key);
  }
  return sections;
}

const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections,
                                         const std::string& section, std::uint32_t codePage) {
  std::string wanted = TrimProfile(section);
  for (const ProfileSection& s : sections)
    if (SameNoCase(codePage, s.name, wanted)) return &s;
  return nullptr;
}

const ProfileKey* FindProfileKey(const ProfileSection& section, const std::string& key,
                                 std::uint32_t codePage) {
  std::string wanted = TrimProfile(key);
  for (const ProfileKey& k : section.keys)
    if (SameNoCase(codePage, k.name, wanted)) return &k;
  return nullptr;
}

ProfileIndex::ProfileIndex(std::string text, std::uint32_t codePage)
    : codePage_(codePage), text_(std::move(text)), folded_(text_) {
  // An entry is a line of its own: the table gets at least twice as many slots as the text
  // has line breaks and one, the section "" counted too.
  std::size_t lines = 2;
  const char* const end = text_.data() + text_.size();
  for (char lineBreak : {'\n', '\r'})
    for (const char* p = text_.data(); p < end; ++p, ++lines)
      if ((p = static_cast<const char*>(
               std::memchr(p, lineBreak, static_cast<std::size_t>(end - p)))) == nullptr)
        break;
  for (slotCount_ = 8; slotCount_ < 2 * lines;) slotCount_ *= 2;
  slots_.reset(new Entry[slotCount_]());  // all free
  query_.reserve(64);  // room for the names a catalogue is asked, made with the rest

  const std::string_view all(text_);
  // Keys before the first header belong to the section "", which comes first; the keys of a
  // later section of a name already seen are never found.
  std::uint32_t section = 1, sections = 1;
  Add(kSectionNames, FoldedName(all.substr(0, 0)))->number = section;
  bool counts = true;
  std::size_t i = 0;
  for (std::string_view line = NextLine(all, &i); !line.empty(); line = NextLine(all, &i)) {
    if (std::optional<std::string_view> header = HeaderName(line)) {
      Entry* entry = Add(kSectionNames, FoldedName(*header));
      counts = entry != nullptr;
      if (counts) section = entry->number = ++sections;
      continue;
    }
    if (!counts) continue;
    KeyLine k = SplitKey(line);
    Entry* entry = Add(section, FoldedName(k.name));  // null: not the first of its name
    if (entry == nullptr || !k.value) continue;
    entry->hasValue = true;
    entry->value = static_cast<std::uint32_t>(k.value->data() - all.data());
    entry->valueLength = static_cast<std::uint32_t>(k.value->size());
  }
}

std::string_view ProfileIndex::FoldedName(std::string_view name) {
  std::size_t at = static_cast<std::size_t>(name.data() - text_.data());
  FoldInPlace(codePage_, &folded_[at], name.size());
  return std::string_view(folded_).substr(at, name.size());
}

const ProfileIndex::Entry& ProfileIndex::Slot(std::uint32_t owner, std::string_view folded) const {
  const std::size_t mask = slotCount_ - 1;
  std::size_t at = (std::hash<std::string_view>()(folded) + owner * 0x9E3779B97F4A7C15u) & mask;
  for (;; at = (at + 1) & mask) {
    const Entry& entry = slots_[at];
    if (entry.owner == 0) return entry;
    if (entry.owner == owner && entry.nameLength == folded.size() &&
        std::string_view(folded_).substr(entry.name, entry.nameLength) == folded)
      return entry;
  }
}

ProfileIndex::Entry* ProfileIndex::Add(std::uint32_t owner, std::string_view folded) {
  Entry& entry = const_cast<Entry&>(Slot(owner, folded));
  if (entry.owner != 0) return nullptr;
  entry.owner = owner;
  entry.name = static_cast<std::uint32_t>(folded.data() - folded_.data());
  entry.nameLength = static_cast<std::uint32_t>(folded.size());
  return &entry;
}

namespace {

// A name asked for, as the index holds names: trimmed and folded. A catalogue is asked key
// after key, so the folding is done in a buffer of the caller's rather than a new string.
std::string_view FoldedQuery(std::uint32_t codePage, const std::string& name, std::string* buffer) {
  buffer->assign(TrimView(name));
  FoldInPlace(codePage, buffer->data(), buffer->size());
  return *buffer;
}

}  // namespace

std::uint32_t ProfileIndex::SectionNumber(const std::string& section) const {
  if (lastSectionNumber_ == kSectionNames || section != lastSection_) {
    lastSectionNumber_ = Slot(kSectionNames, FoldedQuery(codePage_, section, &query_)).number;
    lastSection_ = section;
  }
  return lastSectionNumber_;
}

std::optional<std::string> ProfileIndex::LookUp(const std::string& section,
                                                const std::string& key) const {
  const std::uint32_t number = SectionNumber(section);
  if (number == 0) return std::nullopt;
  const Entry& k = Slot(number, FoldedQuery(codePage_, key, &query_));
  if (k.owner == 0 || !k.hasValue) return std::nullopt;
  return text_.substr(k.value, k.valueLength);
}

std::string_view StripProfileQuotes(std::string_view value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

namespace {

// RtlCharToInteger with base 0, modulo 2^32.
std::uint32_t CharToInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    char prefix = text[i + 1];
    if (prefix == 'x' || prefix == 'o' || prefix == 'b') {
      base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : 2;
      i += 2;
    }
  }
  std::uint32_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    std::uint32_t digit = 99;
    if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'z') digit = static_cast<std::uint32_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z') digit = static_cast<std::uint32_t>(c - 'A' + 10);
    if (digit >= base) break;
    value = value * base + digit;
  }
  return negative ? 0u - value : value;
}

}  // namespace

std::int32_t ProfileIntValue(const std::string& value, std::int32_t defaultValue) {
  if (value.empty()) return defaultValue;
  return static_cast<std::int32_t>(CharToInteger(value.substr(0, 29)));
}

}  // namespace sim
}  // namespace os
