/*
 * Reads messages from the setupres.ini catalogue and holds the language rules. ReadCatalogueText
 * tries the run's language and then the fallback section; GetMessageTextByKey and
 * ResolveProductName then turn literal "\n" into line feeds with CatalogueLineBreaks, and the
 * product name also keeps the raw text.
 */
#include "core/catalogue.h"

#include "core/run_plan.h"
#include "core/setup_log.h"
#include "fw/buffers.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {
constexpr std::size_t kCatalogueBuffer = fw::kTextBuffer;
constexpr const char* kMissing = kMissingText;
}  // namespace

namespace {

// A catalogue text as it stands in setupres.ini: the run's language, then 1033.
std::string ReadCatalogueText(const std::string& key) {
  os::System& sys = os::sys();
  const RunPlan& c = Plan();
  std::string text = sys.ProfileString(c.setupResPath, c.language, key, kMissing, kCatalogueBuffer);
  // The default comes back for an absent key, and a stored "NULL" in any case also counts as
  // missing.
  if (fw::EqualsNoCase(text, kMissing))
    text = sys.ProfileString(c.setupResPath, kFallbackLanguage, key, kMissing, kCatalogueBuffer);
  return text;
}

}  // namespace

std::string GetMessageTextByKey(const std::string& key) {
  return CatalogueLineBreaks(ReadCatalogueText(key));
}

std::string CatalogueLineBreaks(const std::string& text) {
  os::System& sys = os::sys();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lead byte and its trail are copied together, so the trail byte is never read as a
    // backslash; a lead byte in the last position is copied alone.
    if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(text[i])) && i + 1 < text.size()) {
      out += text.substr(i++, 2);
    } else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string GetMessageText(int number) { return GetMessageTextByKey(std::to_string(number)); }

std::string SystemLanguageFromId(unsigned langId) {
  langId &= 0xFFFF;
  // 3082 is 0x0C0A: its low ten bits are 0x0A and its high bits are 0x0C00, so it becomes 1034;
  // 0x080A keeps its value.
  if ((langId & 0x3FF) == 0x0A && (langId & 0xFC00) == 0x0C00) langId = 1034;
  return std::to_string(langId);
}

std::string StartingLanguage(int multiLanguage, const std::string& systemLanguage) {
  return multiLanguage ? systemLanguage : kFallbackLanguage;
}

bool IsLanguageNumber(const std::string& text) {
  // At most five digits keeps the sum small; "0" and "65536" fail the range check, while "00001"
  // passes.
  if (text.empty() || text.size() > 5) return false;
  unsigned long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    value = value * 10 + static_cast<unsigned long>(ch - '0');
  }
  return value >= 1 && value <= 0xFFFF;
}

ProductNameResult ResolveProductName() {
  ProductNameResult result;
  result.name = os::sys().ProfileString(Plan().setupInfPath, kSectionSetup, kKeyProductName, "",
                                        fw::kPathBuffer);
  // The outer two characters are dropped, so a value such as "#Name#" is looked up under the key
  // "Name".
  if (result.name.size() > 2) {
    result.asRead = ReadCatalogueText(result.name.substr(1, result.name.size() - 2));
    result.name = CatalogueLineBreaks(result.asRead);
    result.lookedUp = true;
  } else {
    result.asRead = result.name;
  }
  return result;
}

}  // namespace app
