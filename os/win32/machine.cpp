// Facts about the machine: version, language, code page, metrics, names, network drives,
// and the clock.
#include <vector>

#include "os/win32/win32_api.h"

namespace os {

// Two queries fill one record. The basic query fills the version numbers and the extended query
// the service-pack numbers and product type. A failed basic query leaves its fields as OsVersion
// starts them.
OsVersion Win32System::Version() {
  OsVersion version;
  OSVERSIONINFOA basic = {};
  basic.dwOSVersionInfoSize = sizeof basic;
  if (::GetVersionExA(&basic)) {
    version.major = basic.dwMajorVersion;
    version.minor = basic.dwMinorVersion;
    version.build = basic.dwBuildNumber;
    version.platformId = basic.dwPlatformId;
    version.csdVersion = basic.szCSDVersion;
  }
  // Old systems reject the larger record; then there are no service-pack numbers.
  OSVERSIONINFOEXA extended = {};
  extended.dwOSVersionInfoSize = sizeof extended;
  // The extended record begins with the basic record's fields, so it can be passed as one. Its
  // larger size, set in dwOSVersionInfoSize, tells the system which record is meant.
  if (::GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
    version.servicePackMajor = extended.wServicePackMajor;
    version.servicePackMinor = extended.wServicePackMinor;
    version.productType = extended.wProductType;
  } else {
    version.extendedQueryWorks = false;
  }
  return version;
}

std::uint16_t Win32System::SystemDefaultLangId() { return ::GetSystemDefaultLangID(); }

std::uint32_t Win32System::AnsiCodePage() { return ::GetACP(); }

bool Win32System::IsDbcsLeadByte(std::uint8_t byte) { return ::IsDBCSLeadByte(byte) != FALSE; }

int Win32System::SystemMetric(int index) { return ::GetSystemMetrics(index); }

std::optional<std::string> Win32System::ComputerName(std::size_t bufferSize) {
  std::vector<char> buffer(bufferSize + 1, '\0');
  DWORD size = static_cast<DWORD>(bufferSize);
  // size goes in as the buffer's capacity and comes back as the number of characters copied,
  // without the terminator. A name that does not fit fails the call and answers no value.
  if (!::GetComputerNameA(buffer.data(), &size)) return std::nullopt;
  return std::string(buffer.data(), size);
}

bool Win32System::WindowStationVisible() {
  HWINSTA station = ::GetProcessWindowStation();
  USEROBJECTFLAGS flags = {};
  DWORD needed = 0;
  // When the station or its flags cannot be read, the station is taken as visible.
  if (station == nullptr ||
      !::GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, &needed))
    return true;
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

std::optional<std::string> Win32System::HostName(std::size_t bufferSize) {
  using StartupFn = int(WSAAPI*)(WORD, WSADATA*);
  using HostNameFn = int(WSAAPI*)(char*, int);
  using CleanupFn = int(WSAAPI*)();
  auto startup = win32::SystemFunction<StartupFn>("ws2_32.dll", "WSAStartup");
  auto hostName = win32::SystemFunction<HostNameFn>("ws2_32.dll", "gethostname");
  auto cleanup = win32::SystemFunction<CleanupFn>("ws2_32.dll", "WSACleanup");
  // Without Winsock there is no name to ask for: an empty one, not a failure to read it.
  if (startup == nullptr || hostName == nullptr || cleanup == nullptr) return std::string();
  WSADATA data;
  // A failed start answers an empty name, as when Winsock is missing. Only a failed gethostname
  // answers no value.
  if (startup(MAKEWORD(2, 2), &data) != 0) return std::string();
  // The extra zero byte keeps the text ended even if gethostname fills all bufferSize bytes, and
  // the answer stops at the first zero.
  std::vector<char> buffer(bufferSize + 1, '\0');
  int result = hostName(buffer.data(), static_cast<int>(bufferSize));
  // Cleanup is paired with the successful start and runs before the result is looked at, so it
  // runs on both outcomes.
  cleanup();
  if (result != 0) return std::nullopt;
  return std::string(buffer.data());
}

bool Win32System::EnumDiskConnections(std::size_t bufferBytes, std::vector<NetConnection>* out) {
  // mpr.dll is loaded from the system folder on first use, not imported: Windows does not
  // protect it as a known DLL, so an imported one could be taken from beside setup.exe.
  using OpenFn = DWORD(WINAPI*)(DWORD, DWORD, DWORD, LPNETRESOURCEA, LPHANDLE);
  using EnumFn = DWORD(WINAPI*)(HANDLE, LPDWORD, LPVOID, LPDWORD);
  using CloseFn = DWORD(WINAPI*)(HANDLE);
  auto openEnum = win32::SystemFunction<OpenFn>("mpr.dll", "WNetOpenEnumA");
  auto enumResource = win32::SystemFunction<EnumFn>("mpr.dll", "WNetEnumResourceA");
  auto closeEnum = win32::SystemFunction<CloseFn>("mpr.dll", "WNetCloseEnum");
  if (openEnum == nullptr || enumResource == nullptr || closeEnum == nullptr) return false;
  HANDLE enumeration = nullptr;
  if (openEnum(RESOURCE_CONNECTED, RESOURCETYPE_DISK, 0, nullptr, &enumeration) != NO_ERROR)
    return false;
  // Whole 8-byte words keep the records aligned.
  std::vector<std::uint64_t> buffer((bufferBytes + 7) / 8, 0);
  // All ones asks for as many entries as fit in the buffer. On return, `count` holds how many were
  // written.
  DWORD count = 0xFFFFFFFF;
  DWORD size = static_cast<DWORD>(bufferBytes);
  // Only one call is made, so connections beyond what bufferBytes holds are not listed.
  DWORD result = enumResource(enumeration, &count, buffer.data(), &size);
  // The records and the name strings they point to lie in `buffer`, which stays alive, so the
  // enumeration can be closed before they are read.
  closeEnum(enumeration);
  // Having no connections at all is a success with an empty list.
  if (result == ERROR_NO_MORE_ITEMS) {
    if (out != nullptr) out->clear();
    return true;
  }
  if (result != NO_ERROR) return false;
  if (out != nullptr) {
    out->clear();
    const auto* resources = reinterpret_cast<const NETRESOURCEA*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      NetConnection connection;
      // A null name becomes an empty string.
      if (resources[i].lpLocalName != nullptr) connection.localName = resources[i].lpLocalName;
      if (resources[i].lpRemoteName != nullptr) connection.remoteName = resources[i].lpRemoteName;
      out->push_back(connection);
    }
  }
  return true;
}

std::uint32_t Win32System::TickCount() { return ::GetTickCount(); }

void Win32System::Sleep(std::uint32_t ms) { ::Sleep(ms); }

namespace {

// The day of the week and the milliseconds are dropped.
LocalTime FromSystemTime(const SYSTEMTIME& now) {
  LocalTime time;
  time.year = now.wYear;
  time.month = now.wMonth;
  time.day = now.wDay;
  time.hour = now.wHour;
  time.minute = now.wMinute;
  time.second = now.wSecond;
  return time;
}

}  // namespace

LocalTime Win32System::LocalTimeNow() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  return FromSystemTime(now);
}

// Same fields as LocalTimeNow, but read from the UTC clock.
LocalTime Win32System::UtcTimeNow() {
  SYSTEMTIME now;
  ::GetSystemTime(&now);
  return FromSystemTime(now);
}

}  // namespace os
