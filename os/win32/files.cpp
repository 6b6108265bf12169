// Files, folders, file handles, version resources and the standard folders.
#include <vector>

#include "os/win32/win32_api.h"

namespace os {

using win32::FromWin;
using win32::ToWin;

namespace {

// Answers the text that `get(buffer, size)` writes, growing the buffer while the call
// answers a length that does not fit (as the Get...Directory functions do).
template <typename Get>
std::string GrowingString(Get get) {
  // Starts with room for MAX_PATH characters and the terminator, which holds most folders on the
  // first call.
  std::vector<char> buffer(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD length = get(buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero is the failure answer of these functions, so a failure comes back as an empty string,
    // the same as an empty result.
    if (length == 0) return std::string();
    // A length below the buffer size counts the characters written, without the terminator. A
    // length at or above it is the size needed, terminator included, so the buffer grows to one
    // more than that and the call is made again. For a 300-character folder the first call answers
    // 301, the buffer becomes 302 characters, and the second call answers 300.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    buffer.assign(length + 1, '\0');
  }
}

}  // namespace

// Answers INVALID_FILE_ATTRIBUTES unchanged when the path cannot be read, so callers must test for
// that value before testing any flag bit.
std::uint32_t Win32System::FileAttributes(const std::string& path) {
  return ::GetFileAttributesA(path.c_str());
}

bool Win32System::SetFileAttributes(const std::string& path, std::uint32_t attributes) {
  return ::SetFileAttributesA(path.c_str(), attributes) != FALSE;
}

bool Win32System::CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
  return ::CopyFileA(from.c_str(), to.c_str(), failIfExists ? TRUE : FALSE) != FALSE;
}

bool Win32System::DeleteFile(const std::string& path) {
  return ::DeleteFileA(path.c_str()) != FALSE;
}

bool Win32System::CreateDirectory(const std::string& path) {
  return ::CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

bool Win32System::RemoveDirectory(const std::string& path) {
  return ::RemoveDirectoryA(path.c_str()) != FALSE;
}

// bufferSize is the largest answer accepted, terminator included, and the vector holds one extra
// zero byte so the text stays ended. GetFullPathName answers the size it needs when the path does
// not fit, so any length at or over bufferSize is refused. With bufferSize 10, a full path of 12
// characters answers 13, the call fails and `full` is left unchanged. A null `full` makes this
// only a test that the path resolves within the limit.
bool Win32System::FullPathName(const std::string& path, std::size_t bufferSize, std::string* full) {
  std::vector<char> buffer(bufferSize + 1, '\0');
  DWORD length =
      ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(bufferSize), buffer.data(), nullptr);
  if (length == 0 || length >= bufferSize) return false;
  if (full != nullptr) full->assign(buffer.data(), length);
  return true;
}

std::string Win32System::CurrentDirectory() {
  return GrowingString(
      [](char* buffer, DWORD size) { return ::GetCurrentDirectoryA(size, buffer); });
}

bool Win32System::SetCurrentDirectory(const std::string& path) {
  return ::SetCurrentDirectoryA(path.c_str()) != FALSE;
}

Handle Win32System::OpenFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                             std::uint32_t disposition) {
  HANDLE file = ::CreateFileA(path.c_str(), access, share, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // Zero stands for failure in the Handle type, so INVALID_HANDLE_VALUE is turned into 0 rather
  // than passed on.
  return file == INVALID_HANDLE_VALUE ? 0 : FromWin(file);
}

Handle Win32System::OpenFileToAppend(const std::string& path, std::uint32_t share) {
  // The link itself is opened, not what it points to, so that it can be told and refused.
  HANDLE file =
      ::CreateFileA(path.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, share, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION info = {};
  // A reparse point, a file with more than one hard link, or a file whose information cannot be
  // read is closed and refused. The caller then sees ERROR_CANT_ACCESS_FILE from GetLastError, not
  // the error of the check.
  if (!::GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks > 1) {
    ::CloseHandle(file);
    ::SetLastError(ERROR_CANT_ACCESS_FILE);
    return 0;
  }
  ::SetFilePointer(file, 0, nullptr, FILE_END);
  // The pointer is moved to the end before the handle is given out, so the first write appends.
  // OPEN_ALWAYS creates the file when it is missing.
  return FromWin(file);
}

// Reads at most maxBytes in one call. Fewer bytes, or none at end of file, still succeed, and
// `data` receives exactly the bytes read. A null `data` reads and discards.
bool Win32System::ReadFile(Handle file, std::size_t maxBytes, std::string* data) {
  std::vector<char> buffer(maxBytes + 1, '\0');
  DWORD read = 0;
  if (!::ReadFile(ToWin(file), buffer.data(), static_cast<DWORD>(maxBytes), &read, nullptr)) {
    return false;
  }
  if (data != nullptr) data->assign(buffer.data(), read);
  return true;
}

bool Win32System::WriteFile(Handle file, const std::string& data) {
  DWORD written = 0;
  // A write that stores fewer bytes than asked counts as a failure, though those bytes are already
  // in the file.
  return ::WriteFile(ToWin(file), data.data(), static_cast<DWORD>(data.size()), &written,
                     nullptr) != FALSE &&
         written == data.size();
}

// SetFilePointer and GetFileSize rather than their ...Ex forms, which Windows 95 and NT 4
// lack: both hand the 64-bit figure over in two halves. A high half of all ones is a
// valid answer, so failure is told by GetLastError as well.
std::int64_t Win32System::SeekFile(Handle file, std::int64_t offset, int origin) {
  // The signed offset is split into halves: the high 32 bits travel through `high` and the low 32
  // bits through the LONG argument. For offset 0x100000005, high is 1 and low is 5. origin is the
  // move method: FILE_BEGIN, FILE_CURRENT or FILE_END.
  LONG high = static_cast<LONG>(offset >> 32);
  ::SetLastError(NO_ERROR);
  DWORD low = ::SetFilePointer(ToWin(file), static_cast<LONG>(offset & 0xFFFFFFFF), &high,
                               static_cast<DWORD>(origin));
  if (low == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR) return -1;
  // low is unsigned, so OR-ing it in fills only the low 32 bits and cannot spill sign bits into
  // the high half.
  return (static_cast<std::int64_t>(high) << 32) | low;
}

std::int64_t Win32System::FileSize(Handle file) {
  DWORD high = 0;
  ::SetLastError(NO_ERROR);
  DWORD low = ::GetFileSize(ToWin(file), &high);
  if (low == INVALID_FILE_SIZE && ::GetLastError() != NO_ERROR) return -1;
  return (static_cast<std::int64_t>(high) << 32) | low;
}

bool Win32System::TruncateFile(Handle file) {
  // SetFilePointer answers the low half of the new position, so 0 means the pointer is at the
  // start. SetEndOfFile then cuts the file there, leaving it empty with the pointer ready for the
  // next write.
  return ::SetFilePointer(ToWin(file), 0, nullptr, FILE_BEGIN) == 0 &&
         ::SetEndOfFile(ToWin(file)) != FALSE;
}

bool Win32System::ListFolder(const std::string& pattern, std::vector<std::string>* names) {
  // `names` must not be null. It is emptied first, so a failure leaves only what was listed before
  // the error.
  names->clear();
  WIN32_FIND_DATAA found = {};
  HANDLE search = ::FindFirstFileA(pattern.c_str(), &found);
  // A pattern that matches nothing is an empty listing, not a failure. Any other error from the
  // first search fails.
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    std::string name = found.cFileName;
    // The . and .. entries are dropped. Every other name, folders included, is kept in the order
    // the file system returns them.
    if (name != "." && name != "..") names->push_back(name);
  } while (::FindNextFileA(search, &found));
  // Only an end reported as ERROR_NO_MORE_FILES means the listing is whole. The last error is read
  // before FindClose can change it.
  bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  return complete;
}

std::optional<FileVersion> Win32System::FileVersionOf(const std::string& path) {
  // version.dll is loaded from the system folder on first use, not imported: Windows does
  // not protect it as a known DLL, so an imported one could be taken from beside setup.exe.
  using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
  using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
  using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);
  auto infoSizeOf = win32::SystemFunction<SizeFn>("version.dll", "GetFileVersionInfoSizeA");
  auto infoOf = win32::SystemFunction<InfoFn>("version.dll", "GetFileVersionInfoA");
  auto query = win32::SystemFunction<QueryFn>("version.dll", "VerQueryValueA");
  // Any missing export means no version can be read, the same answer as for a file without a
  // version resource.
  if (infoSizeOf == nullptr || infoOf == nullptr || query == nullptr) return std::nullopt;
  DWORD ignored = 0;
  DWORD size = infoSizeOf(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> block(size, '\0');
  if (!infoOf(path.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT infoSize = 0;
  // The root query "\\" answers the fixed-size block. A short or missing block answers no version.
  if (!query(block.data(), "\\", reinterpret_cast<void**>(&info), &infoSize) || info == nullptr ||
      infoSize < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  FileVersion version;
  // Each 32-bit half holds two 16-bit parts. A dwFileVersionMS of 0x00020003 with a
  // dwFileVersionLS of 0x00040005 gives 2.3.4.5.
  version.major = HIWORD(info->dwFileVersionMS);
  version.minor = LOWORD(info->dwFileVersionMS);
  version.build = HIWORD(info->dwFileVersionLS);
  version.revision = LOWORD(info->dwFileVersionLS);
  return version;
}

std::string Win32System::TempPath() {
  // GetTempPathA takes the size first and the buffer second, the reverse of the directory calls.
  // Each lambda puts its arguments into the one order GrowingString calls with.
  return GrowingString([](char* buffer, DWORD size) { return ::GetTempPathA(size, buffer); });
}

std::string Win32System::WindowsDirectory() {
  return GrowingString(
      [](char* buffer, DWORD size) { return ::GetWindowsDirectoryA(buffer, size); });
}

std::string Win32System::SystemDirectory() {
  return GrowingString(
      [](char* buffer, DWORD size) { return ::GetSystemDirectoryA(buffer, size); });
}

std::string Win32System::ModuleFileName() {
  std::vector<char> buffer(MAX_PATH + 1, '\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero means the call failed, and the answer is then an empty string.
    if (length == 0) return std::string();
    // A cut name fills the whole buffer.
    if (length < buffer.size()) return std::string(buffer.data(), length);
    // GetModuleFileName does not answer the size it needs, so the buffer doubles and the call
    // repeats: 261 characters, then 522, and so on.
    buffer.assign(buffer.size() * 2, '\0');
  }
}

std::string Win32System::CommandLine() {
  const char* text = ::GetCommandLineA();
  // A null pointer becomes an empty string, since a std::string cannot be built from null.
  return text != nullptr ? text : std::string();
}

}  // namespace os
