#include "statusmon/monitor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "fw/text_file.h"
#include "statusmon/collected.h"
#include "statusmon/json_lines.h"
#include "statusmon/table_view.h"

namespace statusmon {

namespace {

// How long one read waits, so that the idle time is checked and the ages shown advance.
constexpr std::uint32_t kReadSliceMs = 200;
// With the UDP port open, the wait is on the port and the mailslot is looked at between
// waits: this is the longest a mailslot message waits to be seen.
constexpr std::uint32_t kPortSliceMs = 50;
// Datagrams taken from the port, while they keep coming, before the mailslot is looked at.
constexpr int kPortBatch = 256;
// While datagrams keep coming, the mailslot is looked at this often, not after each batch
// (under Wine each look is a call into the Wine server, which the port's reader needs).
constexpr std::uint64_t kSlotLookMs = 10;
// How stale the wall-clock time of an arrival may be.
constexpr std::uint64_t kClockMs = 100;
// The live table is drawn at most this often while messages arrive, and at least this
// often while they do not.
constexpr std::uint32_t kRedrawMs = 250;
constexpr std::uint32_t kRefreshMs = 1000;
// --until-quiet and --stale take seconds up to a day.
constexpr std::uint64_t kMaxQuietSeconds = 86400;
// The files --from merges, and the networks --allow takes.
constexpr std::size_t kMaxFromFiles = 64;
constexpr std::size_t kMaxNetworks = 64;

bool ParseNumber(const std::string& text, std::uint64_t max, std::uint64_t* value) {
  if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  errno = 0;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (errno != 0 || v > max) return false;
  *value = v;
  return true;
}

// A full mailslot path is taken as it is; a plain name is a slot on this computer.
std::string SlotPath(const std::string& name) {
  if (name.rfind("\\\\", 0) == 0) return name;
  return "\\\\.\\mailslot\\" + name;
}

void AddExpected(const std::string& line, StatusTable* table) {
  std::size_t first = line.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || line[first] == '#' || line[first] == ';') return;
  std::size_t last = line.find_last_not_of(" \t\r\n");
  table->Expect(line.substr(first, last - first + 1));
}

// One computer name a line; blanks around it, empty lines and lines starting with # or ;
// are skipped. A line is kept up to a bound, so that any file can be read.
bool ReadExpected(const std::string& path, StatusTable* table) {
  fw::TextFileReader reader(path);
  if (!reader.IsOpen()) return false;
  std::string line, piece;
  while (reader.ReadString(256, &piece)) {
    if (line.size() < 256) line += piece;
    if (!piece.empty() && piece.back() == '\n') {
      AddExpected(line, table);
      line.clear();
    }
  }
  AddExpected(line, table);
  return true;
}

class Monitor {
 public:
  Monitor(const Options& options, os::System& sys, Output& out)
      : options_(options),
        sys_(sys),
        out_(out),
        path_(SlotPath(options.name)),
        table_(options.maxRows) {}

  int Run() {
    if (!options_.expectFile.empty() && !ReadExpected(options_.expectFile, &table_)) {
      out_.Error("statusmon: cannot read " + options_.expectFile);
      return kExitCannotListen;
    }
    for (const Network& network : options_.allowed) table_.Allow(network);
    tableAtEnd_ = options_.view == View::kTable;
    if (!options_.from.empty()) {
      // Read on a console, the files show as the table at their end.
      tableAtEnd_ = tableAtEnd_ || (!options_.json && options_.view == View::kAuto &&
                                    sys_.OutputConsole().has_value());
      return ReadCollected();
    }
    os::Handle slot = sys_.CreateMailslot(path_, 0);
    if (slot == 0) {
      out_.Error("statusmon: cannot create " + path_ + ": error " +
                 std::to_string(sys_.LastError()));
      return kExitCannotListen;
    }
    os::Handle port = 0;
    if (options_.port != 0 && (port = sys_.OpenDatagramReceiver(options_.port)) == 0) {
      out_.Error("statusmon: cannot listen on UDP port " + std::to_string(options_.port) +
                 ": error " + std::to_string(sys_.LastError()));
      sys_.CloseHandle(slot);
      return kExitCannotListen;
    }
    out_.Error("statusmon: listening on " + Where());
    live_ = !options_.json && options_.view != View::kLines && sys_.OutputConsole().has_value();
    lastTick_ = sys_.TickCount();
    Loop(slot, port);
    sys_.CloseHandle(slot);
    if (port != 0) sys_.CloseDatagramReceiver(port);
    return End(Now());
  }

 private:
  // The monitor's end: the last view, what it lost, and the verdict when one was asked for.
  // The lines said on standard error come below a live table drawn to leave room for them
  // and for the prompt after, so that its title and summary stay on screen.
  int End(std::uint64_t now) {
    const std::vector<std::string> told = Losses();
    Finish(now, told.size() + 1);
    for (const std::string& line : told) out_.Error(line);
    if (!options_.untilQuiet && options_.from.empty()) return kExitOk;
    return ExitCodeOf(table_.Judge());
  }

  // The collectors' files, merged in the order of their times, taken as if they had
  // arrived: the same table, JSON and verdict. The time after the last datagram is the
  // end of --until-quiet's quiet, if given.
  int ReadCollected() {
    std::vector<Collected> all;
    for (const std::string& path : options_.from) {
      if (!ReadCollectedFile(path, &all)) {
        out_.Error("statusmon: cannot read " + path);
        return kExitCannotListen;
      }
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const Collected& a, const Collected& b) { return a.utcMs < b.utcMs; });
    out_.Error("statusmon: reading " + std::to_string(options_.from.size()) +
               (options_.from.size() == 1 ? " file" : " files"));
    std::uint64_t ms = 0;
    for (const Collected& c : all) {
      Arrival at;
      ms = std::uint64_t(c.utcMs - all.front().utcMs);
      at.ms = ms;
      at.time = c.local;
      at.utc = c.utc;
      at.from = c.from;
      Take(c.data, at);
    }
    out_.Flush();
    return End(ms + (options_.untilQuiet ? options_.untilQuietMs : 0));
  }

  // Milliseconds since the start, past the tick count's wrap after 49 days.
  std::uint64_t Now() {
    const std::uint32_t tick = sys_.TickCount();
    elapsed_ += std::uint32_t(tick - lastTick_);
    lastTick_ = tick;
    return elapsed_;
  }

  void Loop(os::Handle slot, os::Handle port) {
    std::uint64_t received = 0, lastMessageAt = 0, lastDrawAt = 0, slotLookedAt = 0;
    bool dirty = live_, portBusy = false;
    std::string data, from;
    auto more = [&] { return options_.count == 0 || received < options_.count; };
    // `from`: the sender's address; empty for a mailslot message, which names none.
    auto take = [&] {
      ++received;
      lastMessageAt = Now();
      Take(data, Arriving(lastMessageAt, from));
      dirty = live_;
    };
    while (more()) {
      const std::uint64_t readStartedAt = Now();
      bool got = false;
      if (!portBusy || readStartedAt - slotLookedAt >= kSlotLookMs) {
        slotLookedAt = readStartedAt;
        if (sys_.ReadMailslot(slot, port != 0 ? 0 : kReadSliceMs, &data)) {
          from.clear();
          take();
          got = true;
        }
      }
      portBusy = false;
      for (int i = 0; port != 0 && i < kPortBatch && more(); ++i) {
        if (!sys_.ReceiveDatagram(port, got ? 0 : kPortSliceMs, &data, &from)) break;
        take();
        got = portBusy = true;
      }
      if (got) out_.Flush();
      if (!got) {
        const std::uint64_t quiet = Now() - lastMessageAt;
        if ((options_.idleExitMs != 0 && quiet >= options_.idleExitMs) ||
            (options_.untilQuiet && quiet >= options_.untilQuietMs))
          break;
        // The read failed at once rather than timing out: don't spin.
        const std::uint32_t slice = port != 0 ? kPortSliceMs : kReadSliceMs;
        if (Now() - readStartedAt < slice / 2) sys_.Sleep(slice);
      }
      const std::uint64_t now = Now();
      if (live_ && ((dirty && now - lastDrawAt >= kRedrawMs) || now - lastDrawAt >= kRefreshMs)) {
        Draw(now);
        lastDrawAt = now;
        dirty = false;
      }
    }
  }

  Arrival Arriving(std::uint64_t ms, const std::string& from) {
    Arrival at;
    at.ms = ms;
    // The wall clock is read again every tenth of a second: a burst of thousands of
    // datagrams a second does not ask the system for it each time.
    if (!clockRead_ || ms - clockReadAt_ >= kClockMs) {
      localNow_ = sys_.LocalTimeNow();
      utcNow_ = sys_.UtcTimeNow();
      clockReadAt_ = ms;
      clockRead_ = true;
    }
    at.time = localNow_;
    at.utc = utcNow_;
    at.from = from;
    return at;
  }

  void Take(const std::string& data, const Arrival& at) {
    Datagram d = ReadDatagram(data);
    table_.Apply(d, at);
    if (options_.json)
      out_.Line(MessageJson(d, at, table_.lastFate()));
    else if (!live_ && !tableAtEnd_)
      out_.Line(DescribeDatagram(d));
  }

  std::string Where() {
    if (!options_.from.empty()) {
      std::string files;
      for (const std::string& path : options_.from) files += (files.empty() ? "" : ", ") + path;
      return Printable(files);
    }
    if (options_.port == 0) return path_;
    return path_ + " and UDP port " + std::to_string(options_.port);
  }

  std::string Title() {
    return (options_.from.empty() ? "statusmon on " : "statusmon from ") + Where();
  }

  // What the table cannot show as a row, and what makes the verdict what it is, said when
  // the monitor ends, whatever the view.
  std::vector<std::string> Losses() {
    const Summary& s = table_.summary();
    auto count = [](std::uint64_t n, const char* what) {
      return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::vector<std::string> told;
    if (s.missing != 0)
      told.push_back("statusmon: " + count(s.missing, "message") + " missing, " +
                     count(s.incomplete, "computer") + " incomplete");
    if (s.overflow != 0)
      told.push_back("statusmon: " + DroppedText(s) + " (the table keeps " +
                     std::to_string(table_.maxRows()) + ")");
    if (s.secondAddress != 0)
      told.push_back("statusmon: " + count(s.secondAddress, "computer") +
                     " reported from a second address");
    if (s.refused != 0)
      told.push_back("statusmon: " + count(s.refused, "datagram") +
                     " refused, not from a network --allow names");
    if (const std::size_t steps = table_.EndedWithFailedSteps())
      told.push_back("statusmon: " + count(steps, "computer") + " installed with failed steps");
    if ((options_.untilQuiet || !options_.from.empty()) && s.reported == 0)
      told.push_back("statusmon: no computer reported");
    return told;
  }

  // `below`: lines that will be written under the table (the cursor's line is one more).
  void Draw(std::uint64_t now, std::size_t below = 0) {
    os::ConsoleArea area = sys_.OutputConsole().value_or(os::ConsoleArea());
    ViewSize size;
    // The last column stays empty: a full line would wrap the console's cursor.
    size.width = area.columns > 1 ? area.columns - 1 : 1;
    size.height = area.rows > below + 1 ? area.rows - 1 - below : 1;
    sys_.DrawConsole(RenderTable(table_, now, Title(), size, options_.staleMs));
  }

  void Finish(std::uint64_t now, std::size_t below) {
    if (options_.json) {
      out_.Line(SummaryJson(table_, now, options_.staleMs));
    } else if (live_) {
      Draw(now, below);
    } else if (tableAtEnd_) {
      ViewSize everything;
      everything.width = 1u << 16;
      // Every failure's names, each on a line at worst, and every other row.
      everything.height = 2 * table_.rows().size() + 16;
      for (const std::string& line :
           RenderTable(table_, now, Title(), everything, options_.staleMs))
        out_.Line(EscapeC1(line));
    }
  }

  const Options& options_;
  os::System& sys_;
  Output& out_;
  const std::string path_;
  StatusTable table_;
  bool live_ = false;
  bool tableAtEnd_ = false;  // the table printed once, when the monitor ends
  bool clockRead_ = false;
  std::uint64_t clockReadAt_ = 0;
  os::LocalTime localNow_, utcNow_;
  std::uint32_t lastTick_ = 0;
  std::uint64_t elapsed_ = 0;
};

}  // namespace

const char* UsageText() {
  return "usage: statusmon [--json] [--lines | --table] [--until-quiet SECONDS] [--expect FILE]\n"
         "                 [--stale SECONDS] [--allow ADDRESS/PREFIX]... [--count N]\n"
         "                 [--idle-exit MS] [--name NAME] [--port PORT]\n"
         "       statusmon --from FILE [--from FILE]... [--json] [--lines | --table]\n"
         "                 [--expect FILE] [--stale SECONDS] [--allow ADDRESS/PREFIX]...\n"
         "  --json                 one JSON object a message, and a summary object at the end\n"
         "  --lines                one line a message, also on a console\n"
         "  --table                the table, also when the output is no console (printed at the "
         "end)\n"
         "  --until-quiet SECONDS  exit after SECONDS without a message, with the push's verdict:\n"
         "                         0 every computer ended installed and nothing was lost;\n"
         "                         3 a computer failed, still runs, never reported or reported\n"
         "                           from a second address, a message was lost, or nobody\n"
         "                           reported at all;\n"
         "                         4 every computer ended installed, but on some a step failed\n"
         "  --expect FILE          the computers the push targets, one a line (PC009 is also\n"
         "                         PC009.corp.example); others that report are flagged\n"
         "  --stale SECONDS        mark a running computer silent this long as stale\n"
         "  --allow ADDRESS/PREFIX take datagrams only from these networks (10.1.0.0/16,\n"
         "                         fd00::/8, 192.0.2.7; repeatable); mailslot messages, which\n"
         "                         name no address, are then refused\n"
         "  --from FILE            read the datagrams a collector wrote down (rsyslog, one a\n"
         "                         line) instead of listening; several are merged by time; the\n"
         "                         exit code is the verdict, as with --until-quiet\n"
         "  --count N              exit after N messages\n"
         "  --idle-exit MS         exit after MS milliseconds without a message\n"
         "  --name NAME            listen on \\\\.\\mailslot\\NAME (default SetupStatus)\n"
         "  --port PORT            listen on UDP port PORT (default 52431; 0: the mailslot "
         "only)\n"
         "  --help                 this text\n"
         "The failed computers are grouped by their failure's text; running ones are ordered by\n"
         "the time since their last message. docs/status-messages.md tells the rest.\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options* options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--json") {
      options->json = true;
      continue;
    }
    if (option == "--help" || option == "-h" || option == "/?") {
      options->help = true;
      continue;
    }
    if (option == "--lines" || option == "--table") {
      options->view = option == "--lines" ? View::kLines : View::kTable;
      continue;
    }
    if (i + 1 == args.size()) return false;
    const std::string& value = args[++i];
    std::uint64_t number = 0;
    std::optional<Network> network;
    if (option == "--count" && ParseNumber(value, UINT64_MAX, &number)) {
      options->count = number;
    } else if (option == "--idle-exit" && ParseNumber(value, UINT32_MAX - 1, &number)) {
      options->idleExitMs = std::uint32_t(number);
    } else if (option == "--until-quiet" && ParseNumber(value, kMaxQuietSeconds, &number)) {
      options->untilQuiet = true;
      options->untilQuietMs = std::uint32_t(number * 1000);
    } else if (option == "--stale" && ParseNumber(value, kMaxQuietSeconds, &number) &&
               number != 0) {
      options->staleMs = number * 1000;
    } else if (option == "--allow" && options->allowed.size() < kMaxNetworks &&
               (network = ParseNetwork(value))) {
      options->allowed.push_back(*network);
    } else if (option == "--from" && !value.empty() && options->from.size() < kMaxFromFiles) {
      options->from.push_back(value);
    } else if (option == "--expect" && !value.empty()) {
      options->expectFile = value;
    } else if (option == "--port" && ParseNumber(value, 65535, &number)) {
      options->port = std::uint16_t(number);
    } else if (option == "--name" && !value.empty()) {
      options->name = value;
    } else {
      return false;
    }
  }
  return true;
}

int ExitCodeOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::kAllWell:
      return kExitOk;
    case Verdict::kFailedSteps:
      return kExitFailedSteps;
    case Verdict::kNotWell:
      break;
  }
  return kExitNotAllWell;
}

int RunMonitor(const Options& options, os::System& sys, Output& out) {
  return Monitor(options, sys, out).Run();
}

}  // namespace statusmon
