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

// {"time":"2026-12-12T10:04:31Z","ms":1234,"from":"192.0.2.7","kind":"status",
//  "computer":"PC042","code":26,"level":3,"name":"failed","form":"T","product":"",
//  "text":"Setup cannot continue","run":"0012ab34","sequence":3,"repeat":false,
//  "ignored":null}
// time is UTC; from is null for a mailslot message. A datagram that is no status message
// has null computer, code, level, name and text, and its size and excerpt instead.
// `fate`: what the table did with it; "repeat" says it arrived before (by the other
// transport), "ignored" why the table did not take it (null: it did).
std::string MessageJson(const Datagram& datagram, const Arrival& at, Fate fate = Fate::kTaken);

// {"summary":true, "ok": the verdict is all well, the counts of SummaryLine, "missing",
//  "incomplete", "dropped_computers", ..., "first_time", "last_time",
//  "machines":[{"computer":..,"state":..,"address":..,"code":..,"name":..,"text":..,
//  "missing":..,"failed_steps":..,"first_time":..}, ...]}
// Stale counts the running computers silent for staleMs (0: none) at nowMs.
std::string SummaryJson(const StatusTable& table, std::uint64_t nowMs = 0,
                        std::uint64_t staleMs = 0);

}  // namespace statusmon
