// A port that hands every call of the launcher to another's two ports (a simulated
// machine's): the base of a port that watches some of the calls (plan_port.h) and leaves
// the answers to the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/system.h"
#include "os/ui_port.h"

namespace setupsim {

// Implements both launcher ports, os::System and os::UiPort, by calling the same method with the
// same arguments on the System or UiPort given at construction and returning its result untouched.
// It keeps no state of its own besides the two references, so error codes, handles, files,
// registry keys, threads and windows all live in the machine behind them. A derived class
// overrides only the calls it wants to observe and can still reach the machine through the base
// method. Every method it leaves alone behaves exactly as the machine's own.
class ForwardingPort : public os::System, public os::UiPort {
 public:
  // Stores references, not copies. The System and UiPort passed in must outlive this port, and
  // every later call reaches those same objects.
  ForwardingPort(os::System& system, os::UiPort& ui) : system_(system), ui_(ui) {}

  // --- System ---------------------------------------------------------------------------
  std::uint32_t LastError() override { return system_.LastError(); }
  // The last-error code is kept by the machine, not here. A derived override that answers a call
  // without forwarding it leaves the machine's last error as it was before that call.
  void SetLastError(std::uint32_t code) override { system_.SetLastError(code); }
  std::optional<std::string> SystemMessage(std::uint32_t code, std::size_t maxChars) override {
    return system_.SystemMessage(code, maxChars);
  }
  std::uint32_t SetErrorMode(std::uint32_t mode) override { return system_.SetErrorMode(mode); }
  // bufferSize is passed through unchanged, so any truncation of the value to the caller's buffer
  // is decided by the machine, exactly as it would be without the port.
  std::string ProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue,
                            std::size_t bufferSize) override {
    return system_.ProfileString(file, section, key, defaultValue, bufferSize);
  }
  std::int32_t ProfileInt(const std::string& file, const std::string& section,
                          const std::string& key, std::int32_t defaultValue) override {
    return system_.ProfileInt(file, section, key, defaultValue);
  }
  // The machine fills *key and returns its own status code. The key it hands out is only
  // meaningful to the same machine, which is why the other registry calls also forward.
  std::uint32_t RegOpenKey(os::RegKey root, const std::string& path, std::uint32_t access,
                           os::RegKey* key) override {
    return system_.RegOpenKey(root, path, access, key);
  }
  std::uint32_t RegCreateKey(os::RegKey root, const std::string& path, std::uint32_t access,
                             os::RegKey* key) override {
    return system_.RegCreateKey(root, path, access, key);
  }
  // Closing goes to the machine that opened the key. A key opened through this port must be closed
  // through it or through the machine directly, never through another machine.
  void RegCloseKey(os::RegKey key) override { system_.RegCloseKey(key); }
  std::uint32_t RegQueryValue(os::RegKey key, const std::string& name, std::uint32_t* type,
                              std::string* data, std::uint32_t maxData) override {
    return system_.RegQueryValue(key, name, type, data, maxData);
  }
  std::uint32_t RegEnumValue(os::RegKey key, std::uint32_t index, std::uint32_t maxName,
                             std::uint32_t maxData, std::string* name, std::uint32_t* type,
                             std::string* data) override {
    return system_.RegEnumValue(key, index, maxName, maxData, name, type, data);
  }
  std::uint32_t RegSetValue(os::RegKey key, const std::string& name, std::uint32_t type,
                            const std::string& data) override {
    return system_.RegSetValue(key, name, type, data);
  }
  std::uint32_t RegDeleteValue(os::RegKey key, const std::string& name) override {
    return system_.RegDeleteValue(key, name);
  }
  std::uint32_t RegDeleteKey(os::RegKey root, const std::string& path) override {
    return system_.RegDeleteKey(root, path);
  }
  bool RegGetBuiltinGroupAccess(os::RegKey key, std::uint32_t rid, std::uint32_t* mask) override {
    return system_.RegGetBuiltinGroupAccess(key, rid, mask);
  }
  bool RegGrantBuiltinGroupAccess(os::RegKey key, std::uint32_t rid, std::uint32_t mask) override {
    return system_.RegGrantBuiltinGroupAccess(key, rid, mask);
  }
  std::uint32_t FileAttributes(const std::string& path) override {
    return system_.FileAttributes(path);
  }
  bool SetFileAttributes(const std::string& path, std::uint32_t attributes) override {
    return system_.SetFileAttributes(path, attributes);
  }
  bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) override {
    return system_.CopyFile(from, to, failIfExists);
  }
  bool DeleteFile(const std::string& path) override { return system_.DeleteFile(path); }
  bool CreateDirectory(const std::string& path) override { return system_.CreateDirectory(path); }
  bool RemoveDirectory(const std::string& path) override { return system_.RemoveDirectory(path); }
  bool FullPathName(const std::string& path, std::size_t bufferSize, std::string* full) override {
    return system_.FullPathName(path, bufferSize, full);
  }
  std::string CurrentDirectory() override { return system_.CurrentDirectory(); }
  bool SetCurrentDirectory(const std::string& path) override {
    return system_.SetCurrentDirectory(path);
  }
  // The returned handle comes straight from the machine. ReadFile, WriteFile, SeekFile, FileSize,
  // TruncateFile and CloseHandle accept it only because they forward to that same machine.
  os::Handle OpenFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                      std::uint32_t disposition) override {
    return system_.OpenFile(path, access, share, disposition);
  }
  os::Handle OpenFileToAppend(const std::string& path, std::uint32_t share) override {
    return system_.OpenFileToAppend(path, share);
  }
  // The number of bytes read and the end-of-file behaviour are the machine's. The port neither
  // buffers nor retries.
  bool ReadFile(os::Handle file, std::size_t maxBytes, std::string* data) override {
    return system_.ReadFile(file, maxBytes, data);
  }
  bool WriteFile(os::Handle file, const std::string& data) override {
    return system_.WriteFile(file, data);
  }
  std::int64_t SeekFile(os::Handle file, std::int64_t offset, int origin) override {
    return system_.SeekFile(file, offset, origin);
  }
  std::int64_t FileSize(os::Handle file) override { return system_.FileSize(file); }
  bool TruncateFile(os::Handle file) override { return system_.TruncateFile(file); }
  bool ListFolder(const std::string& pattern, std::vector<std::string>* names) override {
    return system_.ListFolder(pattern, names);
  }
  std::optional<os::FileVersion> FileVersionOf(const std::string& path) override {
    return system_.FileVersionOf(path);
  }
  os::FileOwner OwnerOf(const std::string& path) override { return system_.OwnerOf(path); }
  os::ProcessUser CurrentUser() override { return system_.CurrentUser(); }
  bool CreatePrivateDirectory(const std::string& path) override {
    return system_.CreatePrivateDirectory(path);
  }
  os::Handle CreatePrivateFile(const std::string& path) override {
    return system_.CreatePrivateFile(path);
  }
  // The held handle returned here is the one that FactsOf, DeleteHeld and OthersMayChange below
  // expect. All four forward, so the handle stays within one machine.
  os::Handle OpenItself(const std::string& path, bool forDelete) override {
    return system_.OpenItself(path, forDelete);
  }
  bool FactsOf(os::Handle held, os::HeldFacts* facts) override {
    return system_.FactsOf(held, facts);
  }
  bool DeleteHeld(os::Handle held) override { return system_.DeleteHeld(held); }
  bool OthersMayChange(os::Handle held, bool* mayChange) override {
    return system_.OthersMayChange(held, mayChange);
  }
  bool RandomBytes(std::size_t count, std::string* bytes) override {
    return system_.RandomBytes(count, bytes);
  }
  std::string TempPath() override { return system_.TempPath(); }
  std::string WindowsDirectory() override { return system_.WindowsDirectory(); }
  std::string SystemDirectory() override { return system_.SystemDirectory(); }
  std::string ModuleFileName() override { return system_.ModuleFileName(); }
  std::string CommandLine() override { return system_.CommandLine(); }
  std::optional<std::string> GetEnvironmentVariable(const std::string& name) override {
    return system_.GetEnvironmentVariable(name);
  }
  bool SetEnvironmentVariable(const std::string& name,
                              const std::optional<std::string>& value) override {
    return system_.SetEnvironmentVariable(name, value);
  }
  std::string ExpandEnvironmentStrings(const std::string& text, std::size_t bufferSize) override {
    return system_.ExpandEnvironmentStrings(text, bufferSize);
  }
  void BroadcastEnvironmentChange(std::uint32_t timeoutMs) override {
    system_.BroadcastEnvironmentChange(timeoutMs);
  }
  // The machine fills *info, including any process and thread handles. Those handles are later
  // waited on and closed through the forwarding calls further down.
  bool CreateProcess(const os::ProcessStart& start, os::ProcessInfo* info) override {
    return system_.CreateProcess(start, info);
  }
  bool ShellExecute(const std::string& file, const std::string& parameters,
                    const std::string& directory, int show, os::Handle* process) override {
    return system_.ShellExecute(file, parameters, directory, show, process);
  }
  bool GetExitCodeProcess(os::Handle process, std::uint32_t* code) override {
    return system_.GetExitCodeProcess(process, code);
  }
  std::uint32_t WaitForSingleObject(os::Handle object, std::uint32_t timeoutMs) override {
    return system_.WaitForSingleObject(object, timeoutMs);
  }
  std::uint32_t MsgWaitForSingleObject(os::Handle object, std::uint32_t timeoutMs) override {
    return system_.MsgWaitForSingleObject(object, timeoutMs);
  }
  void PumpPendingMessages() override { system_.PumpPendingMessages(); }
  bool CloseHandle(os::Handle object) override { return system_.CloseHandle(object); }
  // The attribute promises callers that this call never returns. std::abort keeps that promise
  // even if a forwarded ExitProcess came back, because leaving a [[noreturn]] function normally is
  // undefined behaviour.
  [[noreturn]] void ExitProcess(std::uint32_t code) override {
    system_.ExitProcess(code);
    std::abort();  // not reached: the machine's ExitProcess does not return
  }
  // The thread body is handed to the machine, which decides when and on which thread it runs. The
  // port adds no synchronisation of its own.
  os::Handle StartThread(std::function<std::uint32_t()> body, int priority) override {
    return system_.StartThread(body, priority);
  }
  std::uint32_t CurrentThreadId() override { return system_.CurrentThreadId(); }
  os::Handle CreateMutex(const std::string& name, bool initialOwner) override {
    return system_.CreateMutex(name, initialOwner);
  }
  os::Handle CreateEvent(bool manualReset, bool initialState) override {
    return system_.CreateEvent(manualReset, initialState);
  }
  bool SetEvent(os::Handle event) override { return system_.SetEvent(event); }
  // Message boxes belong to the System interface, whereas the launcher's own dialogs and windows
  // belong to UiPort below. A watcher of user-facing output has to override calls on both sides.
  int MessageBox(os::Handle owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override {
    return system_.MessageBox(owner, text, caption, flags);
  }
  int MessageBoxTimed(os::Handle owner, const std::string& text, const std::string& caption,
                      std::uint32_t flags, std::uint32_t timeoutMs) override {
    return system_.MessageBoxTimed(owner, text, caption, flags, timeoutMs);
  }
  // Blocks for as long as the machine's loop runs. Anything the loop dispatches goes to whatever
  // the machine registered, not back through this port.
  int RunMessageLoop() override { return system_.RunMessageLoop(); }
  void PostQuitMessage(int code) override { system_.PostQuitMessage(code); }
  bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    return system_.PostThreadMessage(threadId, message, wParam, lParam);
  }
  bool PostWindowMessage(os::Handle window, std::uint32_t message, std::uintptr_t wParam,
                         std::intptr_t lParam) override {
    return system_.PostWindowMessage(window, message, wParam, lParam);
  }
  bool DestroyWindow(os::Handle window) override { return system_.DestroyWindow(window); }
  os::Handle CreateFontIndirect(const os::LogFontSpec& font) override {
    return system_.CreateFontIndirect(font);
  }
  os::Handle StockFont(int index) override { return system_.StockFont(index); }
  bool DeleteObject(os::Handle object) override { return system_.DeleteObject(object); }
  os::OsVersion Version() override { return system_.Version(); }
  std::uint16_t SystemDefaultLangId() override { return system_.SystemDefaultLangId(); }
  std::uint32_t AnsiCodePage() override { return system_.AnsiCodePage(); }
  bool IsDbcsLeadByte(std::uint8_t byte) override { return system_.IsDbcsLeadByte(byte); }
  int SystemMetric(int index) override { return system_.SystemMetric(index); }
  std::optional<std::string> ComputerName(std::size_t bufferSize) override {
    return system_.ComputerName(bufferSize);
  }
  bool WindowStationVisible() override { return system_.WindowStationVisible(); }
  std::optional<std::string> HostName(std::size_t bufferSize) override {
    return system_.HostName(bufferSize);
  }
  bool EnumDiskConnections(std::size_t bufferBytes, std::vector<os::NetConnection>* out) override {
    return system_.EnumDiskConnections(bufferBytes, out);
  }
  std::uint32_t TickCount() override { return system_.TickCount(); }
  void Sleep(std::uint32_t ms) override { system_.Sleep(ms); }
  os::LocalTime LocalTimeNow() override { return system_.LocalTimeNow(); }
  os::LocalTime UtcTimeNow() override { return system_.UtcTimeNow(); }
  std::uint32_t AdjustPrivilege(const std::string& name, bool enable) override {
    return system_.AdjustPrivilege(name, enable);
  }
  bool ExitWindows(std::uint32_t flags) override { return system_.ExitWindows(flags); }
  os::Handle LoadLibrary(const std::string& path) override { return system_.LoadLibrary(path); }
  os::Handle LoadLibraryForPlugin(const std::string& path, bool searchOwnFolder) override {
    return system_.LoadLibraryForPlugin(path, searchOwnFolder);
  }
  os::Handle LoadResourceLibrary(const std::string& path) override {
    return system_.LoadResourceLibrary(path);
  }
  // The returned address comes from the machine's library, and the library handle must be one that
  // this machine's LoadLibrary gave out.
  void* GetProcAddress(os::Handle library, const std::string& name) override {
    return system_.GetProcAddress(library, name);
  }
  bool FreeLibrary(os::Handle library) override { return system_.FreeLibrary(library); }
  os::Handle ModuleHandle() override { return system_.ModuleHandle(); }
  os::Handle CreateMailslot(const std::string& name, std::uint32_t maxMessage) override {
    return system_.CreateMailslot(name, maxMessage);
  }
  bool ReadMailslot(os::Handle slot, std::uint32_t timeoutMs, std::string* message) override {
    return system_.ReadMailslot(slot, timeoutMs, message);
  }
  bool WriteMailslot(const std::string& path, const std::string& message) override {
    return system_.WriteMailslot(path, message);
  }
  bool SendDatagram(const std::string& host, std::uint16_t port, const std::string& data) override {
    return system_.SendDatagram(host, port, data);
  }
  os::Handle OpenDatagramReceiver(std::uint16_t port) override {
    return system_.OpenDatagramReceiver(port);
  }
  // A default argument on a virtual function is chosen by the static type of the call. Only a call
  // made through a ForwardingPort-typed expression gets this nullptr; a call through os::System
  // gets that interface's default.
  bool ReceiveDatagram(os::Handle receiver, std::uint32_t timeoutMs, std::string* data,
                       std::string* from = nullptr) override {
    return system_.ReceiveDatagram(receiver, timeoutMs, data, from);
  }
  void CloseDatagramReceiver(os::Handle receiver) override {
    system_.CloseDatagramReceiver(receiver);
  }
  std::optional<os::ConsoleArea> OutputConsole() override { return system_.OutputConsole(); }
  bool DrawConsole(const std::vector<std::string>& lines) override {
    return system_.DrawConsole(lines);
  }

  // --- UiPort ---------------------------------------------------------------------------
  os::Handle CreateMainWindow(const os::MainWindowSpec& shape,
                              os::MainWindowEvents* events) override {
    // The events pointer goes to the UiPort unchanged. The window's callbacks therefore reach the
    // caller's handler directly, without passing through this port.
    return ui_.CreateMainWindow(shape, events);
  }
  void PaintWindowNow(os::Handle window) override { ui_.PaintWindowNow(window); }
  int RunLanguageDialog(const os::LanguageDialogSpec& shape, int* selectedIndex) override {
    return ui_.RunLanguageDialog(shape, selectedIndex);
  }
  int RunDatabaseDialog(const os::DatabaseDialogSpec& shape, int* checkedRadio) override {
    return ui_.RunDatabaseDialog(shape, checkedRadio);
  }
  // The wait box is created by the UiPort, and the font handle must come from the System side
  // (CreateFontIndirect or StockFont) of the same machine.
  os::Handle ShowWaitBox(const std::string& message, os::Handle font) override {
    return ui_.ShowWaitBox(message, font);
  }

 private:
  // Reference members delete copy assignment, so a ForwardingPort can be copy-constructed, which
  // shares the same machine, but never reassigned to another machine.
  os::System& system_;
  os::UiPort& ui_;
};

}  // namespace setupsim
