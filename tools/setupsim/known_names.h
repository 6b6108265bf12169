// The sections and keys of setup.inf and setupres.ini that some part of the launcher
// reads (medium/medium.h's table), and the known name nearest to one it never reads.
#pragma once

#include <optional>
#include <string>

namespace setupsim {

// The file's sections are a fixed list (setup.inf) or language ids and LANGUAGE
// (setupres.ini); setup.icf is read by other programs too, so any name may be meant.
bool ChecksNamesOf(const std::string& file);
bool IsKnownSection(const std::string& file, const std::string& section);
// Keys of a language section of setupres.ini are the catalogue's own: all are known.
bool IsKnownKey(const std::string& file, const std::string& section, const std::string& key);
// The known section or key nearest in spelling to `name`, when one is near enough to be
// meant: a key of `section` first, else one of another section ("SystemVersion of
// [Setup]").
std::optional<std::string> NearestSection(const std::string& file, const std::string& name);
std::optional<std::string> NearestKey(const std::string& file, const std::string& section,
                                      const std::string& name);
// The section that reads `key` when it is not `section` (the key in the wrong section).
std::optional<std::string> SectionReading(const std::string& file, const std::string& section,
                                          const std::string& key);

}  // namespace setupsim
