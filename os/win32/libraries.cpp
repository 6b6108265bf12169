// Loading libraries and finding their exports.
#include <string>

#include "os/win32/win32_api.h"

namespace os::win32 {

FARPROC SystemLibraryProc(const char* library, const char* name) {
  char folder[MAX_PATH];
  UINT length = ::GetSystemDirectoryA(folder, sizeof folder);
  if (length == 0 || length >= sizeof folder) return nullptr;
  // Loaded by full path, never from the medium's folder; it stays loaded, as an import would.
  HMODULE module = ::LoadLibraryA((std::string(folder) + "\\" + library).c_str());
  return module != nullptr ? ::GetProcAddress(module, name) : nullptr;
}

}  // namespace os::win32

namespace os {

using win32::FromWin;

namespace {
HMODULE ToModule(Handle library) { return reinterpret_cast<HMODULE>(library); }
}  // namespace

Handle Win32System::LoadLibrary(const std::string& path) {
  return FromWin(::LoadLibraryA(path.c_str()));
}

Handle Win32System::LoadLibraryForPlugin(const std::string& path, bool searchOwnFolder) {
  // Not LOAD_LIBRARY_SEARCH_DEFAULT_DIRS: it holds the program's folder, searched before the
  // system folder, and anyone who can add a file beside setup.exe would choose a library
  // the plug-in imports. Windows without these flags answers ERROR_INVALID_PARAMETER.
  constexpr DWORD kSearchDllLoadDir = 0x00000100;  // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR
  constexpr DWORD kSearchSystem32 = 0x00000800;    // LOAD_LIBRARY_SEARCH_SYSTEM32
  const DWORD search = kSearchSystem32 | (searchOwnFolder ? kSearchDllLoadDir : 0);
  HMODULE module = ::LoadLibraryExA(path.c_str(), nullptr, search);
  if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    // The older altered search puts the library's folder where the program's would be.
    module = searchOwnFolder
                 ? ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                 : ::LoadLibraryA(path.c_str());
  }
  return FromWin(module);
}

Handle Win32System::LoadResourceLibrary(const std::string& path) {
  // As an image for its resources and as data: Windows maps it without running its code or
  // loading its imports. Windows before Vista lacks the first flag (ERROR_INVALID_PARAMETER)
  // and maps it as data alone, which serves its resources the same way.
  constexpr DWORD kAsImageResource = 0x00000020;  // LOAD_LIBRARY_AS_IMAGE_RESOURCE
  HMODULE module =
      ::LoadLibraryExA(path.c_str(), nullptr, kAsImageResource | LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
    module = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return FromWin(module);
}

void* Win32System::GetProcAddress(Handle library, const std::string& name) {
  return reinterpret_cast<void*>(::GetProcAddress(ToModule(library), name.c_str()));
}

bool Win32System::FreeLibrary(Handle library) { return ::FreeLibrary(ToModule(library)) != FALSE; }

Handle Win32System::ModuleHandle() { return FromWin(::GetModuleHandleA(nullptr)); }

}  // namespace os
