// The whole run-mode parse over any command line, on a simulated machine. (The switch
// reading alone: cmdline_fuzz.cpp; the program name skipped from a full command line:
// program_name_fuzz.cpp.)
#include <cstdint>
#include <string>
#include <vector>

#include "app/setup_app.h"
#include "core/setup_context.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/support/fuzz_machine.h"
#include "fw/text.h"
#include "os/constants.h"

namespace {

// The medium and a configuration file for ICFPATH to name, made once and reset per input.
// The medium names no installer log and there is no HOST.INI: what the launcher does with
// those does not depend on the command line (only whether it gets there does), and writing
// a log and deleting a file for every input would be most of the target's time. The text a
// log would get, the command line with its passwords masked, is cmdline_fuzz.cpp's.
fuzz::FuzzMachine& Machine() {
  static fuzz::FuzzMachine* sim = nullptr;
  if (sim == nullptr) {
    sim = new fuzz::FuzzMachine;
    sim->SetModuleFileName("D:\\setup.exe");
    sim->WriteFileText("D:\\setup.inf", "[Setup]\r\n");
    sim->WriteFileText("C:\\m\\setup.icf", "[Install]\r\n");
    sim->Checkpoint();
    os::SetSystem(sim);
    os::SetUi(sim);
  }
  sim->Reset();
  return *sim;
}

// A plain reference for well-formed master command lines: the product code is the rest
// of the word that holds "PRODNAME=", an unquoted ICF path the rest of the word that holds
// "ICFPATH=" (kept when something of that name exists).
void CheckAgainstWords(const std::string& text, const app::SetupContext& c) {
  if (text.find("MASTERSETUP=1") == std::string::npos) return;
  std::vector<std::string> words;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    words.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  auto restAfter = [&words](const std::string& name, std::string* rest) {
    for (const std::string& word : words) {
      std::size_t at = word.find(name);
      if (at == std::string::npos) continue;
      if (word.compare(at, name.size() + 1, name + "=") != 0) return false;
      *rest = word.substr(at + name.size() + 1);
      return true;
    }
    return false;
  };
  std::string code;
  if (restAfter("PRODNAME", &code)) fuzz::Require(c.productCode == code);
  std::string path;
  std::size_t icf = text.find("ICFPATH");
  if (icf != std::string::npos && text.find('"', icf) == std::string::npos &&
      restAfter("ICFPATH", &path))
    fuzz::Require(c.setupIcfPath ==
                  (os::sys().FileAttributes(path) != os::kInvalidFileAttributes ? path : ""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  Machine();
  app::ResetContext();
  app::SetupContext& c = app::Ctx();
  c.setupDir = "D:\\";
  c.setupInfPath = "D:\\setup.inf";
  {
    app::CSetupApp app;
    app.m_strWindowsDir = "C:\\WINDOWS\\";
    app.m_lpCmdLine = text;
    app.ParseCommandLine();
    // What the installer gets is the text with the launcher's own switches taken out: the
    // text itself when it holds no /r, and nothing that was not typed.
    const std::string& handedOn = app::Ctx().commandLine;
    fuzz::Require(fuzz::IsTakenFrom(handedOn, text));
    if (fw::ToLowerAscii(text).find("/r") == std::string::npos) fuzz::Require(handedOn == text);
    CheckAgainstWords(text, app::Ctx());
  }
  app::ResetContext();
  return 0;
}
