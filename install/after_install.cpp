/*
 * Registry, environment and log checks run around the Windows Installer run. IsProductInstalled
 * looks up the medium's product descriptor under the product's Products key. AddProductPathToPath
 * appends a folder to this process's PATH so that programs started afterwards inherit it.
 * WaitCheckInstallStatus waits for the installer's InProgress key to appear and vanish, then
 * judges the tail of its UTF-16 log through ConvertLogTail. AddPermissionToNTBRootReg checks the
 * Backup Operators' mask on the product's root key and adds a permission when bit 1 is clear, and
 * RegisterMsiServerIfMissing registers the installer service when its class key is absent; the
 * functions share no state.
 */
#include "install/after_install.h"

#include "cls/kelm_registry.h"
#include "cls/msi_version.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "fw/buffers.h"
#include "fw/process.h"
#include "fw/registry.h"
#include "fw/text.h"
#include "install/msiexec_command.h"
#include "install/process_runner.h"
#include "medium/medium.h"
#include "os/system.h"

namespace install {

namespace {

constexpr const char* kEnvironmentKey =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr const char* kInProgressKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\InProgress";
constexpr const char* kMsiServerKey = "SOFTWARE\\Classes\\IMsiServer";
constexpr const char* kSharePointProductLine =
    "Product: QV Norvale Tessmark Backup Agent for Microsoft SharePoint --";
constexpr const char* kSuccessPhrase = "Installation operation completed successfully";
// Bytes read from the end of the installer's log, that is at most 2000 UTF-16 units.
constexpr std::size_t kLogTailBytes = 4000;
// The longest text an environment variable holds (32767 characters) and its zero.
constexpr std::uint32_t kEnvironmentTextBytes = 32768;

// Tells only whether the key can be opened with `access`; the key object is a temporary and is not
// kept.
bool KeyOpens(const std::string& path, std::uint32_t access) {
  return static_cast<bool>(fw::RegistryKey(os::kHkeyLocalMachine, path, access));
}

}  // namespace

int IsProductInstalled() {
  os::System& sys = os::sys();
  cls::CKelmRegistry registry(1, nullptr);
  std::string products = cls::CKelmRegistry::m_sTessmarkKey + "\\Products";
  std::string descriptor =
      fw::Trim(sys.ProfileString(app::Plan().setupInfPath, app::kSectionSetup,
                                 app::kKeyProductDescriptor, "", fw::kPathBuffer));
  // Without a descriptor in the setup description there is nothing to look up, so the product
  // counts as not installed and the registry is not opened.
  if (descriptor.empty()) return 0;
  fw::RegistryKey key(os::kHkeyLocalMachine, products, os::kKeyRead);
  return key.Query(descriptor, 49) ? 1 : 0;
}

void AddProductPathToPath(const std::string& productPath) {
  os::System& sys = os::sys();
  fw::RegistryKey key(os::kHkeyLocalMachine, kEnvironmentKey, os::kKeyAllAccess);
  // Opening needs all access; where that is refused, PATH is left unchanged.
  if (!key) return;
  // Read whole, however long: a system PATH cut or lost at a small buffer would leave the
  // installer's custom actions without System32. Should the read fail all the same, the
  // folder is added to the PATH the launcher has.
  std::optional<std::string> path = key.QueryText("PATH", kEnvironmentTextBytes);
  std::string base = path ? sys.ExpandEnvironmentStrings(*path, kEnvironmentTextBytes)
                          : sys.GetEnvironmentVariable("PATH").value_or("");
  if (!path)
    app::WriteSetupLog("AddProductPathToPath - the system PATH cannot be read: %s",
                       "the product folder is added to the launcher's own");
  // Only this process's environment changes, not the registry; for example, "C:\Windows\system32"
  // and "D:\Prod" give "C:\Windows\system32;D:\Prod".
  sys.SetEnvironmentVariable("PATH", base + ";" + productPath);
}

std::string ConvertLogTail(const std::string& bytes) {
  // UTF-16 little-endian units; what the code page cannot hold is narrowed to the unit's
  // low byte, so the ASCII phrases searched for always survive.
  std::string out;
  out.reserve(bytes.size() / 2);
  // Takes the low byte of each two-byte unit, so "I\0n\0" gives "In"; an odd last byte is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size() && out.size() < kLogTailBytes; i += 2) {
    char low = bytes[i];
    // All-zero units are dropped rather than copied as NUL characters.
    if (low == '\0' && bytes[i + 1] == '\0') continue;
    out += low;
  }
  return out;
}

int WaitCheckInstallStatus(std::string logPath) {
  os::System& sys = os::sys();
  app::WriteSetupLog("WaitCheckInstallStatus - %s", "begin");
  bool seen = false;
  bool ended = false;
  // At most 600 polls 500 ms apart, so the wait ends after about five minutes even if the key
  // never goes away.
  for (int poll = 0; poll < 600; ++poll) {
    bool open = KeyOpens(kInProgressKey, os::kKeyRead);
    // The run counts as ended only once the key was seen and is then gone; if it never appears,
    // the result is fail without reading the log.
    if (!open && seen) {
      ended = true;
      break;
    }
    seen = seen || open;
    sys.Sleep(500);
  }
  bool ok = false;
  if (ended) {
    sys.Sleep(1000);
    app::WriteSetupLog("WaitCheckInstallStatus - log file %s", logPath);
    os::Handle file = sys.OpenFile(logPath, os::kGenericRead,
                                   os::kFileShareRead | os::kFileShareWrite, os::kOpenExisting);
    if (file != 0) {
      std::int64_t size = sys.FileSize(file);
      // Files no longer than the tail are read from the start.
      if (size > static_cast<std::int64_t>(kLogTailBytes))
        sys.SeekFile(file, size - static_cast<std::int64_t>(kLogTailBytes), 0);
      std::string bytes;
      sys.ReadFile(file, kLogTailBytes, &bytes);
      sys.CloseHandle(file);
      std::string text = ConvertLogTail(bytes);
      // Both the SharePoint product line and the success phrase must appear within the same tail.
      ok = fw::Contains(text, kSharePointProductLine) && fw::Contains(text, kSuccessPhrase);
    }
  }
  app::WriteSetupLog("WaitCheckInstallStatus - end with %s", ok ? "ok" : "fail");
  return ok ? 1 : 0;
}

int AddPermissionToNTBRootReg() {
  cls::CKelmRegistry registry(1, nullptr);
  const std::string& root = cls::CKelmRegistry::m_sTessmarkKey;
  struct Try {
    std::string path;
    std::uint32_t access;
    int otherView;
    const char* line;
  } tries[] = {
      {root, os::kKeyAllAccess, 0,
       "AddPermissionToNTBRootReg - 32bit Application Access 32bit registry. KEY_ALL_ACCESS%s"},
      {cls::CKelmRegistry::Wow6432Node(root), os::kKeyAllAccess, 1,
       "AddPermissionToNTBRootReg - 64bit Application Access 64bit registry. KEY_ALL_ACCESS%s"},
      {root, os::kKeyAllAccess | os::kKeyWow64_64Key, 1,
       "AddPermissionToNTBRootReg - 32bit Application Access 64bit registry. "
       "KEY_ALL_ACCESS|KEY_WOW64_64KEY%s"},
  };
  fw::RegistryKey key;
  const Try* opened = nullptr;
  // The three opens are tried in order and the first to succeed is used; its row's log line and
  // other-view flag go with it.
  for (const Try& t : tries) {
    if (key.Open(os::kHkeyLocalMachine, t.path, t.access) == os::kErrorSuccess) {
      opened = &t;
      break;
    }
  }
  if (opened == nullptr) {
    app::WriteSetupLog(
        "AddPermissionToNTBRootReg - Can not open the registry for add access permission.%s", "");
    return 0;
  }
  app::WriteSetupLog(opened->line, "");
  std::uint32_t mask = 0;
  int result = 0;
  // The permission counts as present only when the mask could be read and its bit 1 is set.
  if (cls::CKelmRegistry::GetBuiltinDomainAccessMaskOnKey(
          key.get(), cls::CKelmRegistry::kBackupOperatorsRid, &mask) == 1 &&
      (mask & 1)) {
    app::WriteSetupLog(
        "AddPermissionToNTBRootReg - Security Permission already added On the Registry.%s", "");
    result = 1;
  } else if (cls::CKelmRegistry::AddAccessPermissionOnRegistryKey(key.get(), opened->otherView) ==
             1) {
    app::WriteSetupLog(
        "AddPermissionToNTBRootReg - Success to add the Security Permission On the Registry.%s",
        "");
    result = 1;
  } else {
    app::WriteSetupLog(
        "AddPermissionToNTBRootReg - Failed to add the Security Permission On the Registry.%s", "");
  }
  return result;
}

void RegisterMsiServerIfMissing() {
  os::System& sys = os::sys();
  if (KeyOpens(kMsiServerKey, os::kKeyRead)) return;
  // Registration is also skipped when the installer version check fails.
  if (!cls::IsMsiVersionOK(0)) return;
  std::string systemDir = fw::CutToBuffer(sys.SystemDirectory(), fw::kPathBuffer);
  const DetachedStart registration{SystemProgramPath("Msiexec.exe"),
                                   RegistrationCommandLine(systemDir), systemDir};
  // A registration that hangs is not awaited beyond a minute.
  if (!StartDetached(registration, fw::Wait::AtMost(60000))) return;
  // After a started registration, two more seconds pass before returning.
  sys.Sleep(2000);
}

}  // namespace install
