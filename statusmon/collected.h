// Status datagrams a collector wrote down instead of a listening monitor: a syslog daemon
// or log shipper that takes the push's UDP datagrams as they are, one line each:
//
//   2026-12-14T02:30:01.123456+00:00 192.0.2.7 SETUPSTATUS\t2\tS\t5\t1...
//
// the time it received the datagram (ISO 8601, with a fraction and an offset or Z), the
// address it came from, and the datagram's bytes escaped as in a JSON string without its
// quotes (\t, \", \\, \/, \uXXXX, ...; other bytes as themselves).
// docs/status-messages.md has rsyslog's template for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/system.h"

namespace statusmon {

struct Collected {
  std::int64_t utcMs = 0;  // milliseconds since 1970, UTC
  os::LocalTime local;     // the time as the line wrote it
  os::LocalTime utc;
  std::string from;
  std::string data;
};

// One line of a collector's file. A line not of the form above is taken whole as the
// datagram (it will read as none of ours), with no address and the time `previous` had.
Collected ReadCollectedLine(const std::string& line, const Collected& previous);
// "2026-12-14T02:30:01.123456+01:00": false for anything else.
bool ParseIsoTime(const std::string& text, std::int64_t* utcMs, os::LocalTime* local,
                  os::LocalTime* utc);
// The lines of the file at `path` appended to `out`; false when it cannot be read. A line is
// kept up to a bound (a datagram longer than any status message reads as too long anyway).
bool ReadCollectedFile(const std::string& path, std::vector<Collected>* out);

}  // namespace statusmon
