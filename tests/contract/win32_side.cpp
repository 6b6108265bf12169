// The contract suite's side on real Windows (or Wine): a scratch folder under TEMP and
// copies of the exitwith helper, which exits with the number in "<its path>.code".
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
// (after windows.h: the port's header removes its macros)
#include "os/win32/win32_system.h"
#include "tests/contract/contract_side.h"

namespace contract {
namespace {

std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\')); }

// A junction: an empty folder given a mount-point reparse point (REPARSE_DATA_BUFFER's
// MountPointReparseBuffer, which the SDK's user-mode headers do not declare) that leads
// to "\??\<target>".
bool MakeJunction(const std::string& link, const std::string& target) {
  if (!::CreateDirectoryA(link.c_str(), nullptr)) return false;
  HANDLE folder = ::CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return false;
  std::wstring substitute = L"\\??\\" + std::wstring(target.begin(), target.end());
  std::wstring print(target.begin(), target.end());
  const auto subBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  const auto printBytes = static_cast<WORD>(print.size() * sizeof(wchar_t));
  std::vector<char> buffer(8 + 8 + subBytes + 2 + printBytes + 2, '\0');
  auto word = [&](std::size_t at, WORD value) { std::memcpy(&buffer[at], &value, sizeof value); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(&buffer[0], &tag, sizeof tag);
  word(4, static_cast<WORD>(buffer.size() - 8));  // ReparseDataLength
  word(8, 0);                                     // SubstituteNameOffset
  word(10, subBytes);                             // SubstituteNameLength
  word(12, static_cast<WORD>(subBytes + 2));      // PrintNameOffset
  word(14, printBytes);                           // PrintNameLength
  std::memcpy(&buffer[16], substitute.data(), subBytes);
  std::memcpy(&buffer[16 + subBytes + 2], print.data(), printBytes);
  DWORD returned = 0;
  const bool made =
      ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, buffer.data(),
                        static_cast<DWORD>(buffer.size()), nullptr, 0, &returned, nullptr) != FALSE;
  ::CloseHandle(folder);
  if (!made) ::RemoveDirectoryA(link.c_str());
  return made;
}

// The Linux name of a path in the prefix's drive; empty on Windows, which has no
// wine_get_unix_file_name.
std::string UnixPath(const std::string& path) {
  using UnixNameFn = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixNameFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return std::string();
  std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  std::string result = name != nullptr ? name : "";
  if (name != nullptr) ::HeapFree(::GetProcessHeap(), 0, name);
  return result;
}

// Runs a Linux program (Wine starts one as any other) with its words as they are: Wine
// adds no quotes, so none may hold a blank.
bool RunLinux(const std::string& program, const std::string& arguments) {
  std::string command = program + " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessA(("Z:" + program).c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return true;
}

// Wine makes neither a junction nor a symbolic link of its own; its stand-in for both is a
// Unix symbolic link in the prefix's drive, made here by Linux's ln.
bool MakeUnixSymbolicLink(const std::string& link, const std::string& target) {
  const std::size_t slash = link.find_last_of('\\');
  const std::string to = UnixPath(target), folder = UnixPath(link.substr(0, slash));
  if (to.empty() || folder.empty() ||
      !RunLinux("/bin/ln", "-s " + to + " " + folder + "/" + link.substr(slash + 1)))
    return false;
  // Wine does not wait for a Linux program: the link is looked for until it is there.
  for (int wait = 0; wait < 100; ++wait) {
    if (::GetFileAttributesA(link.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    ::Sleep(50);
  }
  return false;
}

class Win32Side : public Side {
 public:
  Win32Side() {
    os::SetSystem(&os::Win32());
    static unsigned counter = 0;
    os::System& port = os::Win32();
    scratch_ = port.TempPath() + "port-contract-" + std::to_string(port.TickCount()) + "-" +
               std::to_string(++counter);
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
    port.CreateDirectory(scratch_);
  }
  ~Win32Side() override {
    // Wine cannot remove a Unix link to a folder (RemoveDirectory looks into the folder it
    // leads to, DeleteFile is refused): Linux's rm does, before the scratch folder goes.
    for (const auto& [link, unixName] : unixLinks_) {
      RunLinux("/bin/rm", unixName);
      for (int wait = 0; wait < 100; ++wait) {
        if (::GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES) break;
        ::Sleep(50);
      }
    }
    std::error_code ignored;
    for (const std::string& path : made_) std::filesystem::remove(path, ignored);
    std::filesystem::remove_all(scratch_, ignored);
    os::SetSystem(nullptr);
  }
  os::System& Port() override { return os::Win32(); }
  std::string ScratchFolder() override { return scratch_; }
  void MakeProgram(const std::string& path, std::uint32_t exitCode) override {
    os::System& port = os::Win32();
    std::string helper = FolderOf(port.ModuleFileName()) + "\\contract_exitwith.exe";
    std::error_code ignored;
    std::filesystem::copy_file(helper, path, std::filesystem::copy_options::overwrite_existing,
                               ignored);
    std::string codeFile = path + ".code";
    os::Handle file = port.OpenFile(codeFile, os::kGenericWrite, 0, os::kCreateAlways);
    port.WriteFile(file, std::to_string(exitCode));
    port.CloseHandle(file);
    made_.push_back(path);
    made_.push_back(codeFile);
  }
  void UseTwoRegistryViews() override {}  // the prefix is 64-bit Windows already
  bool MakeHardLink(const std::string& existing, const std::string& link) override {
    std::error_code error;
    std::filesystem::create_hard_link(existing, link, error);
    return !error;
  }
  FolderLink MakeFolderLink(const std::string& link, const std::string& target) override {
    if (MakeJunction(link, target)) return FolderLink::kJunction;
    std::error_code error;
    std::filesystem::create_directory_symlink(target, link, error);
    if (!error) return FolderLink::kJunction;  // a symbolic link is a reparse point alike
    if (!MakeUnixSymbolicLink(link, target)) return FolderLink::kNone;
    unixLinks_.emplace_back(link, UnixPath(link));
    return FolderLink::kUnixStandIn;
  }

 private:
  std::string scratch_;
  std::vector<std::string> made_;
  // The stand-ins MakeFolderLink made: their Windows and Linux names.
  std::vector<std::pair<std::string, std::string>> unixLinks_;
};

}  // namespace

std::unique_ptr<Side> NewSide() { return std::make_unique<Win32Side>(); }

}  // namespace contract
