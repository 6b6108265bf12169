#include "checks/block_rules.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "checks/block_record.h"
#include "core/catalogue.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/status_report.h"
#include "core/unseen.h"
#include "fw/buffers.h"
#include "fw/registry.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace checks {

namespace {

using app::GetMessageTextByKey;
using app::Plan;
using app::RunPlan;

constexpr int kRuleCount = 8;
constexpr std::size_t kProfileBuffer = fw::kPathBuffer;
constexpr std::uint32_t kValueNameBuffer = fw::kPathBuffer;
constexpr std::uint32_t kValueDataBuffer = 49;

struct BlockRule {
  std::string keyPath;
  int subtype = -1;
  VersionPattern pattern;
  std::string messageKey;
};

// Rule `index` of setup.inf's Upgrade section; false when it has no key or no subtype.
bool ReadBlockRule(int index, BlockRule* rule) {
  os::System& sys = os::sys();
  const std::string& inf = Plan().setupInfPath;
  std::string n = std::to_string(index);
  rule->keyPath =
      sys.ProfileString(inf, app::kSectionUpgrade, app::kKeyBlockReg + n, "", kProfileBuffer);
  if (rule->keyPath.empty()) return false;
  rule->subtype = sys.ProfileInt(inf, app::kSectionUpgrade, app::kKeyBlockSubtype + n,
                                 app::kDefaultBlockSubtype);
  if (rule->subtype == -1) return false;
  rule->pattern = ParseVersionPattern(
      sys.ProfileString(inf, app::kSectionUpgrade, app::kKeyBlockVer + n, "", kProfileBuffer));
  rule->messageKey =
      sys.ProfileString(inf, app::kSectionUpgrade, app::kKeyBlockMsgId + n, "", kProfileBuffer);
  return true;
}

// Looks through the values of the rule's key for a blocking record; its version as "major.minor"
// goes to *found. A value whose name or data does not fit the buffers ends the scan.
bool FindBlockingRecord(const BlockRule& rule, std::string* found) {
  os::System& sys = os::sys();
  fw::RegistryKey key(os::kHkeyLocalMachine, rule.keyPath, os::kKeyRead);
  if (!key) return false;
  // One buffer for all values of the key: a short value leaves the bytes of longer earlier
  // ones behind it.
  std::uint8_t buffer[kValueDataBuffer] = {};
  bool matched = false;
  for (std::uint32_t index = 0; !matched; ++index) {
    std::string name, data;
    std::uint32_t type = 0;
    if (sys.RegEnumValue(key.get(), index, kValueNameBuffer, kValueDataBuffer, &name, &type,
                         &data) != os::kErrorSuccess)
      break;
    std::memcpy(buffer, data.data(), data.size() < sizeof buffer ? data.size() : sizeof buffer);
    VersionRecord record = ReadVersionRecord(buffer, sizeof buffer);
    if (RecordMatches(record, rule.pattern, rule.subtype)) {
      *found = std::to_string(record.major) + "." + std::to_string(record.minor);
      matched = true;
    }
  }
  return matched;
}

// The warning is shown even in quiet runs, so that a user at the machine learns why nothing
// was installed; there it closes itself after a while, as if OK had been pressed, so that
// an unattended run ends on its own instead of holding the product's guard.
void ShowBlockWarning(const std::string& text, const std::string& productName) {
  os::System& sys = os::sys();
  constexpr std::uint32_t kFlags = os::kMbOk | os::kMbIconWarning;
  if (!Plan().quiet()) {
    sys.MessageBox(0, text, productName, kFlags);
  } else if (sys.MessageBoxTimed(0, text, productName, kFlags, kQuietBoxTimeoutMs) ==
             os::kIdTimedOut) {
    app::WriteSetupLog("CheckBlockRules - the warning closed itself after %s seconds",
                       std::to_string(kQuietBoxTimeoutMs / 1000));
  }
}

}  // namespace

Admission CheckBlockRules(const std::string& productName) {
  const RunPlan& c = Plan();
  for (int index = 0; index < kRuleCount; ++index) {
    BlockRule rule;
    if (!ReadBlockRule(index, &rule)) continue;
    std::string found;
    if (!FindBlockingRecord(rule, &found)) continue;
    // The log names the rule, so that an administrator sees which one refused.
    app::WriteSetupLog("CheckBlockRules - refused by %s",
                       std::string(app::kKeyBlockReg) + std::to_string(index) + " (" +
                           rule.keyPath + "): installed version " + found);
    if (!rule.messageKey.empty()) {
      std::string text =
          fw::FormatText(GetMessageTextByKey(rule.messageKey), {found, productName, found});
      // A pushed install tells its master setup; any other run shows the warning, quiet
      // or not, where someone can see it, and tells a status host.
      if (c.masterSetup()) {
        app::ReportToMaster(cls::kStatusFailed, cls::kLevelError, text);
      } else if (!app::InformUnseen("CheckBlockRules", text, true)) {
        ShowBlockWarning(text, productName);
        app::ReportFailure(text);
      }
    }
    return Admission::kRefused;
  }
  return Admission::kAdmitted;
}

}  // namespace checks
