// statusmon: watches the status mailslot and UDP port for an operator or a deployment
// pipeline. On a console it keeps a live table of the computers that report; otherwise it
// prints one line a message; --json writes data for pipelines (statusmon/monitor.h has the
// options).
//
// The first line, on stderr, says where it listens; what it shows goes to stdout.
#include <cstdio>
#include <string>
#include <vector>

#include "os/system.h"
#include "os/win32/win32_system.h"
#include "statusmon/monitor.h"

namespace {

class StdOutput : public statusmon::Output {
 public:
  void Line(const std::string& line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  void Flush() override { std::fflush(stdout); }
  void Error(const std::string& line) override {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
};

}  // namespace

int main(int argc, char** argv) {
  statusmon::Options options;
  if (!statusmon::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options)) {
    std::fputs(statusmon::UsageText(), stderr);
    return statusmon::kExitUsage;
  }
  if (options.help) {
    std::fputs(statusmon::UsageText(), stdout);
    return statusmon::kExitOk;
  }
  os::SetSystem(&os::Win32());
  StdOutput output;
  return statusmon::RunMonitor(options, os::Win32(), output);
}
