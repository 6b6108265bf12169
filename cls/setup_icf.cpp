/*
 * Reads the answers from the configuration file's shared-component section; with no path, each
 * answer is empty and no file is read.
 */
#include "cls/setup_icf.h"

#include "fw/buffers.h"
#include "medium/medium.h"
#include "os/system.h"

namespace cls {

CSetupIcf::CSetupIcf(const std::string& path) : path_(path) {}

std::string CSetupIcf::Read(const char* key) const {
  if (path_.empty()) return std::string();
  return os::sys().ProfileString(path_, app::kSectionScc, key, "", fw::kPathBuffer);
}

}  // namespace cls
