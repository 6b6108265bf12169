// The launcher's reading of its switches over any command line: the items the tokenizer
// makes, the switches as the installer reads them, and the masking of passwords for the
// logs. (The whole run-mode parse on a simulated machine: parse_command_line_fuzz.cpp.)
#include <cstdint>
#include <string>

#include "core/cmdline.h"
#include "fuzz/fuzz_input.h"
#include "fw/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string lower = fw::ToLowerAscii(text);

  // Every item is a span of the text, assembled in its 260-byte buffer.
  app::CCmdLineArgs args(text, '/');
  for (const app::CCmdLineArgs::Item& item : args.Items())
    fuzz::Require(!item.text.empty() && item.text.size() <= app::CCmdLineArgs::kMaxItem &&
                  item.begin < item.end && item.end <= text.size());
  std::string value;
  if (args.GetOption("r", &value, nullptr))
    fuzz::Require(value.size() < app::CCmdLineArgs::kMaxItem);

  // The installer gets the text with the launcher's own switches taken out: the text itself
  // when it holds no /r, and nothing that was not typed.
  const app::SwitchReading switches = app::ReadSwitches(text);
  fuzz::Require(fuzz::IsTakenFrom(switches.installerArgs, text));
  if (lower.find("/r") == std::string::npos)
    fuzz::Require(switches.installerArgs == text && !switches.statusHost);
  fuzz::Require(switches.host.size() < app::CCmdLineArgs::kMaxItem);

  // Masking for the logs changes nothing but the values of secrets: a text that names none
  // stays as it is, and a masked one is never longer than its text plus the masks.
  const std::string masked = app::MaskSecrets(text);
  bool namesASecret = false;
  for (std::size_t i = 0; i < app::kSecretNamePartCount; ++i)
    namesASecret =
        namesASecret || lower.find(fw::ToLowerAscii(app::kSecretNameParts[i])) != std::string::npos;
  if (!namesASecret) fuzz::Require(masked == text);
  fuzz::Require(masked.size() <= text.size() + 3 * (text.size() / 2 + 1));
  return 0;
}
