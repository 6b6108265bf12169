// The one door to the operating system. Every system call of the launcher goes through
// this interface, but for its own windows and dialogs (os/ui_port.h); Win32System (the
// product) and SimMachine (the tests) implement it.
//
// Texts are 8-bit strings in the ANSI code page, as the launcher's own texts are.
// Handles are opaque numbers, 0 meaning none. Calls that fail on Windows fail here too,
// set the thread's last error (LastError) and answer false, 0 or an error code as stated.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "os/constants.h"

namespace os {

using Handle = std::uintptr_t;
using RegKey = std::uintptr_t;

// The predefined registry root that the launcher uses.
constexpr RegKey kHkeyLocalMachine = 0x80000002u;
constexpr RegKey kHkeyCurrentUser = 0x80000001u;

struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::uint32_t platformId = kPlatformNt;
  std::string csdVersion;  // "Service Pack 6", empty without one
  std::uint16_t servicePackMajor = 0;
  std::uint16_t servicePackMinor = 0;
  bool extendedQueryWorks = true;  // the query with the service-pack record answers
  // Workstation or server (kProduct*), from the same record; a workstation when it fails.
  std::uint8_t productType = kProductWorkstation;
};

struct ProcessStart {
  std::string applicationName;  // empty: the program is the command line's first word
  std::string commandLine;
  std::optional<std::string> workDir;  // none: the caller's current directory
  bool inheritHandles = false;
  std::uint32_t creationFlags = 0;
};

struct ProcessInfo {
  Handle process = 0;
  Handle thread = 0;
  std::uint32_t processId = 0;
};

struct NetConnection {
  std::optional<std::string> localName;   // "X:" for a mapped drive
  std::optional<std::string> remoteName;  // "\\server\share"
};

// The owner of a file or folder, as a security identifier's text ("S-1-5-32-544").
struct FileOwner {
  enum class Kind {
    kKnown,       // sid names the owner
    kNotKept,     // the file system keeps no owners (FAT, a disc, many shares)
    kUnreadable,  // the file is missing or its owner cannot be read (LastError says why)
  };
  Kind kind = Kind::kUnreadable;
  std::string sid;
};

// The user the process runs as, and whether it holds an administrator's full rights (an
// elevated token, SYSTEM, or an administrator where Windows has no elevation).
struct ProcessUser {
  std::string sid;  // empty when the token cannot be read
  bool elevated = false;
};

// What a handle of System::OpenItself tells about the file or folder it holds.
struct HeldFacts {
  std::uint32_t attributes = 0;  // kFileAttributeDirectory, kFileAttributeReparsePoint, ...
  std::uint32_t links = 0;       // its names: more than one when it has hard links
  FileOwner owner;
};

struct FileVersion {
  std::uint16_t major = 0, minor = 0, build = 0, revision = 0;
};

struct LocalTime {
  std::uint32_t year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The visible window of a console, in characters.
struct ConsoleArea {
  std::uint32_t columns = 80;
  std::uint32_t rows = 25;
};

// Stock fonts (GetStockObject).
constexpr int kAnsiVarFont = 12;
constexpr int kSystemFont = 13;

// A logical font, as the fields of LOGFONTA.
struct LogFontSpec {
  std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  bool italic = false, underline = false, strikeOut = false;
  std::uint8_t charSet = 0, outPrecision = 0, clipPrecision = 0, quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;  // bytes in the ANSI code page (Shift-JIS for a Japanese face)
};

class System {
 public:
  virtual ~System() = default;

  // --- Errors -----------------------------------------------------------------------
  virtual std::uint32_t LastError() = 0;
  virtual void SetLastError(std::uint32_t code) = 0;
  // The system message table's text for a code (no inserts, the user's default
  // language), cut to maxChars; nullopt when the system has no text for it.
  virtual std::optional<std::string> SystemMessage(std::uint32_t code, std::size_t maxChars) = 0;
  virtual std::uint32_t SetErrorMode(std::uint32_t mode) = 0;

  // --- Private-profile (INI) files ----------------------------------------------------
  // As GetPrivateProfileString with a buffer of bufferSize bytes: the result is cut to
  // bufferSize - 1 bytes.
  virtual std::string ProfileString(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& defaultValue,
                                    std::size_t bufferSize) = 0;
  // As GetPrivateProfileInt; the result is the UINT that Windows answers, as a signed number.
  virtual std::int32_t ProfileInt(const std::string& file, const std::string& section,
                                  const std::string& key, std::int32_t defaultValue) = 0;

  // --- Registry -----------------------------------------------------------------------
  // Results are Windows error codes (0 = success).
  virtual std::uint32_t RegOpenKey(RegKey root, const std::string& path, std::uint32_t access,
                                   RegKey* key) = 0;
  virtual std::uint32_t RegCreateKey(RegKey root, const std::string& path, std::uint32_t access,
                                     RegKey* key) = 0;
  virtual void RegCloseKey(RegKey key) = 0;
  // Reads at most maxData bytes; a larger value answers kErrorMoreData.
  virtual std::uint32_t RegQueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                                      std::string* data, std::uint32_t maxData) = 0;
  // Value by index; maxName counts the name's characters with its terminating zero.
  virtual std::uint32_t RegEnumValue(RegKey key, std::uint32_t index, std::uint32_t maxName,
                                     std::uint32_t maxData, std::string* name, std::uint32_t* type,
                                     std::string* data) = 0;
  virtual std::uint32_t RegSetValue(RegKey key, const std::string& name, std::uint32_t type,
                                    const std::string& data) = 0;
  virtual std::uint32_t RegDeleteValue(RegKey key, const std::string& name) = 0;
  virtual std::uint32_t RegDeleteKey(RegKey root, const std::string& path) = 0;
  // Access mask that the key's security descriptor allows the built-in group with
  // relative id `rid` (551: backup operators). False when the descriptor cannot be read.
  virtual bool RegGetBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t* mask) = 0;
  // Adds an entry that allows `mask` to that group, keeping the other entries.
  virtual bool RegGrantBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t mask) = 0;

  // --- Files and folders --------------------------------------------------------------
  virtual std::uint32_t FileAttributes(const std::string& path) = 0;  // kInvalidFileAttributes
  virtual bool SetFileAttributes(const std::string& path, std::uint32_t attributes) = 0;
  virtual bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual bool RemoveDirectory(const std::string& path) = 0;  // an empty folder only
  // As GetFullPathName with a buffer of bufferSize bytes; false when the path does not fit.
  virtual bool FullPathName(const std::string& path, std::size_t bufferSize, std::string* full) = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual bool SetCurrentDirectory(const std::string& path) = 0;

  // As CreateFile; 0 on failure.
  virtual Handle OpenFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                          std::uint32_t disposition) = 0;
  // Opens a file to write at its end, made when missing. A file that is a link (a reparse
  // point) or has other names (hard links) is refused with kErrorCantAccessFile: in a
  // folder that others can write, it may lead to a file the launcher must not change.
  virtual Handle OpenFileToAppend(const std::string& path, std::uint32_t share) = 0;
  virtual bool ReadFile(Handle file, std::size_t maxBytes, std::string* data) = 0;
  virtual bool WriteFile(Handle file, const std::string& data) = 0;
  // Moves the file pointer: origin 0 begin, 1 current, 2 end. Answers the new position
  // or -1.
  virtual std::int64_t SeekFile(Handle file, std::int64_t offset, int origin) = 0;
  virtual std::int64_t FileSize(Handle file) = 0;
  // Makes a file opened for writing empty (SetEndOfFile at its start); the file pointer is
  // then at 0.
  virtual bool TruncateFile(Handle file) = 0;
  // The names (no folder) of the files and folders that match a pattern whose last part
  // may hold * and ? ("C:\\Medium\\*.dll"), as FindFirstFile and FindNextFile answer them;
  // "." and ".." are left out. False when the folder cannot be read (none match: true).
  virtual bool ListFolder(const std::string& pattern, std::vector<std::string>* names) = 0;
  // The file version from a program's or library's version resource.
  virtual std::optional<FileVersion> FileVersionOf(const std::string& path) = 0;

  // --- Owners and private access lists -------------------------------------------------
  virtual FileOwner OwnerOf(const std::string& path) = 0;
  virtual ProcessUser CurrentUser() = 0;
  // A new folder (false when the path exists) whose access list lets in only SYSTEM,
  // Administrators and the running user, protected from what its parent would pass on;
  // files made in it inherit that list. Others cannot open, list or add to it.
  virtual bool CreatePrivateDirectory(const std::string& path) = 0;
  // A new file (CREATE_NEW: 0 with kErrorFileExists when the name is taken) with that same
  // access list, opened to write, shared for reading and writing but not for deleting.
  virtual Handle CreatePrivateFile(const std::string& path) = 0;

  // --- Files decided on by their handle ---------------------------------------------------
  // Opens an existing file or folder itself: a link (a reparse point: a junction, a
  // symbolic link, a mount point) is opened as the link, never followed to what it leads
  // to (FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS); the folders above it
  // are followed as any path's are. While the handle is open nobody may write, rename or
  // delete it (shared for reading; a folder also for writing, so that files in it can come
  // and go), so the file decided on is the file then used by its path. `forDelete` also
  // asks for the right to delete it (DeleteHeld). 0 on failure (an absent file included).
  virtual Handle OpenItself(const std::string& path, bool forDelete) = 0;
  // Its attributes, its number of names and its owner, read from the handle (the owner as
  // OwnerOf answers it). False when they cannot be read.
  virtual bool FactsOf(Handle held, HeldFacts* facts) = 0;
  // Deletes what a handle of OpenItself(path, true) holds (a folder only when empty) once
  // that handle is closed. False with kErrorNotSupported where the system lacks the call
  // (Windows before Vista): the caller then leaves the file where it is.
  virtual bool DeleteHeld(Handle held) = 0;
  // Whether the access list of what a handle of OpenItself holds lets anyone but SYSTEM,
  // Administrators, TrustedInstaller and the running user add or delete files in it,
  // rename it, or change its list or owner (entries that only pass on to what is made
  // inside are left aside). False when the list cannot be read; a missing list lets
  // everyone in.
  virtual bool OthersMayChange(Handle held, bool* mayChange) = 0;
  // `count` bytes from the system's random source; false when it has none.
  virtual bool RandomBytes(std::size_t count, std::string* bytes) = 0;

  // --- Standard folders and the program itself ---------------------------------------
  virtual std::string TempPath() = 0;  // as GetTempPath: ends with a backslash
  virtual std::string WindowsDirectory() = 0;
  virtual std::string SystemDirectory() = 0;
  virtual std::string ModuleFileName() = 0;  // full path of the running program
  // As GetCommandLine: the program name as it was started, then the arguments.
  virtual std::string CommandLine() = 0;

  // --- Environment --------------------------------------------------------------------
  virtual std::optional<std::string> GetEnvironmentVariable(const std::string& name) = 0;
  virtual bool SetEnvironmentVariable(const std::string& name,
                                      const std::optional<std::string>& value) = 0;
  virtual std::string ExpandEnvironmentStrings(const std::string& text, std::size_t bufferSize) = 0;
  virtual void BroadcastEnvironmentChange(std::uint32_t timeoutMs) = 0;

  // --- Processes, threads, waits ------------------------------------------------------
  virtual bool CreateProcess(const ProcessStart& start, ProcessInfo* info) = 0;
  // As ShellExecuteEx with "open", hidden console, the process handle kept.
  virtual bool ShellExecute(const std::string& file, const std::string& parameters,
                            const std::string& directory, int show, Handle* process) = 0;
  virtual bool GetExitCodeProcess(Handle process, std::uint32_t* code) = 0;
  virtual std::uint32_t WaitForSingleObject(Handle object, std::uint32_t timeoutMs) = 0;
  // Waits for the object or for input to the calling thread: kWaitObject0 when the object
  // is signalled, kWaitObject0 + 1 when a message arrived, kWaitTimeout or kWaitFailed.
  virtual std::uint32_t MsgWaitForSingleObject(Handle object, std::uint32_t timeoutMs) = 0;
  // Removes, translates and dispatches every pending message of the calling thread.
  virtual void PumpPendingMessages() = 0;
  virtual bool CloseHandle(Handle object) = 0;
  [[noreturn]] virtual void ExitProcess(std::uint32_t code) = 0;

  // A thread that runs `body`; its exit code is what body answers. 0 on failure.
  virtual Handle StartThread(std::function<std::uint32_t()> body, int priority) = 0;
  virtual std::uint32_t CurrentThreadId() = 0;

  // A named mutex (name empty: unnamed); LastError is kErrorAlreadyExists when it existed.
  virtual Handle CreateMutex(const std::string& name, bool initialOwner) = 0;
  virtual Handle CreateEvent(bool manualReset, bool initialState) = 0;
  virtual bool SetEvent(Handle event) = 0;

  // --- Messages and message boxes ----------------------------------------------------
  virtual int MessageBox(Handle owner, const std::string& text, const std::string& caption,
                         std::uint32_t flags) = 0;
  // As MessageBox, but the box closes itself after timeoutMs when no one has answered it,
  // and then answers kIdTimedOut.
  virtual int MessageBoxTimed(Handle owner, const std::string& text, const std::string& caption,
                              std::uint32_t flags, std::uint32_t timeoutMs) = 0;
  // Runs the calling thread's message loop until a quit message; answers its code.
  virtual int RunMessageLoop() = 0;
  virtual void PostQuitMessage(int code) = 0;
  virtual bool PostThreadMessage(std::uint32_t threadId, std::uint32_t message,
                                 std::uintptr_t wParam, std::intptr_t lParam) = 0;

  // --- Windows and fonts -------------------------------------------------------------
  // Posts a message to a window's queue (PostMessage).
  virtual bool PostWindowMessage(Handle window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam) = 0;
  // Only the thread that made the window may destroy it.
  virtual bool DestroyWindow(Handle window) = 0;
  // As CreateFontIndirect; 0 when the font cannot be created.
  virtual Handle CreateFontIndirect(const LogFontSpec& font) = 0;
  // As GetStockObject for a stock font (kSystemFont, kAnsiVarFont, ...).
  virtual Handle StockFont(int index) = 0;
  // As DeleteObject (a stock object stays and the call succeeds).
  virtual bool DeleteObject(Handle object) = 0;

  // --- Machine facts ------------------------------------------------------------------
  virtual OsVersion Version() = 0;
  virtual std::uint16_t SystemDefaultLangId() = 0;
  virtual std::uint32_t AnsiCodePage() = 0;
  virtual bool IsDbcsLeadByte(std::uint8_t byte) = 0;
  virtual int SystemMetric(int index) = 0;
  // As GetComputerName with a buffer of bufferSize characters.
  virtual std::optional<std::string> ComputerName(std::size_t bufferSize) = 0;
  // Whether the process's window station is visible (WSF_VISIBLE of its UOI_FLAGS). A
  // service's station, or one a deployment agent running as SYSTEM made, is not: a box
  // shown there waits for an answer no one can give. True when the flags cannot be read.
  virtual bool WindowStationVisible() = 0;
  // As gethostname after WSAStartup(2.2): nullopt when gethostname fails, an empty text
  // when Winsock cannot start (there is no name to ask for).
  virtual std::optional<std::string> HostName(std::size_t bufferSize) = 0;
  // The connected disk resources, asked in one call with a buffer of bufferBytes;
  // false when the enumeration cannot be opened or the call fails.
  virtual bool EnumDiskConnections(std::size_t bufferBytes, std::vector<NetConnection>* out) = 0;

  // --- Time ---------------------------------------------------------------------------
  virtual std::uint32_t TickCount() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
  // The wall-clock time of day, for time stamps in logs.
  virtual LocalTime LocalTimeNow() = 0;
  // The same in UTC, for time stamps read on other computers.
  virtual LocalTime UtcTimeNow() = 0;

  // --- Privileges and shutdown --------------------------------------------------------
  // Enables or disables one privilege of the process token; answers the last error
  // afterwards (0 when it was adjusted).
  virtual std::uint32_t AdjustPrivilege(const std::string& name, bool enable) = 0;
  virtual bool ExitWindows(std::uint32_t flags) = 0;

  // --- Libraries ----------------------------------------------------------------------
  virtual Handle LoadLibrary(const std::string& path) = 0;
  // A library by its full path whose imports are looked for in its own folder (when
  // `searchOwnFolder`) and in the system folder, never in the program's folder, the
  // current folder or PATH. Where Windows lacks that search (LOAD_LIBRARY_SEARCH_*, before
  // Windows 7 with KB2533623) its own folder is searched by the older altered search, and
  // without it the process's default search applies.
  virtual Handle LoadLibraryForPlugin(const std::string& path, bool searchOwnFolder) = 0;
  // A library by its full path as data, for its resources only: none of its code runs
  // (its DllMain included) and nothing it imports is loaded. Freed with FreeLibrary.
  virtual Handle LoadResourceLibrary(const std::string& path) = 0;
  virtual void* GetProcAddress(Handle library, const std::string& name) = 0;
  virtual bool FreeLibrary(Handle library) = 0;
  virtual Handle ModuleHandle() = 0;  // the running program's instance handle

  // --- Mailslots ----------------------------------------------------------------------
  virtual Handle CreateMailslot(const std::string& name, std::uint32_t maxMessage) = 0;
  // Next message, waiting at most timeoutMs; false on time-out or failure.
  virtual bool ReadMailslot(Handle slot, std::uint32_t timeoutMs, std::string* message) = 0;
  // Opens `path` (\\host\mailslot\name), writes one message and closes it; never waits.
  virtual bool WriteMailslot(const std::string& path, const std::string& message) = 0;

  // --- UDP datagrams -------------------------------------------------------------------
  // Sends `data` as one UDP datagram to `port` of `host`, a name the system's resolver
  // resolves (IPv4 and IPv6) or an address; the first address that takes it gets it.
  // Never waits for an answer. False when Winsock cannot start, the name does not resolve
  // or no address took the datagram.
  virtual bool SendDatagram(const std::string& host, std::uint16_t port,
                            const std::string& data) = 0;
  // A receiver on `port` of every local address, IPv4 and IPv6 (one of the two is enough);
  // 0 when neither could be bound (LastError says why).
  virtual Handle OpenDatagramReceiver(std::uint16_t port) = 0;
  // The next datagram, waiting at most timeoutMs; false on time-out or failure. `from`, when
  // given, gets the address it came from as text: "192.0.2.7", "fd00::5".
  virtual bool ReceiveDatagram(Handle receiver, std::uint32_t timeoutMs, std::string* data,
                               std::string* from = nullptr) = 0;
  virtual void CloseDatagramReceiver(Handle receiver) = 0;

  // --- The console of standard output (statusmon.exe) ----------------------------------
  // The visible window of the console that standard output writes to; nullopt when
  // standard output is no console (a file, a pipe).
  virtual std::optional<ConsoleArea> OutputConsole() = 0;
  // Shows `lines` from the top of that window, each cut to its width, blanks the rest of
  // the window and puts the cursor below the last line; false when there is no console.
  virtual bool DrawConsole(const std::vector<std::string>& lines) = 0;
};

// The implementation in use. The product installs the Win32 one at start; a test installs
// a simulated machine for its duration.
System& sys();
void SetSystem(System* system);
System* CurrentSystem();  // null before one is installed

}  // namespace os
