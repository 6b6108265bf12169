// The text of a private-profile (INI) file as GetPrivateProfileString reads it, apart from
// where the file lies. The simulated machine's profile reads and setupsim's medium checker
// both read through it, so the tree has one INI semantics, Windows':
//   - a file that starts with a UTF-16 byte-order mark is read as UTF-16 and converted to
//     the code page; any other is read as 8-bit text (a UTF-8 mark is not special);
//   - lines are trimmed; "[name]" (up to the last ']') opens a section, "key=value" gives
//     a key (name and value trimmed), a line without '=' is a key without a value (which
//     answers the default). A ';' line is a comment only in that nobody asks for a key
//     that starts with ';': the reader has no comments of its own, as Windows' has none;
//   - keys before the first section belong to a section named "";
//   - only the first section of a name is searched, and its first key of the name wins
//     (names compared as the code page folds case);
//   - a value wholly enclosed in matching double or single quotes loses them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {
namespace sim {

struct ProfileKey {
  std::string name;
  std::optional<std::string> value;  // none: a line without '='
  int line = 0;                      // where it stands in the file, from 1
};

struct ProfileSection {
  std::string name;
  std::vector<ProfileKey> keys;
  int line = 0;  // of its header; 0 for the "" section
};

std::string TrimProfile(const std::string& text);
// The file's bytes as text of the code page.
std::string DecodeProfile(const std::string& bytes, std::uint32_t codePage);
// Every section in file order, repeated names included; the first is the "" section.
std::vector<ProfileSection> ParseProfile(const std::string& text);
// The section that answers for `section`: the first of the name.
const ProfileSection* FindProfileSection(const std::vector<ProfileSection>& sections,
                                         const std::string& section, std::uint32_t codePage);
// The key that answers for `key` in the section (its value may be missing), or null.
const ProfileKey* FindProfileKey(const ProfileSection& section, const std::string& key,
                                 std::uint32_t codePage);
// The value of `key` in the first section named `section` of the file's bytes (decoded as
// DecodeProfile does), as FindProfileKey on ParseProfile's sections answers it: nullopt when
// the section or the key is missing or the key's line has no '='. It reads the text in
// place, without building the sections: the simulated machine reads a file this way first.
std::optional<std::string> LookUpProfile(const std::string& bytes, const std::string& section,
                                         const std::string& key, std::uint32_t codePage);
// A file's decoded text made ready for many lookups: the first section of each name and,
// in it, the first key of each name, in a hash table by their names as the code page folds
// case. It answers as LookUpProfile does. Making it costs about one reading of the text and
// the same four allocations whatever the text (the two texts, the table and the index
// itself), so that one index replacing another allocates as much as it frees; a lookup then
// reads no text at all. For texts under 4 GiB.
class ProfileIndex {
 public:
  ProfileIndex(std::string text, std::uint32_t codePage);
  ProfileIndex(const ProfileIndex&) = delete;  // the table points into the texts
  ProfileIndex& operator=(const ProfileIndex&) = delete;

  std::optional<std::string> LookUp(const std::string& section, const std::string& key) const;

 private:
  // The owner of a section's name; a key's owner is its section's number, from 1 (the
  // section "" before the first header), so that a slot of owner 0 is free.
  static constexpr std::uint32_t kSectionNames = 0xFFFFFFFF;
  struct Entry {
    std::uint32_t owner;
    std::uint32_t name, nameLength;    // in folded_
    std::uint32_t number;              // a section's
    std::uint32_t value, valueLength;  // a key's, in text_
    bool hasValue;                     // false: a key's line without '='
  };

  // Folds a name of text_ in its place in folded_, and answers it there.
  std::string_view FoldedName(std::string_view name);
  // The slot of (owner, name) in the table, or the free slot where it would go.
  const Entry& Slot(std::uint32_t owner, std::string_view folded) const;
  // The new entry of (owner, name), or null when the table holds that name already.
  Entry* Add(std::uint32_t owner, std::string_view folded);
  // The number of the section that answers for `section`; 0 for none.
  std::uint32_t SectionNumber(const std::string& section) const;

  const std::uint32_t codePage_;
  const std::string text_;
  std::string folded_;  // text_ with each name folded in place
  // Open addressing, a power of two of slots, at most half of them used.
  std::size_t slotCount_ = 0;
  std::unique_ptr<Entry[]> slots_;
  // The section asked last and its number: a catalogue is read key after key in one section.
  mutable std::string lastSection_;
  mutable std::uint32_t lastSectionNumber_ = kSectionNames;  // none asked yet
  mutable std::string query_;  // the name asked, folded; its room is kept from ask to ask
};

std::string_view StripProfileQuotes(std::string_view value);
// What GetPrivateProfileInt answers for a value read as text: its first 29 characters as
// RtlCharToInteger converts them (base prefixes 0x, 0o, 0b; modulo 2^32); the default for
// an empty value.
std::int32_t ProfileIntValue(const std::string& value, std::int32_t defaultValue);

}  // namespace sim
}  // namespace os
