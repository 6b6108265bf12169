/*
 * Turns a collector's text file into timed datagrams. ReadCollectedFile gathers the file's lines
 * up to a length bound and hands each to ReadCollectedLine, which splits off the receive time and
 * the sender's address and unescapes the rest into the datagram's bytes. ParseIsoTime checks the
 * time's fixed layout, turns it into UTC milliseconds through DaysFromCivil, and turns those back
 * into calendar fields through CivilFromMs. A line that does not parse takes the time of the line
 * before it, so the lines must be read in file order.
 */
#include "statusmon/collected.h"

#include "fw/text_file.h"
#include "statusmon/datagram.h"

namespace statusmon {

namespace {

// Enough for the longest datagram taken as a status message, each byte escaped as \u00XX,
// and the time and address ahead of it.
constexpr std::size_t kMaxLineBytes = kMaxStatusBytes * 6 + 128;

// Reads exactly `count` decimal digits at `at`. It returns false, leaving *value untouched, if the
// text ends first or a non-digit appears. Callers ask for at most four digits, so the sum cannot
// overflow.
bool Digits(const std::string& text, std::size_t at, std::size_t count, std::uint32_t* value) {
  if (at + count > text.size()) return false;
  std::uint32_t v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + std::uint32_t(text[i] - '0');
  }
  *value = v;
  return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February are counted as the end of the previous year, so a leap day falls last.
  // Traced for year 1970, month 1, day 1: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
  // the result is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

os::LocalTime CivilFromMs(std::int64_t ms) {
  // C++ division truncates toward zero, so a negative ms leaves a negative remainder, which is
  // moved into range. For -1 ms, days becomes -1 and rest 86399999, which is year 1969, month 12,
  // day 31, 23:59:59.
  std::int64_t days = ms / 86400000, rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned doe = unsigned(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  os::LocalTime t;
  t.day = doy - (153 * mp + 2) / 5 + 1;
  t.month = mp < 10 ? mp + 3 : mp - 9;
  t.year = std::uint32_t(std::int64_t(yoe) + era * 400 + (t.month <= 2));
  t.hour = std::uint32_t(rest / 3600000);
  t.minute = std::uint32_t(rest / 60000 % 60);
  t.second = std::uint32_t(rest / 1000 % 60);
  return t;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a JSON string's contents; an escape that names no byte (\u0100 and up, or
// one cut short) is kept as it stands.
std::string Unescape(const std::string& text, std::size_t from) {
  std::string out;
  out.reserve(text.size() - from);
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[i + 1];
    const char* simple = "\"\"\\\\//b\bf\fn\nr\rt\t";
    bool done = false;
    for (const char* p = simple; *p != 0 && !done; p += 2)
      if (*p == c) {
        out += p[1];
        ++i;
        done = true;
      }
    if (done) continue;
    int value = 0;
    // The four characters after the u must exist and all be hex digits; a non-digit sets value to
    // -1 and ends the loop. On failure only the backslash is copied, and the u is read as a plain
    // character on the next pass.
    if (c == 'u' && i + 5 < text.size()) {
      for (std::size_t k = i + 2; k < i + 6 && value >= 0; ++k) {
        const int digit = HexDigit(text[k]);
        value = digit < 0 ? -1 : value * 16 + digit;
      }
      if (value >= 0 && value < 256) {
        out += char(value);
        i += 5;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

// The layout is fixed through the seconds at 19 bytes, so 20 bytes, ending in Z, is the shortest
// accepted. This check also makes text[19] safe to read.
bool ParseIsoTime(const std::string& text, std::int64_t* utcMs, os::LocalTime* local,
                  os::LocalTime* utc) {
  os::LocalTime t;
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':' ||
      !Digits(text, 0, 4, &t.year) || !Digits(text, 5, 2, &t.month) ||
      !Digits(text, 8, 2, &t.day) || !Digits(text, 11, 2, &t.hour) ||
      !Digits(text, 14, 2, &t.minute) || !Digits(text, 17, 2, &t.second) || t.month < 1 ||
      t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 60)
    return false;
  // Only the first three fraction digits count, and the rest are skipped. So .123456 gives 123
  // over 1000, which is 123 ms, and .5 gives 5 over 10, which is 500 ms. A dot with no digit
  // fails.
  std::size_t at = 19;
  std::uint32_t fraction = 0, scale = 1;
  if (text[at] == '.') {
    ++at;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      if (at - start < 3) {
        fraction = fraction * 10 + std::uint32_t(text[at] - '0');
        scale *= 10;
      }
      ++at;
    }
    if (at == start) return false;
  }
  std::int64_t offsetMinutes = 0;
  // The zone must end the text: either a lone Z, or exactly six bytes of sign, hours, colon and
  // minutes. An offset of +01:00 later subtracts 3600000 ms.
  if (at + 1 == text.size() && text[at] == 'Z') {
    // UTC
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    std::uint32_t hours = 0, minutes = 0;
    if (!Digits(text, at + 1, 2, &hours) || !Digits(text, at + 4, 2, &minutes) || hours > 23 ||
        minutes > 59)
      return false;
    offsetMinutes = std::int64_t(hours * 60 + minutes) * (text[at] == '-' ? -1 : 1);
  } else {
    return false;
  }
  const std::int64_t localMs = DaysFromCivil(t.year, t.month, t.day) * 86400000 +
                               std::int64_t(t.hour * 3600 + t.minute * 60 + t.second) * 1000 +
                               fraction * 1000 / scale;
  *utcMs = localMs - offsetMinutes * 60000;
  *local = t;
  *utc = CivilFromMs(*utcMs);
  return true;
}

Collected ReadCollectedLine(const std::string& line, const Collected& previous) {
  Collected c;
  // The time runs to the first space and the address to the second, and the address must not be
  // empty. Everything after the second space, spaces included, is the escaped datagram.
  const std::size_t timeEnd = line.find(' ');
  const std::size_t fromEnd = timeEnd == std::string::npos ? timeEnd : line.find(' ', timeEnd + 1);
  if (fromEnd != std::string::npos && fromEnd > timeEnd + 1 &&
      ParseIsoTime(line.substr(0, timeEnd), &c.utcMs, &c.local, &c.utc)) {
    c.from = line.substr(timeEnd + 1, fromEnd - timeEnd - 1);
    c.data = Unescape(line, fromEnd + 1);
    return c;
  }
  // A line that fails keeps the earlier line's time, so the stable sort by time keeps it beside
  // that line. Before any good line, the time is zero.
  c = previous;
  c.from.clear();
  c.data = line;
  return c;
}

bool ReadCollectedFile(const std::string& path, std::vector<Collected>* out) {
  fw::TextFileReader reader(path);
  if (!reader.IsOpen()) return false;
  Collected previous;
  std::string line, piece;
  // Strips the line end and skips blank lines. Each kept line becomes the `previous` of the next,
  // and the final take() keeps a last line that has no newline.
  auto take = [&] {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty()) return;
    previous = ReadCollectedLine(line, previous);
    out->push_back(previous);
    line.clear();
  };
  // Pieces of up to 4096 bytes are joined until one ends in a newline. Bytes past kMaxLineBytes
  // are dropped, so a file without newlines cannot grow one line without bound.
  while (reader.ReadString(4096, &piece)) {
    if (line.size() < kMaxLineBytes) line += piece.substr(0, kMaxLineBytes - line.size());
    if (!piece.empty() && piece.back() == '\n') take();
  }
  take();
  return true;
}

}  // namespace statusmon
