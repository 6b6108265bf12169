// statusmon's loop over the port: listens on the status mailslot and the status UDP port (or
// reads what a collector wrote down, --from), keeps the table of the computers that report
// and shows it as the options ask. main() only parses the command
// line and installs the Win32 port; the native tests run the loop on the simulated machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cls/remote_mailslot.h"
#include "cls/status_udp.h"
#include "os/system.h"
#include "statusmon/status_table.h"

namespace statusmon {

enum class View {
  kAuto,   // the live table on a console, plain lines otherwise
  kLines,  // one line a message, as DescribeDatagram writes it
  kTable,  // the table: live on a console, printed once at the end otherwise
};

struct Options {
  std::string name = cls::kStatusMailslotName;
  std::uint16_t port = cls::kStatusUdpPort;  // 0: the mailslot only
  std::uint64_t count = 0;                   // exit after this many datagrams; 0: no limit
  std::uint32_t idleExitMs = 0;              // exit after this long without one; 0: never
  std::uint32_t untilQuietMs = 0;            // the same, with the exit code of the push; 0: never
  bool untilQuiet = false;
  bool json = false;  // JSON lines instead of the view
  View view = View::kAuto;
  std::string expectFile;                              // computers the push targets, one a line
  std::size_t maxRows = StatusTable::kDefaultMaxRows;  // computers the table keeps
  std::uint64_t staleMs = 0;      // a running computer silent this long is stale; 0: never
  std::vector<Network> allowed;   // the networks datagrams are taken from; none: any
  std::vector<std::string> from;  // collectors' files read instead of listening
  bool help = false;              // --help: the usage on standard output
};

// The exit codes; every one tells a deployment tool the truth.
enum ExitCode {
  kExitOk = 0,            // ended; with --until-quiet: every computer ended well
  kExitCannotListen = 1,  // the slot or the port could not be had, or --expect not read
  kExitUsage = 2,
  kExitNotAllWell = 3,   // --until-quiet: a computer failed, still ran, never reported or
                         // reported from a second address, a message went missing, a
                         // computer was left out of the table, or nobody reported at all
  kExitFailedSteps = 4,  // --until-quiet: every computer ended installed, but on some a step
                         // failed (a component setup) before the install went on
};

bool ParseOptions(const std::vector<std::string>& args, Options* options);
const char* UsageText();
// The exit code of a push judged (--until-quiet, --from).
int ExitCodeOf(Verdict verdict);

// Where the monitor writes: standard output for what it shows, standard error for its own
// state. Lines of what it shows are flushed once the datagrams that arrived together are
// written (at once when they come one by one); a line of its state at once.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Line(const std::string& line) = 0;
  virtual void Flush() {}
  virtual void Error(const std::string& line) = 0;
};

int RunMonitor(const Options& options, os::System& sys, Output& out);

}  // namespace statusmon
