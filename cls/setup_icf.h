// The install configuration file: answers for unattended installs and for the shared
// components. It is an INI file; the shared-component answers live in section [SCC]
// (the section header is also the marker that asks for the shared components):
//
//   [SCC]
//   LocalKDB=YES            ; YES: the management database is installed on this computer
//   KDBHost=DBSRV           ; host of the management database
//   KDBUser=ingres          ; login for the virtual node
//   KDBPassword=secret
//   KDBID=II                ; listen address of the database's installation
//   LocaleKSM=YES           ; YES: install the identity component too
//   eKSMPass=secret         ; the identity component's administrator password
//
// Sections [Install] (LanguageID) and [Base] (ProductPath) are read by the launcher itself.
#pragma once

#include <string>

#include "app/medium.h"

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
