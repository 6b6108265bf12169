/*
 * Reads a medium's INI file into the parsed sections, the lines before the first header, the
 * comment lines by line number, and hash indexes of the first section of each folded name and of
 * the first key of each folded name per section. Listing and line lookups use those indexes. Get
 * instead asks the simulated machine's ProfileIndex, which is built from the same decoded text.
 */
#include "tools/setupsim/ini_file.h"

#include <fstream>
#include <sstream>

#include "os/sim/sim_state.h"

namespace setupsim {

namespace {

// The checker reads the medium as a Western European Windows does.
constexpr std::uint32_t kCodePage = 1252;

// A name as the index holds it: trimmed and folded as the code page folds case.
std::string Folded(const std::string& name) {
  // Both sides of every lookup go through this function. An index entry and a query therefore
  // match whenever they differ only in case or in surrounding blanks.
  return os::sim::Fold(kCodePage, os::sim::TrimProfile(name));
}

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  // The file is opened in binary mode so that DecodeProfile sees the raw bytes, with no
  // translation of line ends.
  std::ifstream in(path, std::ios::binary);
  // An unreadable or absent file yields the default object: exists_ is false, there are no
  // sections, and values_ is null, so Get answers nothing.
  if (!in) return IniFile();
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return FromBytes(bytes.str());
}

IniFile IniFile::FromBytes(const std::string& bytes) {
  IniFile ini;
  ini.exists_ = true;
  // The text is parsed before it is moved into the index below. Reversing these two steps would
  // parse a moved-from string.
  std::string text = os::sim::DecodeProfile(bytes, kCodePage);
  ini.sections_ = os::sim::ParseProfile(text);
  ini.values_ = std::make_shared<const os::sim::ProfileIndex>(std::move(text), kCodePage);
  // The first parsed entry holds the lines before any header. It is copied out and then erased,
  // which requires ParseProfile to return at least one entry.
  ini.before_ = ini.sections_.front().keys;
  ini.sections_.erase(ini.sections_.begin());
  int firstLine = 0;
  if (!ini.before_.empty()) {
    ini.firstLine_ = ini.before_.front().name;
    if (ini.before_.front().value) ini.firstLine_ += "=" + *ini.before_.front().value;
    firstLine = ini.before_.front().line;
  }
  if (!ini.sections_.empty() && (firstLine == 0 || ini.sections_.front().line < firstLine))
    ini.firstLine_ = "[" + ini.sections_.front().name + "]";
  auto keepComments = [&ini](const std::vector<os::sim::ProfileKey>& keys) {
    // An empty name is safe here, because std::string's operator[] at size() yields '\0', which is
    // neither ';' nor '#'.
    for (const os::sim::ProfileKey& k : keys)
      if (k.name[0] == ';' || k.name[0] == '#')
        ini.comments_.emplace(k.line, k.value ? k.name + "=" + *k.value : k.name);
  };
  keepComments(ini.before_);
  for (const os::sim::ProfileSection& section : ini.sections_) keepComments(section.keys);
  // keyIndex_ is sized first so that entry i always belongs to sections_[i], which is how FindKey
  // maps a section back to its index.
  ini.keyIndex_.resize(ini.sections_.size());
  for (std::size_t i = 0; i < ini.sections_.size(); ++i) {
    ini.sectionIndex_.emplace(Folded(ini.sections_[i].name), i);
    const std::vector<os::sim::ProfileKey>& keys = ini.sections_[i].keys;
    ini.keyIndex_[i].reserve(keys.size());
    // emplace keeps an existing entry, so a repeated folded name keeps the first position: the
    // first key of that name answers.
    for (std::size_t k = 0; k < keys.size(); ++k) ini.keyIndex_[i].emplace(Folded(keys[k].name), k);
  }
  return ini;
}

const os::sim::ProfileSection* IniFile::Find(const std::string& section) const {
  auto it = sectionIndex_.find(Folded(section));
  return it == sectionIndex_.end() ? nullptr : &sections_[it->second];
}

const os::sim::ProfileKey* IniFile::FindKey(const os::sim::ProfileSection& section,
                                            const std::string& key) const {
  // The section's position is recovered by pointer arithmetic. This requires the section to be an
  // element of this object's sections_, as Find returns.
  const auto& keys = keyIndex_[static_cast<std::size_t>(&section - sections_.data())];
  auto it = keys.find(Folded(key));
  return it == keys.end() ? nullptr : &section.keys[it->second];
}

std::vector<std::string> IniFile::Sections() const {
  std::vector<std::string> out;
  for (const os::sim::ProfileSection& s : sections_)
    if (Find(s.name) == &s) out.push_back(s.name);
  return out;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
  std::vector<std::string> out;
  if (const os::sim::ProfileSection* s = Find(section))
    for (const os::sim::ProfileKey& k : s->keys)
      if (k.name[0] != ';' && FindKey(*s, k.name) == &k) out.push_back(k.name);
  return out;
}

int IniFile::LineOf(const std::string& section, const std::string& key) const {
  const os::sim::ProfileSection* s = Find(section);
  if (!s) return 0;
  const os::sim::ProfileKey* k = key.empty() ? nullptr : FindKey(*s, key);
  // An empty or missing key falls back to the header's line, and a missing section gives 0.
  return k ? k->line : s->line;
}

const std::string* IniFile::CommentAt(int line) const {
  auto it = comments_.find(line);
  return it == comments_.end() ? nullptr : &it->second;
}

bool IniFile::HasSection(const std::string& section) const { return Find(section) != nullptr; }

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  if (!values_) return std::nullopt;
  std::optional<std::string> value = values_->LookUp(section, key);
  if (!value) return std::nullopt;
  // The answer comes from the machine's index rather than sections_, so it matches the dry run;
  // any surrounding quotes are removed.
  return std::string(os::sim::StripProfileQuotes(*value));
}

}  // namespace setupsim
