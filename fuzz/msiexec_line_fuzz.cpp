// The installer's command line from any medium texts: only the user's arguments and
// setup.inf's CmdLine may add options; a package, folder or log path never does, whatever
// quotes or slashes it holds.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/setup_context.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "install/msiexec_command.h"
#include "tools/setupsim/simulated_installer.h"

namespace {

bool IsOption(const std::string& word) {
  return !word.empty() && (word[0] == '/' || word[0] == '-');
}

bool QuotesBalanced(const std::string& text) {
  std::size_t quotes = 0;
  for (char c : text) quotes += c == '"' ? 1 : 0;
  return quotes % 2 == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ScopedFuzzMachine* sim = new fuzz::ScopedFuzzMachine;
  (void)sim;
  std::vector<std::string> parts = fuzz::Split(data, size, 6);
  const std::string& user = parts[3];
  const std::string& cmdLine = parts[4];
  // Unbalanced quotes in the texts that may add options would turn the rest of the line
  // inside out; that is theirs to do.
  if (!QuotesBalanced(user) || !QuotesBalanced(cmdLine)) return 0;
  const std::string control = parts[5] + std::string(3, '\0');

  app::ResetContext();
  app::SetupContext& c = app::Ctx();
  c.setupDir = "D:\\media\\";
  c.packageFile = parts[0];
  c.dbFolder = parts[1];
  c.msiLogPath = parts[2];
  c.msiLogRequested = 1;
  c.commandLine = user;
  c.extraMsiArgs = cmdLine;
  static const char* const kLanguages[] = {"1033", "1031", "1041", "3082"};
  c.language = kLanguages[static_cast<std::uint8_t>(control[0]) % 4];
  c.mode = (control[1] & 1) ? app::RunMode::kQuiet : app::RunMode::kFull;
  int format = 1 + static_cast<std::uint8_t>(control[2]) % 8;

  std::string line =
      install::ComposeCommandLine(format, install::PackagePath(), install::CopyPath());
  std::set<std::string> allowed = {"/i", "/lv+"};
  for (const std::string* text : {&user, &cmdLine})
    for (const std::string& word : setupsim::CommandLineWords(*text)) allowed.insert(word);
  // The word after /i and /lv+ is their value (the package, the log), not an option.
  std::vector<std::string> words = setupsim::CommandLineWords(line);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (IsOption(words[i])) fuzz::Require(allowed.count(words[i]) == 1);
    if (words[i] == "/i" || words[i] == "/lv+") ++i;
  }
  app::ResetContext();
  return 0;
}
