#include "tools/setupsim/ini_file.h"

#include <fstream>
#include <sstream>

namespace setupsim {

namespace {

// The checker reads the medium as a Western European Windows does.
constexpr std::uint32_t kCodePage = 1252;

}  // namespace

IniFile IniFile::Load(const std::string& path) {
  IniFile ini;
  std::ifstream in(path, std::ios::binary);
  if (!in) return ini;
  ini.exists_ = true;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  ini.sections_ = os::sim::ParseProfile(os::sim::DecodeProfile(bytes.str(), kCodePage));
  ini.before_ = ini.sections_.front().keys;
  ini.sections_.erase(ini.sections_.begin());
  return ini;
}

const os::sim::ProfileSection* IniFile::Find(const std::string& section) const {
  return os::sim::FindProfileSection(sections_, section, kCodePage);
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
      if (k.name[0] != ';' && os::sim::FindProfileKey(*s, k.name, kCodePage) == &k)
        out.push_back(k.name);
  return out;
}

int IniFile::LineOf(const std::string& section, const std::string& key) const {
  const os::sim::ProfileSection* s = Find(section);
  if (!s) return 0;
  const os::sim::ProfileKey* k =
      key.empty() ? nullptr : os::sim::FindProfileKey(*s, key, kCodePage);
  return k ? k->line : s->line;
}

bool IniFile::HasSection(const std::string& section) const { return Find(section) != nullptr; }

std::optional<std::string> IniFile::Get(const std::string& section, const std::string& key) const {
  const os::sim::ProfileSection* s = Find(section);
  const os::sim::ProfileKey* k = s ? os::sim::FindProfileKey(*s, key, kCodePage) : nullptr;
  if (!k || !k->value) return std::nullopt;
  return std::string(os::sim::StripProfileQuotes(*k->value));
}

}  // namespace setupsim
