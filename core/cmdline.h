// The tokenizer of the launcher's switch options ("/q", "/l", "/r<host>"), and the rules by
// which the launcher reads its switches as msiexec.exe reads the same text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace app {

class CCmdLineArgs {
 public:
  // Tokens are split at blanks; a token with an odd number of double quotes opens a group
  // that runs to the next such token (a word whose quotes are balanced, NAME="C:\Apps",
  // is a whole item). Items that begin with `switchChar` become options, the others
  // positional entries "#0", "#1", ...
  CCmdLineArgs(const std::string& text, char switchChar);

  bool HasOption(char key) const { return HasOption(std::string(1, key)); }
  bool HasOption(const std::string& key) const { return OptionValue(key).has_value(); }
  // Copies the value when the key is present (a later item replaces an earlier one);
  // otherwise sets it to `fallback` when given.
  bool GetOption(const std::string& key, std::string* value, const char* fallback) const;

  // One item as it stands in the text: [begin, end) of the text, and its (cut) words.
  struct Item {
    std::size_t begin;
    std::size_t end;
    std::string text;
  };
  const std::vector<Item>& Items() const { return items_; }
  // The key and value of a switch item ("/qn": "q" and "n"; "/l\"a b\"": "l" and "a b").
  static void SplitSwitch(const std::string& item, std::string* key, std::string* value);

  static constexpr std::size_t kMaxItem = 259;  // an item is assembled in 260 bytes

 private:
  // Options are looked up in the items when asked for: the launcher itself walks the items,
  // so a table of them made for every reading would be work for nothing.
  std::optional<std::string> OptionValue(const std::string& key) const;

  char switchChar_;
  std::vector<Item> items_;
};

// What the launcher makes of its arguments. msiexec.exe reads switches without regard to
// case, so the launcher does too: /q, /QN, /quiet and /passive all mean that no one
// answers questions. /r<host> is the launcher's own: msiexec.exe does not know it (and
// Windows' answers an unknown switch with its usage box and 1639), so it is taken out of
// the text the installer gets.
struct SwitchReading {
  bool quiet = false;         // /q followed by anything, /quiet, /passive
  bool passive = false;       // /passive and no other of those
  bool installerLog = false;  // /l followed by anything (/l*v, /log)
  // The file the installer writes its log to: the word after the last /l switch, as
  // msiexec.exe takes it (/l*v "C:\Logs\agent.log", /log agent.log), without its quotes;
  // empty when no word follows or the next one is another switch.
  std::string installerLogFile;
  bool statusHost = false;  // /r followed by a host name (may be empty)
  std::string host;
  std::string installerArgs;  // the text without the launcher's own switches
};
SwitchReading ReadSwitches(const std::string& text);

}  // namespace app

namespace app {

// Parts of a property name that mark its value as a secret (any case): PASSWORD, PASSWD,
// DBPWD, SQLSA_PASS, API_TOKEN, CLIENT_SECRET, ... The deployment guide lists them.
extern const char* const kSecretNameParts[];
extern const std::size_t kSecretNamePartCount;

// The text with the value of every NAME=value whose name holds one of the secret name
// parts replaced by "***": every line that carries the arguments (the setup log, the
// installer log's Parameter: lines, a status text) goes through this one function. Words
// are split at blanks and tabs; a quoted value runs to its closing quote, and one whose
// quote is never closed is masked to the end of the text.
std::string MaskSecrets(const std::string& text);

}  // namespace app
