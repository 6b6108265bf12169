/*
 * Compares section and key names found in the medium's setup files with the catalogue
 * app::kMediumNames, ignoring case. A catalogue entry names a file, an optional section and a key,
 * which is optionally followed by a number. An entry without a section covers the language
 * sections of the resource file, and any key in a language section counts as known. For an unknown
 * name, a catalogue name within a few edits is suggested. The section's own names are tried before
 * those of other sections, and the latter are reported along with their section.
 */
#include "tools/setupsim/known_names.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "core/catalogue.h"
#include "fw/text.h"
#include "medium/medium.h"

namespace setupsim {

namespace {

// Edits (insert, delete, change, swap of neighbours) from a to b, ignoring case.
std::size_t Distance(const std::string& a, const std::string& b) {
  // This is the optimal-string-alignment distance. The table has (|a|+1)×(|b|+1) cells, so the
  // cost grows with the product of the two lengths.
  const std::string x = fw::ToLowerAscii(a), y = fw::ToLowerAscii(b);
  std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
  for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    for (std::size_t j = 1; j <= y.size(); ++j) {
      std::size_t change = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap of two neighbouring letters counts as one edit, not two. For example, "Setpu" and
      // "Setup" are at distance 1.
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[x.size()][y.size()];
}

// Near enough to be a misspelling: two edits in a short name, three in a longer one.
bool Near(const std::string& name, const std::string& known) {
  // The limit depends on the catalogue name's length. "Languag" is within 2 edits of the 8-letter
  // "Language"; a 9-letter name allows 3.
  return Distance(name, known) <= (known.size() <= 8 ? 2u : 3u);
}

// A key split into its base and the number that ends it ("Command12": "Command", "12").
std::pair<std::string, std::string> SplitNumber(const std::string& key) {
  std::size_t end = key.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(key[end - 1]))) --end;
  return {key.substr(0, end), key.substr(end)};
}

bool IsLanguageSection(const std::string& file, const std::string& section) {
  return file == app::kSetupResName && app::IsLanguageNumber(section);
}

bool InSection(const app::MediumName& name, const std::string& file, const std::string& section) {
  if (file != name.file) return false;
  // A catalogue entry without a section matches only the language sections of its file.
  return name.section ? fw::EqualsNoCase(section, name.section) : IsLanguageSection(file, section);
}

bool Matches(const app::MediumName& name, const std::string& key) {
  // A numbered entry requires a trailing number. A bare "Command" does not match a numbered
  // "Command".
  if (!name.numbered) return fw::EqualsNoCase(key, name.key);
  auto [base, number] = SplitNumber(key);
  return !number.empty() && fw::EqualsNoCase(base, name.key);
}

// The spelling of `name` that a known entry suggests, numbered keys with their number.
std::optional<std::string> Suggest(const app::MediumName& known, const std::string& key) {
  if (!known.numbered)
    return Near(key, known.key) ? std::optional<std::string>(known.key) : std::nullopt;
  auto [base, number] = SplitNumber(key);
  if (!Near(base, known.key)) return std::nullopt;
  // When the key carries no number, "<n>" marks where one belongs.
  return std::string(known.key) + (number.empty() ? "<n>" : number);
}

}  // namespace

bool ChecksNamesOf(const std::string& file) {
  return file == app::kSetupInfName || file == app::kSetupResName;
}

bool IsKnownSection(const std::string& file, const std::string& section) {
  // Every key of a language section counts as known, so such sections are never compared against
  // the catalogue.
  if (IsLanguageSection(file, section)) return true;
  for (const app::MediumName& name : app::kMediumNames)
    if (name.file == file && name.section && fw::EqualsNoCase(section, name.section)) return true;
  return false;
}

bool IsKnownKey(const std::string& file, const std::string& section, const std::string& key) {
  if (IsLanguageSection(file, section)) return true;
  for (const app::MediumName& name : app::kMediumNames)
    if (InSection(name, file, section) && Matches(name, key)) return true;
  return false;
}

std::optional<std::string> NearestSection(const std::string& file, const std::string& name) {
  std::optional<std::string> best;
  std::size_t bestDistance = ~std::size_t{0};
  for (const app::MediumName& known : app::kMediumNames) {
    if (known.file != file || !known.section || !Near(name, known.section)) continue;
    std::size_t d = Distance(name, known.section);
    // A strict comparison keeps the earliest catalogue entry on ties.
    if (d < bestDistance) {
      bestDistance = d;
      best = known.section;
    }
  }
  return best;
}

std::optional<std::string> NearestKey(const std::string& file, const std::string& section,
                                      const std::string& name) {
  // A key of the section first; else one of another section, named with it.
  for (bool own : {true, false}) {
    std::optional<std::string> best;
    std::size_t bestDistance = ~std::size_t{0};
    for (const app::MediumName& known : app::kMediumNames) {
      // On the first pass only the section's own entries count. On the second pass, entries of any
      // named section of the same file count.
      if (own ? !InSection(known, file, section) : file != known.file || !known.section) continue;
      std::optional<std::string> suggestion = Suggest(known, name);
      if (!suggestion) continue;
      // The distance is measured against the suggestion with its number, so "Comand12" against
      // "Command12" is 1.
      std::size_t d = Distance(name, *suggestion);
      if (d < bestDistance) {
        bestDistance = d;
        best = own ? *suggestion : *suggestion + " of [" + known.section + "]";
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

std::optional<std::string> SectionReading(const std::string& file, const std::string& section,
                                          const std::string& key) {
  for (const app::MediumName& name : app::kMediumNames)
    if (name.file == file && name.section && !fw::EqualsNoCase(section, name.section) &&
        Matches(name, key))
      return std::string(name.section);
  return std::nullopt;
}

}  // namespace setupsim
