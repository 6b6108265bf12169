// An INI file of the medium read as the private-profile functions read it
// (os/sim/profile_text.h, the one reader of the tree): sections and keys without regard
// to case, only the first section of a name, the first of a repeated key, blanks around
// names and values dropped, and no comments: a ";" line is a key nobody asks for. Unlike
// the functions it can list its contents.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "os/sim/profile_text.h"

namespace setupsim {

class IniFile {
 public:
  // An absent file reads as empty (as the launcher sees it); `exists` tells them apart.
  static IniFile Load(const std::string& path);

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
  bool exists_ = false;
  std::vector<os::sim::ProfileSection> sections_;
  std::vector<os::sim::ProfileKey> before_;
};

}  // namespace setupsim
