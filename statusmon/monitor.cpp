#include "statusmon/monitor.h"

#include <cerrno>
#include <cstdlib>

#include "fw/text_file.h"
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
// --until-quiet takes seconds up to a day.
constexpr std::uint64_t kMaxQuietSeconds = 86400;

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
    Finish();
    TellLosses();
    if (options_.untilQuiet && !(table_.AllEndedWell() && table_.NothingLost()))
      return kExitNotAllWell;
    return kExitOk;
  }

 private:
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
    std::string data;
    auto more = [&] { return options_.count == 0 || received < options_.count; };
    auto take = [&] {
      ++received;
      lastMessageAt = Now();
      Take(data, lastMessageAt);
      dirty = live_;
    };
    while (more()) {
      const std::uint64_t readStartedAt = Now();
      bool got = false;
      if (!portBusy || readStartedAt - slotLookedAt >= kSlotLookMs) {
        slotLookedAt = readStartedAt;
        if (sys_.ReadMailslot(slot, port != 0 ? 0 : kReadSliceMs, &data)) {
          take();
          got = true;
        }
      }
      portBusy = false;
      for (int i = 0; port != 0 && i < kPortBatch && more(); ++i) {
        if (!sys_.ReceiveDatagram(port, got ? 0 : kPortSliceMs, &data)) break;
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

  void Take(const std::string& data, std::uint64_t ms) {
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
    Datagram d = ReadDatagram(data);
    const std::uint64_t repeatedBefore = table_.summary().repeated;
    table_.Apply(d, at);
    if (options_.json)
      out_.Line(MessageJson(d, at, table_.summary().repeated != repeatedBefore));
    else if (!live_ && options_.view != View::kTable)
      out_.Line(DescribeDatagram(d));
  }

  std::string Where() {
    if (options_.port == 0) return path_;
    return path_ + " and UDP port " + std::to_string(options_.port);
  }

  std::string Title() { return "statusmon on " + Where(); }

  // What the table cannot show as a row is said when the monitor ends, whatever the view.
  void TellLosses() {
    const Summary& s = table_.summary();
    auto count = [](std::uint64_t n, const char* what) {
      return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    if (s.missing != 0)
      out_.Error("statusmon: " + count(s.missing, "message") + " missing, " +
                 count(s.incomplete, "computer") + " incomplete");
    if (s.overflow != 0)
      out_.Error("statusmon: " + DroppedText(s) + " (the table keeps " +
                 std::to_string(table_.maxRows()) + ")");
  }

  void Draw(std::uint64_t now) {
    os::ConsoleArea area = sys_.OutputConsole().value_or(os::ConsoleArea());
    ViewSize size;
    // The last column stays empty: a full line would wrap the console's cursor.
    size.width = area.columns > 1 ? area.columns - 1 : 1;
    size.height = area.rows > 1 ? area.rows - 1 : 1;
    sys_.DrawConsole(RenderTable(table_, now, Title(), size));
  }

  void Finish() {
    const std::uint64_t now = Now();
    if (options_.json) {
      out_.Line(SummaryJson(table_));
    } else if (live_) {
      Draw(now);
    } else if (options_.view == View::kTable) {
      ViewSize everything;
      everything.width = 1u << 16;
      everything.height = table_.rows().size() + 8;
      for (const std::string& line : RenderTable(table_, now, Title(), everything)) out_.Line(line);
    }
  }

  const Options& options_;
  os::System& sys_;
  Output& out_;
  const std::string path_;
  StatusTable table_;
  bool live_ = false;
  bool clockRead_ = false;
  std::uint64_t clockReadAt_ = 0;
  os::LocalTime localNow_, utcNow_;
  std::uint32_t lastTick_ = 0;
  std::uint64_t elapsed_ = 0;
};

}  // namespace

const char* UsageText() {
  return "usage: statusmon [--json] [--lines | --table] [--until-quiet SECONDS] [--expect FILE]\n"
         "                 [--count N] [--idle-exit MS] [--name NAME] [--port PORT]\n"
         "  --json                 one JSON object a message, and a summary object at the end\n"
         "  --lines                one line a message, also on a console\n"
         "  --table                the table, also when the output is no console (printed at the "
         "end)\n"
         "  --until-quiet SECONDS  exit after SECONDS without a message; exit code 0 only when\n"
         "                         every computer ended installed and no message was lost,\n"
         "                         3 otherwise\n"
         "  --expect FILE          the computers the push targets, one a line\n"
         "  --count N              exit after N messages\n"
         "  --idle-exit MS         exit after MS milliseconds without a message\n"
         "  --name NAME            listen on \\\\.\\mailslot\\NAME (default SetupStatus)\n"
         "  --port PORT            listen on UDP port PORT (default 52431; 0: the mailslot "
         "only)\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options* options) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (option == "--json") {
      options->json = true;
      continue;
    }
    if (option == "--lines" || option == "--table") {
      options->view = option == "--lines" ? View::kLines : View::kTable;
      continue;
    }
    if (i + 1 == args.size()) return false;
    const std::string& value = args[++i];
    std::uint64_t number = 0;
    if (option == "--count" && ParseNumber(value, UINT64_MAX, &number)) {
      options->count = number;
    } else if (option == "--idle-exit" && ParseNumber(value, UINT32_MAX - 1, &number)) {
      options->idleExitMs = std::uint32_t(number);
    } else if (option == "--until-quiet" && ParseNumber(value, kMaxQuietSeconds, &number)) {
      options->untilQuiet = true;
      options->untilQuietMs = std::uint32_t(number * 1000);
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

int RunMonitor(const Options& options, os::System& sys, Output& out) {
  return Monitor(options, sys, out).Run();
}

}  // namespace statusmon
