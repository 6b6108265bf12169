// The port of the product: every call of os::System answered by the Win32 API (the ANSI
// functions). This header does not include windows.h, so the entry point and other code
// outside os/ can install the port without seeing the Windows headers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Before os/system.h: a file that included windows.h first must not see its macros.
#include "os/win32/windows_names.h"
// (keep this order)
#include "os/system.h"

namespace os {

// Each override answers one call of os::System through the ANSI Win32 functions. A Handle carries
// a Win32 HANDLE or HWND as an opaque number, converted by ToWin and FromWin or by a cast, so 0 is
// the null handle that failing calls such as StartThread return.
class Win32System : public System {
 public:
  std::uint32_t LastError() override;
  void SetLastError(std::uint32_t code) override;
  std::optional<std::string> SystemMessage(std::uint32_t code, std::size_t maxChars) override;
  std::uint32_t SetErrorMode(std::uint32_t mode) override;
  std::string ProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue,
                            std::size_t bufferSize) override;
  std::int32_t ProfileInt(const std::string& file, const std::string& section,
                          const std::string& key, std::int32_t defaultValue) override;
  std::uint32_t RegOpenKey(RegKey root, const std::string& path, std::uint32_t access,
                           RegKey* key) override;
  std::uint32_t RegCreateKey(RegKey root, const std::string& path, std::uint32_t access,
                             RegKey* key) override;
  void RegCloseKey(RegKey key) override;
  std::uint32_t RegQueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                              std::string* data, std::uint32_t maxData) override;
  std::uint32_t RegEnumValue(RegKey key, std::uint32_t index, std::uint32_t maxName,
                             std::uint32_t maxData, std::string* name, std::uint32_t* type,
                             std::string* data) override;
  std::uint32_t RegSetValue(RegKey key, const std::string& name, std::uint32_t type,
                            const std::string& data) override;
  std::uint32_t RegDeleteValue(RegKey key, const std::string& name) override;
  std::uint32_t RegDeleteKey(RegKey root, const std::string& path) override;
  bool RegGetBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t* mask) override;
  bool RegGrantBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t mask) override;
  std::uint32_t FileAttributes(const std::string& path) override;
  bool SetFileAttributes(const std::string& path, std::uint32_t attributes) override;
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override;
  bool DeleteFile(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;
  bool FullPathName(const std::string& path, std::size_t bufferSize, std::string* full) override;
  std::string CurrentDirectory() override;
  bool SetCurrentDirectory(const std::string& path) override;
  Handle OpenFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                  std::uint32_t disposition) override;
  Handle OpenFileToAppend(const std::string& path, std::uint32_t share) override;
  bool ReadFile(Handle file, std::size_t maxBytes, std::string* data) override;
  bool WriteFile(Handle file, const std::string& data) override;
  std::int64_t SeekFile(Handle file, std::int64_t offset, int origin) override;
  std::int64_t FileSize(Handle file) override;
  bool TruncateFile(Handle file) override;
  std::string TempPath() override;
  std::string WindowsDirectory() override;
  std::string SystemDirectory() override;
  std::string ModuleFileName() override;
  std::string CommandLine() override;
  std::optional<std::string> GetEnvironmentVariable(const std::string& name) override;
  bool SetEnvironmentVariable(const std::string& name,
                              const std::optional<std::string>& value) override;
  std::string ExpandEnvironmentStrings(const std::string& text, std::size_t bufferSize) override;
  void BroadcastEnvironmentChange(std::uint32_t timeoutMs) override;
  bool CreateProcess(const ProcessStart& start, ProcessInfo* info) override;
  bool ShellExecute(const std::string& file, const std::string& parameters,
                    const std::string& directory, int show, Handle* process) override;
  bool GetExitCodeProcess(Handle process, std::uint32_t* code) override;
  // Returns the raw Win32 wait code, and the caller compares it with WAIT_OBJECT_0 and the other
  // wait constants.
  std::uint32_t WaitForSingleObject(Handle object, std::uint32_t timeoutMs) override;
  // Also returns when window input arrives. The caller must pump that input, for example with
  // PumpPendingMessages, before waiting again, or the wait returns at once each time.
  std::uint32_t MsgWaitForSingleObject(Handle object, std::uint32_t timeoutMs) override;
  void PumpPendingMessages() override;
  // A thread, mutex or event handle from this port must be passed here once when no longer needed;
  // a second close of the same value fails.
  bool CloseHandle(Handle object) override;
  // Declared [[noreturn]], so code after a call is unreachable and the compiler need not emit a
  // return path.
  [[noreturn]] void ExitProcess(std::uint32_t code) override;
  // The body runs on the new thread, and its uint32 result is the thread's exit code. priority is
  // passed to SetThreadPriority before the thread's first instruction.
  Handle StartThread(std::function<std::uint32_t()> body, int priority) override;
  std::uint32_t CurrentThreadId() override;
  // An empty name gives a mutex private to this handle. A non-empty name can open one already made
  // by another process.
  Handle CreateMutex(const std::string& name, bool initialOwner) override;
  Handle CreateEvent(bool manualReset, bool initialState) override;
  // Signals an event from CreateEvent; a thread blocked in WaitForSingleObject or
  // MsgWaitForSingleObject on it then wakes.
  bool SetEvent(Handle event) override;
  int MessageBox(Handle owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  // Must be called on a thread whose messages the box's own loop dispatches. The timer lives on
  // the calling thread, and on timeout the result is kIdTimedOut rather than a button ID.
  int MessageBoxTimed(Handle owner, const std::string& text, const std::string& caption,
                      std::uint32_t flags, std::uint32_t timeoutMs) override;
  // Blocks until WM_QUIT and returns its code, or -1 when GetMessage fails. Every window and
  // thread timer of the calling thread is serviced only while this or another loop runs.
  int RunMessageLoop() override;
  // Ends a RunMessageLoop only when called on the same thread that runs it.
  void PostQuitMessage(int code) override;
  // Needs the target thread's ID from CurrentThreadId, not a thread Handle. The target thread must
  // already own a message queue.
  bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  bool PostWindowMessage(Handle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override;
  // Works only on the window's own thread.
  bool DestroyWindow(Handle window) override;
  Handle CreateFontIndirect(const LogFontSpec& font) override;
  Handle StockFont(int index) override;
  bool DeleteObject(Handle object) override;
  OsVersion Version() override;
  std::uint16_t SystemDefaultLangId() override;
  std::uint32_t AnsiCodePage() override;
  bool IsDbcsLeadByte(std::uint8_t byte) override;
  int SystemMetric(int index) override;
  std::optional<std::string> ComputerName(std::size_t bufferSize) override;
  bool WindowStationVisible() override;
  std::optional<std::string> HostName(std::size_t bufferSize) override;
  bool EnumDiskConnections(std::size_t bufferBytes, std::vector<NetConnection>* out) override;
  std::uint32_t TickCount() override;
  void Sleep(std::uint32_t ms) override;
  std::uint32_t AdjustPrivilege(const std::string& name, bool enable) override;
  bool ExitWindows(std::uint32_t flags) override;
  Handle LoadLibrary(const std::string& path) override;
  Handle LoadLibraryForPlugin(const std::string& path, bool searchOwnFolder) override;
  Handle LoadResourceLibrary(const std::string& path) override;
  void* GetProcAddress(Handle library, const std::string& name) override;
  bool FreeLibrary(Handle library) override;
  Handle ModuleHandle() override;
  Handle CreateMailslot(const std::string& name, std::uint32_t maxMessage) override;
  bool ReadMailslot(Handle slot, std::uint32_t timeoutMs, std::string* message) override;
  bool WriteMailslot(const std::string& path, const std::string& message) override;
  bool SendDatagram(const std::string& host, std::uint16_t port, const std::string& data) override;
  Handle OpenDatagramReceiver(std::uint16_t port) override;
  // A default argument on a virtual is taken from the static type at the call: a call through
  // os::System uses System's default, not this one.
  bool ReceiveDatagram(Handle receiver, std::uint32_t timeoutMs, std::string* data,
                       std::string* from = nullptr) override;
  void CloseDatagramReceiver(Handle receiver) override;
  std::optional<ConsoleArea> OutputConsole() override;
  bool DrawConsole(const std::vector<std::string>& lines) override;

  std::optional<FileVersion> FileVersionOf(const std::string& path) override;
  bool ListFolder(const std::string& pattern, std::vector<std::string>* names) override;
  FileOwner OwnerOf(const std::string& path) override;
  ProcessUser CurrentUser() override;
  bool CreatePrivateDirectory(const std::string& path) override;
  Handle CreatePrivateFile(const std::string& path) override;
  Handle OpenItself(const std::string& path, bool forDelete) override;
  bool FactsOf(Handle held, HeldFacts* facts) override;
  bool DeleteHeld(Handle held) override;
  bool OthersMayChange(Handle held, bool* mayChange) override;
  bool RandomBytes(std::size_t count, std::string* bytes) override;
  LocalTime LocalTimeNow() override;
  LocalTime UtcTimeNow() override;
};

// The process's one Win32 port; os::StartWin32Process installs it with SetSystem(&Win32()).
Win32System& Win32();

}  // namespace os
