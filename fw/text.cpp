/*
 * String helpers for messages and paths: a formatter that fills only "%s", a check of what a
 * format string asks for, case folding of A to Z only, trimming, replacing, and splitting a path
 * into drive, folder, name and extension. Bytes above 127 are never folded, so EqualsNoCase and
 * ToLowerAscii leave them as they are.
 */
#include "fw/text.h"

#include <cctype>
#include <cstdint>

#include "os/system.h"

namespace fw {

namespace {

std::string FormatRange(const std::string& format, const std::string* next,
                        const std::string* end) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    // Only "%s" is filled and any other '%' is copied as it is. A "%s" with no argument left
    // becomes nothing, and extra arguments are dropped, so "%s of %s" with {"1"} gives "1 of ".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != end) out += *next++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

std::string FormatText(const std::string& format, std::initializer_list<std::string> args) {
  return FormatRange(format, args.begin(), args.end());
}

std::string FormatText(const std::string& format, const std::vector<std::string>& args) {
  return FormatRange(format, args.data(), args.data() + args.size());
}

FormatShape InspectFormat(const std::string& format) {
  FormatShape shape;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') continue;
    ++shape.conversions;
    // Any '%' not followed by 's' counts as a conversion and clears onlyStrings, a trailing '%'
    // included. "%%" counts once and its second '%' is skipped, so "%s %d" gives two conversions
    // and onlyStrings false.
    if (i + 1 >= format.size() || format[i + 1] != 's') {
      shape.onlyStrings = false;
      if (i + 1 < format.size() && format[i + 1] == '%') ++i;
    } else {
      ++i;
    }
  }
  return shape;
}

std::string CutToBuffer(const std::string& text, std::size_t bufferSize) {
  if (bufferSize == 0) return std::string();
  // A buffer of bufferSize bytes holds a terminating zero, so a 260-byte buffer keeps at most 259
  // bytes of the text.
  return text.size() < bufferSize ? text : text.substr(0, bufferSize - 1);
}

static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

static bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimLeft(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  return text.substr(i);
}

std::string TrimRight(const std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && IsBlank(text[n - 1])) --n;
  return text.substr(0, n);
}

std::string Trim(const std::string& text) { return TrimLeft(TrimRight(text)); }

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  // An empty `from` would match at every position, so the text comes back unchanged.
  if (from.empty()) return text;
  std::string out;
  std::size_t pos = 0;
  // The search resumes past each match and never rescans the text put in, so "aaa" with "aa"
  // replaced by "b" gives "ba".
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size())
    out.append(text, pos, hit - pos).append(to);
  out.append(text, pos, std::string::npos);
  return out;
}

std::string ToDecimal(long long value) { return std::to_string(value); }

bool IsFullPathName(const std::string& name) {
  // A colon anywhere counts, even after a name, unlike IsRootedPath.
  return Contains(name, ":") || StartsWith(name, "\\");
}

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  std::string rest = path;
  // Any two leading bytes whose second is ':' are taken as the drive.
  if (rest.size() >= 2 && rest[1] == ':') {
    parts.drive = rest.substr(0, 2);
    rest = rest.substr(2);
  }
  // The last separator that is a character of its own: the second byte of a double-byte
  // character may have a backslash's value ("表" in code page 932).
  os::System& sys = os::sys();
  std::size_t slash = std::string::npos;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '\\' || rest[i] == '/')
      slash = i;
    else if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(rest[i])))
      ++i;
  }
  if (slash != std::string::npos) {
    parts.dir = rest.substr(0, slash + 1);
    rest = rest.substr(slash + 1);
  }
  // The dot is looked for only after the last separator, so ".txt" gives an empty name and the
  // extension ".txt", and a name with no dot has an empty extension.
  std::size_t dot = rest.find_last_of('.');
  if (dot != std::string::npos) {
    parts.fname = rest.substr(0, dot);
    parts.ext = rest.substr(dot);
  } else {
    parts.fname = rest;
  }
  return parts;
}

}  // namespace fw
