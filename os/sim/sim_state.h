// The simulated machine's state and the helpers its parts share. Private to os/sim.
//
// Locking: one mutex guards the whole machine. Every public method of SimMachine takes it;
// the helpers declared here expect the caller to hold it ("locked" in their comments).
// No user code (a simulated program, a thread body) ever runs with the lock held.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "os/sim/sim_machine.h"

namespace os {
namespace sim {

constexpr std::uint64_t kNever = ~std::uint64_t{0};

// Windows error codes that os/constants.h does not name.
enum : std::uint32_t {
  kErrSharingViolation = 32,
  kErrBadNetPath = 53,
  kErrBufferOverflow = 111,
  kErrDiskFull = 112,
  kErrSemTimeout = 121,
  kErrNegativeSeek = 131,
  kErrBadExeFormat = 193,
  kErrEnvVarNotFound = 203,
  kErrMrMidNotFound = 317,
  kErrKeyDeleted = 1018,
  kErrNoAssociation = 1155,
  kErrInvalidThreadId = 1444,
  kWsaAddressInUse = 10048,  // WSAEADDRINUSE
  kWsaHostNotFound = 11001,  // WSAHOST_NOT_FOUND
};

// --- Text -----------------------------------------------------------------------------
// Lead byte of a double-byte character in the code page (932, 936, 949, 950).
bool IsLeadByte(std::uint32_t codePage, unsigned char byte);
// Length of the character that starts at text[i]: 2 for a complete double-byte one.
std::size_t CharLength(std::uint32_t codePage, const std::string& text, std::size_t i);
// ASCII letters folded to lower case; trail bytes of double-byte characters are left.
std::string Fold(std::uint32_t codePage, std::string text);
// Fold on the `size` bytes at `text`, in their place.
void FoldInPlace(std::uint32_t codePage, char* text, std::size_t size);
// Fold(a) == Fold(b), compared in place (no copies).
bool SameNoCase(std::uint32_t codePage, std::string_view a, std::string_view b);
// The text as a buffer of bufferSize bytes holds it: at most bufferSize - 1 bytes.
std::string CutToBuffer(const std::string& text, std::size_t bufferSize);
// UTF-16 (little or big endian, no BOM) to the code page; '?' for what it cannot hold.
std::string Utf16ToCodePage(const std::string& bytes, bool bigEndian, std::uint32_t codePage);

// --- Objects --------------------------------------------------------------------------
struct ProgramDef {
  SimProgram program;
  std::uint32_t runMs = 0;
};

using Exports = std::map<std::string, void*>;

// A file or folder. A program or library registered at a path lives in its file, so a
// copy of the file is the same program and deleting the file deletes the program.
struct FileNode {
  std::string path;  // full path as created (its case kept)
  bool directory = false;
  std::uint32_t attributes = 0;
  std::string data;
  std::optional<FileVersion> version;
  std::shared_ptr<const ProgramDef> program;
  std::shared_ptr<const Exports> exports;
  std::vector<std::string> imports;  // a library's imports, by name
  // A junction or symbolic link: the full path it leads to (attributes hold
  // kFileAttributeReparsePoint). Empty for any other file, and for a reparse point made by
  // MakeReparsePoint, which leads nowhere the machine knows.
  std::string linkTarget;
  bool othersMayChange = false;  // its access list lets other users add or delete files
  std::string owner;             // a SID; empty: the configured files' owner (Administrators)
  // The SIDs a private access list lets in, protected or inherited from a private folder;
  // none: the ordinary list its folder passes on, which may let others in.
  std::optional<std::vector<std::string>> privateAccess;
};

struct OpenFileRec {
  std::shared_ptr<FileNode> node;
  std::string key;             // the name it was opened by, as s.files holds it
  bool deleteAccess = false;   // OpenItself(path, true): others must share deleting
  bool deleteOnClose = false;  // DeleteHeld
  std::uint32_t access = 0;    // kGenericRead / kGenericWrite after mapping
  std::uint32_t share = 0;
  std::int64_t position = 0;
};

struct RegValueRec {
  std::string name;
  std::uint32_t type = kRegNone;
  std::string data;
};

struct RegNode {
  std::string name;
  std::map<std::string, std::unique_ptr<RegNode>> subkeys;  // by folded name
  std::vector<RegValueRec> values;                          // in creation order
  std::map<std::uint32_t, std::uint32_t> acl;               // built-in group rid -> mask
  bool aclUnreadable = false;

  RegNode() = default;
  RegNode(RegNode&&) = default;
  RegNode& operator=(RegNode&&) = default;
  // Copies are deep: the whole tree below.
  RegNode(const RegNode& other) { *this = other; }
  RegNode& operator=(const RegNode& other);
};

struct OpenRegKeyRec {
  int root = 0;                   // 0 HKEY_LOCAL_MACHINE, 1 HKEY_CURRENT_USER
  std::vector<std::string> path;  // folded component names, as stored (64-bit view)
  std::uint32_t access = 0;
};

struct Waiter;

struct PostedMessage {
  Handle window = 0;  // 0: a thread message
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

struct ThreadRec {
  std::uint32_t id = 0;
  bool participant = false;  // holds the clock back while it runs
  bool started = false;      // made by StartThread
  bool finished = false;
  std::uint32_t exitCode = kStillActive;
  std::uint32_t lastError = 0;
  Waiter* waiter = nullptr;  // the wait it is in, if any
  std::deque<PostedMessage> queue;
  std::optional<int> quit;  // PostQuitMessage's code, until retrieved
  std::thread thread;
};

// One thread's pending wait. `poll` runs with the lock held, in whichever thread changes
// the machine; it answers the wait's result once satisfied (and may consume, as an
// auto-reset event's wait does).
struct Waiter {
  std::function<std::optional<std::uint32_t>()> poll;
  std::uint64_t deadline = kNever;  // virtual time of the time-out
  std::uint64_t wakeAt = kNever;    // virtual time when poll turns true by time alone
  std::uint32_t timeoutResult = kWaitTimeout;
  std::optional<std::uint32_t> result;
  ThreadRec* thread = nullptr;
  std::uint64_t realWaitStart = 0;
};

struct WindowRec {
  SimWindow info;
  MainWindowEvents* events = nullptr;
  std::uint32_t thread = 0;  // the thread that made it, whose queue it uses
};

struct ProcessRec {
  std::uint32_t pid = 0;
  std::uint64_t endAt = 0;
  std::uint32_t exitCode = 0;
};

struct EventRec {
  bool manualReset = false;
  bool signalled = false;
};

struct MutexRec {
  std::string key;  // empty: unnamed
  int handles = 0;
  bool heldElsewhere = false;
  std::uint32_t owner = 0;  // thread id
  int recursion = 0;
  bool abandoned = false;
};

struct MailslotRec {
  std::string key;
  std::uint32_t maxMessage = 0;
  std::deque<std::string> messages;
};

struct LibraryRec {
  std::string path;
  std::string key;
  std::shared_ptr<const Exports> exports;
  int refs = 0;
};

struct DatagramReceiverRec {
  std::uint16_t port = 0;
  std::deque<std::string> messages;
  std::deque<std::string> senders;  // the address each of `messages` came from
};

enum class Kind {
  kProcess,
  kProcessThread,
  kThread,
  kEvent,
  kMutex,
  kFile,
  kMailslot,
  kDatagramReceiver
};

struct HandleRec {
  Kind kind = Kind::kEvent;
  std::shared_ptr<ProcessRec> process;
  std::shared_ptr<ThreadRec> thread;
  std::shared_ptr<EventRec> event;
  std::shared_ptr<MutexRec> mutex;
  std::shared_ptr<OpenFileRec> file;
  std::shared_ptr<MailslotRec> mailslot;
  std::shared_ptr<DatagramReceiverRec> receiver;
};

struct EnvEntry {
  std::string name;  // as set
  std::string value;
};

// --- The state ------------------------------------------------------------------------
// What the machine holds: the facts, files, registry, environment, objects and records,
// apart from the threads, waits and lock of SimState (so that the whole of it can be
// copied, as the fuzzing layer's checkpoint does).
struct SimData {
  bool threadStartFails = false;

  // Machine facts.
  OsVersion version;
  bool is64Bit = false;
  std::string processorIdentifier = "x86 Family 6 Model 15 Stepping 6";
  std::uint16_t langId = kLangEnglishUs;
  std::uint32_t codePage = 1252;
  std::string moduleFileName = "D:\\setup.exe";
  std::optional<std::string> commandLine;
  std::string tempPath = "C:\\TEMP\\";
  std::string windowsDir = "C:\\WINDOWS";
  std::string systemDir = "C:\\WINDOWS\\system32";
  std::optional<std::string> computerName = std::string("SIMPC");
  bool windowStationVisible = true;
  std::optional<std::string> hostName = std::string("simpc");
  std::vector<NetConnection> netConnections;
  bool netEnumWorks = true;
  std::map<std::uint32_t, std::optional<std::string>> systemMessages;  // overrides
  std::map<int, int> metrics;                                          // overrides
  std::uint32_t errorMode = 0;
  LocalTime localTimeBase;  // at virtual time 0

  // Files.
  std::map<std::string, std::shared_ptr<FileNode>> files;  // by folded full path
  // Changed (FilesChanged) whenever a name is added to or taken from `files`, so that a
  // layer that keeps a file it found by name (the fuzzing layer's profile reads) knows when
  // to look again; no two states ever share a value.
  std::uint64_t filesRevision = 0;
  std::string currentDir = "C:\\";
  ProcessUser user{kSimUserSid, true};
  std::set<std::string> volumesWithoutOwners;  // folded roots ("d:\\")
  bool linksMade = false;       // a junction or symbolic link exists: paths are followed
  bool deleteHeldWorks = true;  // false: as Windows before Vista, DeleteHeld is missing
  bool randomSourceWorks = true;
  std::uint64_t randomState = 0x9E3779B97F4A7C15u;
  std::string writesFailTo;  // folded file name; empty: none

  // Environment, by folded name.
  std::map<std::string, EnvEntry> env;

  // Registry.
  RegNode hklm, hkcu;
  std::set<std::string> regDenied;  // folded "0\SOFTWARE\X" (root digit, 64-bit view)
  std::map<RegKey, OpenRegKeyRec> regKeys;
  std::map<std::string, std::string> derivedRegistry;  // what the machine last derived
  bool registryDerivationDue = false;  // the configuration changed since it was derived
  RegKey nextRegKey = 0x1000;

  // Programs and libraries (registered in their files).
  std::vector<SimLaunch> launches;
  std::map<std::string, std::uint32_t> libraryLoadErrors;  // by file key
  std::map<Handle, LibraryRec> loaded;
  std::vector<std::string> libraryEvents;
  Handle nextLibrary = 0x10000000;

  // Message boxes, mailslots, mutexes.
  std::deque<int> boxAnswers;
  std::vector<SimMessageBox> boxes;
  std::vector<SimMailslotMessage> mailslotMessages;
  std::map<std::string, std::shared_ptr<MailslotRec>> mailslots;  // by folded name
  std::vector<SimDatagram> datagrams;
  std::map<std::uint16_t, std::shared_ptr<DatagramReceiverRec>> receivers;  // by port
  std::vector<std::string> networkHosts;                                    // folded
  std::map<std::string, std::shared_ptr<MutexRec>> mutexes;                 // by name (case kept)
  std::optional<ConsoleArea> console;     // standard output's console; none: a file
  std::vector<std::string> consoleLines;  // what DrawConsole showed last
  std::map<Handle, WindowRec> windows;
  Handle nextWindow = 0x20010;
  bool mainWindowFails = false;

  // Dialogs, wait boxes and fonts (sim_dialogs.cpp).
  std::deque<SimDialogAnswer> dialogAnswers;
  std::vector<SimDialog> dialogs;
  std::vector<SimWaitBox> waitBoxes;
  bool waitBoxFails = false;
  std::vector<SimFont> fonts;
  bool fontCreationFails = false;
  Handle nextGdiObject = 0x01A0000;

  // Clock and handles.
  std::uint64_t now = 0;
  std::uint32_t nextProcessId = 0x400;
  std::map<Handle, HandleRec> handles;
  Handle nextHandle = 0x40;

  // What the launcher asked for.
  std::vector<std::uint32_t> exitWindows;
  std::vector<std::string> privilegeChanges;
  std::set<std::string> missingPrivileges;  // folded names
  int envBroadcasts = 0;
  std::optional<std::uint32_t> exitProcessCode;
};

struct SimState : SimData {
  SimMachine* machine = nullptr;
  mutable std::mutex mu;
  std::condition_variable cv;
  bool shuttingDown = false;

  // Threads and waits.
  std::vector<std::shared_ptr<ThreadRec>> threads;
  std::map<std::thread::id, ThreadRec*> threadById;
  std::list<Waiter*> waiters;
  std::uint32_t nextThreadId = 0x100;

  // The swap a test arms (SetSwapHook): due once the launcher has checked `swapKey`, run
  // before its next call that touches files.
  std::string swapKey;
  std::function<void(SimMachine&)> swapHook;
  bool swapDue = false;
};

// --- Threads and errors (locked) ------------------------------------------------------
// The calling thread's record, made on first sight (not a clock participant then).
ThreadRec& Self(SimState& s);
void SetError(SimState& s, std::uint32_t code);
Handle NewHandle(SimState& s, HandleRec rec);
HandleRec* FindHandle(SimState& s, Handle h);

// --- Waits (locked) -------------------------------------------------------------------
// Waits until poll answers, or the virtual clock reaches `deadline` (answers
// timeoutResult). wakeAt: when poll turns true by the clock alone (a process's end).
std::uint32_t Block(SimState& s, std::unique_lock<std::mutex>& lock,
                    std::function<std::optional<std::uint32_t>()> poll, std::uint64_t deadline,
                    std::uint32_t timeoutResult, std::uint64_t wakeAt = kNever);
// Re-evaluates every wait after a change, advancing the clock while every participating
// thread waits.
void Settle(SimState& s);
std::uint64_t DeadlineAfter(const SimState& s, std::uint32_t timeoutMs);
// Waits at most timeoutMs until the queue of a mailslot or a datagram receiver holds a
// message and takes the first; false (ERROR_SEM_TIMEOUT) on time-out. The record is held
// while the lock is let go, so that a close meanwhile does not free it.
template <typename QueueRec>
bool TakeQueued(SimState& s, std::unique_lock<std::mutex>& lock, std::shared_ptr<QueueRec> queue,
                std::uint32_t timeoutMs, std::string* message) {
  std::string received;
  auto poll = [queue, &received]() -> std::optional<std::uint32_t> {
    if (queue->messages.empty()) return std::nullopt;
    received = queue->messages.front();
    queue->messages.pop_front();
    return kWaitObject0;
  };
  if (Block(s, lock, poll, DeadlineAfter(s, timeoutMs), kWaitTimeout) != kWaitObject0) {
    SetError(s, kErrSemTimeout);
    return false;
  }
  if (message != nullptr) *message = received;
  return true;
}

// --- Windows (locked) ------------------------------------------------------------------
// Dispatches a window message (the lock is released while the window's code runs).
void DispatchToWindow(SimState& s, std::unique_lock<std::mutex>& lock, const PostedMessage& m);

// Destroys the wait box `window` when it is one (error set when it is gone or belongs to
// another thread); false when the handle is no wait box.
bool DestroyWaitBox(SimState& s, Handle window, bool* destroyed);

// --- Paths and files (locked) ---------------------------------------------------------
// GetFullPathName's result; false (and *error) for an empty path.
bool NormalizePath(const SimState& s, const std::string& path, std::string* full,
                   std::uint32_t* error);
// The same for the machine's set-up calls, which a test makes: a text that is no path
// throws std::invalid_argument.
std::string NormalizedOrThrow(const SimState& s, const std::string& path);
// Length of the root of a full path: "C:\" 3, "\\server\share\" up to the share's end.
std::size_t RootLength(std::uint32_t codePage, const std::string& full);
// A full path without trailing backslashes (a drive root keeps its one).
std::string Canonical(std::uint32_t codePage, std::string full);
std::optional<std::string> ParentPath(std::uint32_t codePage, const std::string& full);
std::string LastComponent(std::uint32_t codePage, const std::string& path);
// Checks the characters of the path's components; 0 or kErrorInvalidName.
std::uint32_t CheckPathCharacters(std::uint32_t codePage, const std::string& full);
std::string FileKey(const SimState& s, const std::string& full);
std::shared_ptr<FileNode> FindNode(const SimState& s, const std::string& full);
// The error for a missing `full`: file not found when its folder exists.
std::uint32_t MissingError(const SimState& s, const std::string& full);
// Resolves a path given to a call: full path or error (invalid name, ...). Junctions and
// symbolic links on the way are followed, the last part too unless `followLast` is false
// (as DeleteFile, RemoveDirectory and GetFileAttributes take a link itself).
bool ResolveForCall(SimState& s, const std::string& path, std::string* full,
                    bool followLast = true);
// The launcher checked `path` as it named it (an owner read): an armed swap of that path
// becomes due.
void CheckedPath(SimState& s, const std::string& path);
// How many names the file has (hard links).
std::uint32_t NameCount(const SimState& s, const std::shared_ptr<FileNode>& node);
// Makes the folder and its parents (configuration).
std::shared_ptr<FileNode> MakeDirectories(SimState& s, const std::string& full);
std::shared_ptr<FileNode> PutFile(SimState& s, const std::string& full, const std::string& data);
// A file or folder the running process made: it owns it.
void MadeByProcess(SimState& s, FileNode& node);
// To be called after any name is added to or taken from s.files.
void FilesChanged(SimState& s);
// The file that a program or library registered by a test lives in, made when missing
// (configuration: a path that is no path, a root or a folder is the test's mistake and throws).
std::shared_ptr<FileNode> ExecutableFile(SimState& s, const std::string& path);
// A name with no folder part, searched; with one, made full. Answers the full path of an
// existing file or nullopt (error set).
std::optional<std::string> SearchFile(SimState& s, const std::string& name,
                                      const std::string& defaultExtension, bool dllOrder,
                                      std::uint32_t* error);
std::string FolderOf(const std::string& path);

// --- Profiles (locked) ----------------------------------------------------------------
// The file or folder a profile name names, or nullptr: a name without a folder or drive is
// the Windows folder's file, any other is made full against the current folder.
const FileNode* FindProfileFile(const SimState& s, const std::string& file);
// Whether a profile name names the same file whatever the current folder (a bare name or a
// path from a drive's root).
bool IsFixedProfileName(const std::string& file);
// What GetPrivateProfileString answers for a value found (nullopt: none, the default is
// answered), in a buffer of bufferSize bytes (more than 0).
std::string ProfileAnswer(const std::optional<std::string>& value, const std::string& defaultValue,
                          std::size_t bufferSize);

// --- Environment (locked) -------------------------------------------------------------
std::optional<std::string> GetEnv(const SimState& s, const std::string& name);
void SetEnv(SimState& s, const std::string& name, const std::optional<std::string>& value);
// Sets `name` to `value` when it still holds `previous` (or is missing).
void UpdateDerivedEnv(SimState& s, const std::string& name, const std::string& previous,
                      const std::optional<std::string>& value);

// --- Registry (locked) ----------------------------------------------------------------
void InitRegistry(SimState& s);
// The registry values derived from the configuration (version, processor, language...)
// follow it. A change of the configuration only marks them due; they are written when the
// registry is next used, so that a machine configured in several steps derives them once.
void DeriveRegistryLater(SimState& s);
void DeriveRegistryIfDue(SimState& s);
void ConfigSetValue(SimState& s, const std::string& keyPath, const std::string& name,
                    std::uint32_t type, const std::string& data);

}  // namespace sim

struct SimMachine::State : sim::SimState {};

}  // namespace os
