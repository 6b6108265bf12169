// The install configuration file: answers for unattended installs and for the shared
// components. It is an INI file; the shared-component answers live in section [SCC]
// (the section header is also the marker that asks for the shared components):
//
//   [SCC]
//   LocalKDB=YES
//   KDBHost=DBSRV
//   KDBUser=ingres
//   KDBPassword=secret
//   KDBID=II
//   LocaleKSM=YES
//   eKSMPass=secret
//
// LocalKDB=YES installs the management database on this computer; KDBHost names its host,
// KDBUser and KDBPassword the login for the virtual node, KDBID its installation's listen
// address. LocaleKSM=YES installs the identity component too, with eKSMPass as its
// administrator password. (Windows reads no comments at the end of a line: a "; ..."
// there would be part of the value.)
//
// Sections [Install] (LanguageID) and [Base] (ProductPath) are read by the launcher itself.
#pragma once

#include <string>

#include "medium/medium.h"

namespace cls {

class CSetupIcf {
 public:
  explicit CSetupIcf(const std::string& path);

  std::string LocalKDB() const { return Read(app::kKeyLocalKdb); }
  std::string LocaleKSM() const { return Read(app::kKeyLocaleKsm); }
  std::string KDBHost() const { return Read(app::kKeyKdbHost); }
  std::string KDBUser() const { return Read(app::kKeyKdbUser); }
  std::string KDBPassword() const { return Read(app::kKeyKdbPassword); }
  std::string KDBID() const { return Read(app::kKeyKdbId); }
  std::string eKSMPass() const { return Read(app::kKeyEksmPass); }

 private:
  std::string Read(const char* key) const;
  std::string path_;
};

}  // namespace cls
