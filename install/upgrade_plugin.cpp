#include "install/upgrade_plugin.h"

#include "core/setup_context.h"
#include "core/unseen.h"
#include "fw/application.h"
#include "fw/buffers.h"
#include "fw/paths.h"
#include "fw/resource_handle.h"
#include "fw/system_text.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/constants.h"
#include "os/system.h"

namespace install {

namespace {

using fw::kPathBuffer;

// The plug-in's exports, in the Windows API calling convention.
using InitResEntry = std::int32_t(OS_WINAPI*)(os::Handle resourceModule);
using OneArgEntry = std::int32_t(OS_WINAPI*)(std::int32_t first);
using TwoArgEntry = std::int32_t(OS_WINAPI*)(std::int32_t first, const char* second);

template <typename Entry>
Entry EntryOf(void* address) {
  return reinterpret_cast<Entry>(address);
}

std::string FullPath(const std::string& path) {
  std::string full;
  return os::sys().FullPathName(path, kPathBuffer, &full) ? full : path;
}

std::string FolderOf(const std::string& fullPath) {
  fw::PathParts parts = fw::SplitPath(fullPath);
  return parts.drive + parts.dir;
}

// The resource library beside the launcher, else in the language folder when one is given.
os::Handle LoadResourceLibrary(const std::string& launcherFolder,
                               const std::string* languageFolder) {
  os::System& sys = os::sys();
  std::string name =
      sys.ProfileString(launcherFolder + app::kSetupInfName, app::kSectionProductInfo,
                        app::kKeySetupResDll, "", kPathBuffer);
  if (name.empty()) return 0;
  std::string path = launcherFolder + name;
  if (sys.FileAttributes(path) == os::kInvalidFileAttributes && languageFolder != nullptr)
    path = launcherFolder + *languageFolder + "\\" + name;
  return sys.LoadLibraryAlteredSearchPath(path);
}

}  // namespace

std::string PluginLibraryName(const std::string& setupInfPath, const std::string& language) {
  std::string name = fw::TrimRight(os::sys().ProfileString(setupInfPath, app::kSectionUpgrade,
                                                           app::kKeyGuiDll, "", kPathBuffer));
  if (fw::Contains(name, "%s")) name = fw::FormatText(name, {language});
  return name;
}

void ShowSystemError(std::uint32_t code, const std::string& path, int show) {
  // Without a system text for the code the box still names the library.
  std::string text = fw::SystemErrorText(code).value_or("") + "\r\n";
  if (show != 0 && !app::InformUnseen("CallPluginEntry", text + path, false))
    fw::AppMessageBox(text + path + "\r\n", os::kMbIconError);
}

std::int32_t CallPluginEntry(std::string library, std::string exportName, std::int32_t first,
                             const std::string* second, const std::string* languageFolder) {
  os::System& sys = os::sys();
  const app::SetupContext& c = app::Ctx();
  std::string launcherFolder = fw::LauncherFolder();
  os::Handle savedResources = fw::ResourceHandle();

  std::string libraryPath = FullPath(fw::InFolder(launcherFolder, library));
  std::string workFolder = FolderOf(libraryPath);
  if (!c.dbResFolder.empty()) {
    libraryPath = FullPath(fw::InFolder(launcherFolder + c.dbResFolder, library));
    workFolder = launcherFolder + c.dbResFolder + "\\" + c.chosenLanguage + "\\";
  }
  sys.SetCurrentDirectory(workFolder);

  std::int32_t result = 0;
  os::Handle resources = 0;
  os::Handle plugin = sys.LoadLibraryAlteredSearchPath(libraryPath);
  if (plugin == 0) {
    ShowSystemError(sys.LastError(), libraryPath, first == 0 ? 1 : 0);
  } else {
    resources = LoadResourceLibrary(launcherFolder, languageFolder);
    if (resources != 0) {
      if (void* initRes = sys.GetProcAddress(plugin, "InitRes"))
        EntryOf<InitResEntry>(initRes)(resources);
      fw::SetResourceHandle(resources);
    }
    if (void* entry = sys.GetProcAddress(plugin, exportName)) {
      result = second != nullptr ? EntryOf<TwoArgEntry>(entry)(first, second->c_str())
                                 : EntryOf<OneArgEntry>(entry)(first);
    }
    sys.FreeLibrary(plugin);
  }
  fw::SetResourceHandle(savedResources);
  if (resources != 0) sys.FreeLibrary(resources);
  sys.SetCurrentDirectory(launcherFolder);
  return result;
}

int CallAfterUpgrade(std::string setupInfPath, std::string language, int flag) {
  std::string library = PluginLibraryName(setupInfPath, language);
  if (library.empty()) return 0;
  return CallPluginEntry(library, "AfterUpgrade", flag, nullptr, nullptr);
}

int CallCheckBuildNumber(int value) {
  const app::SetupContext& c = app::Ctx();
  std::string library = PluginLibraryName(c.setupInfPath, c.language);
  if (library.empty()) return 1;
  return CallPluginEntry(library, "CheckBuildNumberForBrisal", value, nullptr, nullptr) == 0 ? 1
                                                                                             : 0;
}

int CallBeforeUpgrade(int flag, const std::string* icfPath) {
  const app::SetupContext& c = app::Ctx();
  std::string library = PluginLibraryName(c.setupInfPath, c.language);
  if (library.empty()) return 0;
  if (icfPath != nullptr)
    return CallPluginEntry(library, "BeforeUpgradeEx", flag, icfPath, &c.language);
  return CallPluginEntry(library, "BeforeUpgrade", flag, nullptr, &c.language);
}

}  // namespace install
