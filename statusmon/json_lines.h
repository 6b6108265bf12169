// The monitor's output for pipelines: one JSON object a line for each datagram as it
// arrives, and one summary object when the monitor ends.
//
// Texts of a status message are bytes in the sender's ANSI code page, and a datagram may
// hold any bytes at all. A JSON text here keeps every byte: bytes below 0x80 as
// themselves (escaped where JSON asks), every other byte as \u00XX, its value. A reader
// gets the exact bytes back by taking each character's code as one byte.
#pragma once

#include <string>

#include "statusmon/status_table.h"

namespace statusmon {

// `bytes` as a quoted JSON string.
std::string JsonString(const std::string& bytes);

// {"time":"2026-12-12T10:04:31Z","ms":1234,"kind":"status","computer":"PC042","code":26,
//  "level":3,"name":"failed","form":"T","product":"","text":"Setup cannot continue",
//  "run":"0012ab34","sequence":3,"repeat":false}
// time is UTC. A datagram that is no status message has null computer, code, level, name
// and text, and its size and excerpt instead. `repeat`: the message arrived before (by the
// other transport).
std::string MessageJson(const Datagram& datagram, const Arrival& at, bool repeat = false);

// {"summary":true, the counts of SummaryLine, "ok": whether every computer ended well and
//  nothing was lost, "missing", "incomplete", "dropped_computers", ...,
//  "machines":[{"computer":..,"state":..,"code":..,"name":..,"text":..,"missing":..}, ...]}
std::string SummaryJson(const StatusTable& table);

}  // namespace statusmon
