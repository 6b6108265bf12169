#include "install/upgrade_plugin.h"

#include <vector>

#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/trusted_files.h"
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
// Only its resources are used: it is mapped as data, so none of its code runs.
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
  const fw::HeldFile held = app::HoldTrusted("the plug-in's resource library", path);
  return held.Passes() ? sys.LoadResourceLibrary(path) : 0;
}

// The file LoadLibrary opens for a name: ".dll" added when the last part has no extension,
// a trailing dot taken off (it says "no extension").
std::string AsLoadLibraryResolves(const std::string& path) {
  const std::size_t lastPart = path.find_last_of("\\/:") + 1;
  if (!path.empty() && path.back() == '.') return path.substr(0, path.size() - 1);
  if (path.find('.', lastPart) == std::string::npos) return path + ".dll";
  return path;
}

// Whether the plug-in's folder may be searched for the libraries it needs: the folder and
// every library in it pass the owner rule. A msi.dll or version.dll that another user added
// beside the plug-in would otherwise run inside the launcher. What passed is held in
// `held` until the plug-in has loaded, so that none of it can be swapped meanwhile.
bool FolderMayBeSearched(const std::string& folder, std::vector<fw::HeldFile>* held) {
  held->push_back(app::HoldTrusted("the plug-in's folder", folder));
  if (!held->back().Passes()) return false;
  std::vector<std::string> libraries;
  if (!os::sys().ListFolder(folder + "*.dll", &libraries)) {
    app::WriteSetupLog("CallPluginEntry - the libraries in %s cannot be listed.", folder);
    return false;
  }
  bool trusted = true;
  for (const std::string& name : libraries) {
    held->push_back(app::HoldTrusted("the library", folder + name));
    trusted = held->back().Passes() && trusted;
  }
  return trusted;
}

// The plug-in itself, by its full path as LoadLibrary resolves it, held open from its check
// until it is loaded: its own folder and the system folder searched for what it needs when
// that folder may be, otherwise the system folder only; never setup.exe's folder. 0 (and
// the error) when it is missing, fails the rule or does not load.
os::Handle LoadPlugin(const std::string& libraryPath) {
  os::System& sys = os::sys();
  const std::string file = AsLoadLibraryResolves(libraryPath);
  const fw::HeldFile plugin = app::HoldTrusted("the upgrade plug-in", file);
  if (!plugin.Passes()) {
    // A plug-in that is not there says so as a failed load does.
    const std::uint32_t error = plugin.owner().error;
    const bool missing = error == os::kErrorFileNotFound || error == os::kErrorPathNotFound;
    sys.SetLastError(missing ? os::kErrorModNotFound : os::kErrorAccessDenied);
    return 0;
  }
  std::vector<fw::HeldFile> folder;
  const bool searchFolder = FolderMayBeSearched(FolderOf(file), &folder);
  if (!searchFolder)
    app::WriteSetupLog(
        "CallPluginEntry - %s is loaded with only the system folder searched for the libraries "
        "it needs.",
        file);
  return sys.LoadLibraryForPlugin(file, searchFolder);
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
  const app::RunPlan& c = app::Plan();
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
  os::Handle plugin = LoadPlugin(libraryPath);
  if (plugin == 0) {
    // Told in the setup log too: a quiet run shows no box.
    std::uint32_t error = sys.LastError();
    app::WriteSetupLog("CallPluginEntry - %s", libraryPath + " cannot be loaded: system error " +
                                                   fw::ToDecimal(error) +
                                                   "; the plug-in is not called.");
    ShowSystemError(error, libraryPath, first == 0 ? 1 : 0);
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
  const app::RunPlan& c = app::Plan();
  std::string library = PluginLibraryName(c.setupInfPath, c.language);
  if (library.empty()) return 1;
  return CallPluginEntry(library, "CheckBuildNumberForBrisal", value, nullptr, nullptr) == 0 ? 1
                                                                                             : 0;
}

int CallBeforeUpgrade(int flag, const std::string* icfPath) {
  const app::RunPlan& c = app::Plan();
  std::string library = PluginLibraryName(c.setupInfPath, c.language);
  if (library.empty()) return 0;
  if (icfPath != nullptr)
    return CallPluginEntry(library, "BeforeUpgradeEx", flag, icfPath, &c.language);
  return CallPluginEntry(library, "BeforeUpgrade", flag, nullptr, &c.language);
}

}  // namespace install
