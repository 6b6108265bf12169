// An INI file of the medium read as the private-profile functions read it
// (os/sim/profile_text.h, the one reader of the tree): sections and keys without regard
// to case, only the first section of a name, the first of a repeated key, blanks around
// names and values dropped, and no comments: a ";" line is a key nobody asks for. Unlike
// the functions it can list its contents. Values are read through the simulated machine's
// own index of the file (os::sim::ProfileIndex), so the checker and the dry run read a
// medium alike; sections and keys are found by hash, so a medium of a hundred thousand
// keys is checked in about the time it takes to read it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/sim/profile_text.h"

namespace setupsim {

class IniFile {
 public:
  // An absent file reads as empty (as the launcher sees it); `exists` tells them apart.
  static IniFile Load(const std::string& path);
  // The file's bytes, as Windows' profile functions decode them (os::sim::DecodeProfile).
  static IniFile FromBytes(const std::string& bytes);

  bool exists() const { return exists_; }
  std::vector<std::string> Sections() const;  // as written, each name once, in file order
  // The keys the launcher could ask for, each once, in file order: a ";" line is a key of
  // Windows' too, but no name the launcher reads starts with ";".
  std::vector<std::string> Keys(const std::string& section) const;
  bool HasSection(const std::string& section) const;
  // Every section as written, repeated names included, in file order; the keys before
  // the first section are not among them.
  const std::vector<os::sim::ProfileSection>& AllSections() const { return sections_; }
  // Lines written before the first section: no section name finds them.
  const std::vector<os::sim::ProfileKey>& KeysBeforeSections() const { return before_; }
  // The line of the key that answers (of the section's header without a key or when the
  // key is missing); 0 when the section is missing too.
  int LineOf(const std::string& section, const std::string& key) const;
  // The comment (a line that starts with ";" or "#") on the line, or null.
  const std::string* CommentAt(int line) const;
  // The first line of the file as the reader sees it (blank lines skipped), trimmed.
  const std::string& FirstLine() const { return firstLine_; }
  // The value the launcher reads; none for a missing key or a line without "=".
  std::optional<std::string> Get(const std::string& section, const std::string& key) const;
  // As GetPrivateProfileInt reads it.
  std::int32_t Int(const std::string& section, const std::string& key,
                   std::int32_t defaultValue) const {
    return os::sim::ProfileIntValue(Value(section, key), defaultValue);
  }
  std::string Value(const std::string& section, const std::string& key) const {
    return Get(section, key).value_or("");
  }

 private:
  const os::sim::ProfileSection* Find(const std::string& section) const;
  const os::sim::ProfileKey* FindKey(const os::sim::ProfileSection& section,
                                     const std::string& key) const;
  bool exists_ = false;
  std::vector<os::sim::ProfileSection> sections_;
  std::vector<os::sim::ProfileKey> before_;
  std::string firstLine_;
  std::unordered_map<int, std::string> comments_;  // by line
  // Folded names: of each section, the first of the name; in each section, of each key
  // the first of the name (by the section's place in sections_).
  std::unordered_map<std::string, std::size_t> sectionIndex_;
  std::vector<std::unordered_map<std::string, std::size_t>> keyIndex_;
  std::shared_ptr<const os::sim::ProfileIndex> values_;  // the dry run's reader
};

}  // namespace setupsim
