// The simulated machine as a whole: its defaults, its configuration, the facts it answers
// (version, language, code page, metrics, names, network drives, folders, local time),
// system messages, message boxes, privileges and shutdown requests.
//
// Defaults: Windows XP SP2 32-bit, language 1033, code page 1252, the program
// D:\setup.exe; folders C:\WINDOWS, C:\WINDOWS\system32 (and System), C:\TEMP,
// C:\Program Files (and Common Files) and D:\; the environment a fresh XP session has.
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

constexpr const char* kX86Files = "C:\\Program Files (x86)";

// Builds the default Path. With system C:\WINDOWS\system32 and windows C:\WINDOWS it gives
// "C:\WINDOWS\system32;C:\WINDOWS;C:\WINDOWS\system32\Wbem". The folder setters pass the value
// built from the old folders and the one built from the new folders to UpdateDerivedEnv.
std::string DefaultPath(const std::string& system, const std::string& windows) {
  return system + ";" + windows + ";" + system + "\\Wbem";
}

// Keeps at least three characters so a root stays a root. "C:\TEMP\" becomes "C:\TEMP", while
// "C:\" is left as it is.
std::string WithoutTrailingBackslash(std::string path) {
  while (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}

std::string FullOrThrow(const SimState& s, const std::string& path) {
  return Canonical(s.codePage, NormalizedOrThrow(s, path));
}

// Windows' English system messages, in a wording of our own.
const std::map<std::uint32_t, std::string>& BuiltinMessages() {
  // Built once on first use. Codes missing from it get no text unless SetSystemMessage supplies
  // some.
  static const std::map<std::uint32_t, std::string> messages = {
      {0, "The operation succeeded."},
      {1, "The function is not valid."},
      {2, "The file cannot be found."},
      {3, "The path cannot be found."},
      {5, "Access was denied."},
      {6, "The handle is not valid."},
      {8, "There is not enough memory for this operation."},
      {32, "Another process is using the file."},
      {80, "The file is already there."},
      {87, "A parameter is wrong."},
      {112, "The disk is full."},
      {126, "The module cannot be found."},
      {183, "The file or object already exists."},
      {193, "The file is not a valid program."},
      {1223, "The user canceled the operation."},
      {1602, "The user canceled the installation."},
      {1603, "The installation failed with a fatal error."},
      {1618, "Another installation is running; finish it before starting this one."},
      {1619, "The installation package cannot be opened."},
      {1638, "Another version of this product is installed."},
      {1641, "The installer has started a restart to complete the installation."},
      {3010, "The operation succeeded; a restart is needed to complete it."},
  };
  return messages;
}

// Matches a name against the list without regard to case under the given code page. A name that is
// not listed makes AdjustPrivilege answer kErrorNoSuchPrivilege.
bool IsKnownPrivilege(std::uint32_t codePage, const std::string& name) {
  static const char* const kNames[] = {"SeAssignPrimaryTokenPrivilege",
                                       "SeAuditPrivilege",
                                       "SeBackupPrivilege",
                                       "SeChangeNotifyPrivilege",
                                       "SeCreateGlobalPrivilege",
                                       "SeCreatePagefilePrivilege",
                                       "SeCreatePermanentPrivilege",
                                       "SeCreateTokenPrivilege",
                                       "SeDebugPrivilege",
                                       "SeImpersonatePrivilege",
                                       "SeIncreaseBasePriorityPrivilege",
                                       "SeIncreaseQuotaPrivilege",
                                       "SeLoadDriverPrivilege",
                                       "SeLockMemoryPrivilege",
                                       "SeMachineAccountPrivilege",
                                       "SeManageVolumePrivilege",
                                       "SeProfileSingleProcessPrivilege",
                                       "SeRemoteShutdownPrivilege",
                                       "SeRestorePrivilege",
                                       "SeSecurityPrivilege",
                                       "SeShutdownPrivilege",
                                       "SeSystemEnvironmentPrivilege",
                                       "SeSystemProfilePrivilege",
                                       "SeSystemtimePrivilege",
                                       "SeTakeOwnershipPrivilege",
                                       "SeTcbPrivilege",
                                       "SeUndockPrivilege"};
  for (const char* known : kNames)
    if (SameNoCase(codePage, name, known)) return true;
  return false;
}

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool IsLeapYear(std::uint32_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::uint32_t DaysIn(std::uint32_t year, std::uint32_t month) {
  static const std::uint32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days in leap years; every other month takes its length from the table.
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[(month - 1) % 12];
}

}  // namespace

// --- Life -------------------------------------------------------------------------------

SimMachine::SimMachine() : state_(std::make_unique<State>()) {
  SimState& s = *state_;
  std::lock_guard<std::mutex> lock(s.mu);
  s.machine = this;
  s.version.major = 5;
  s.version.minor = 1;
  s.version.build = 2600;
  s.version.platformId = kPlatformNt;
  s.version.csdVersion = "Service Pack 2";
  s.version.servicePackMajor = 2;
  Self(s).participant = true;  // the thread that made the machine

  for (const char* folder : {"C:\\", "C:\\WINDOWS\\system32", "C:\\WINDOWS\\System", "C:\\TEMP",
                             "C:\\Program Files\\Common Files", "D:\\"})
    MakeDirectories(s, folder);
  // Gives the program's own path a small file so it exists on disk; SetModuleFileName does the
  // same for a new path that is missing.
  PutFile(s, s.moduleFileName, "MZ");

  // Several values are built from state fields (computer name, folders, processor identifier).
  // Later setters build the same strings to pass as the old values to UpdateDerivedEnv.
  const std::pair<const char*, std::string> env[] = {
      {"ALLUSERSPROFILE", "C:\\Documents and Settings\\All Users"},
      {"APPDATA", "C:\\Documents and Settings\\Administrator\\Application Data"},
      {"CommonProgramFiles", "C:\\Program Files\\Common Files"},
      {"COMPUTERNAME", *s.computerName},
      {"ComSpec", s.systemDir + "\\cmd.exe"},
      {"NUMBER_OF_PROCESSORS", "1"},
      {"OS", "Windows_NT"},
      {"Path", DefaultPath(s.systemDir, s.windowsDir)},
      {"PATHEXT", ".COM;.EXE;.BAT;.CMD;.VBS;.VBE;.JS;.JSE;.WSF;.WSH"},
      {"PROCESSOR_ARCHITECTURE", "x86"},
      {"PROCESSOR_IDENTIFIER", s.processorIdentifier + ", GenuineIntel"},
      {"ProgramFiles", "C:\\Program Files"},
      {"SystemDrive", "C:"},
      {"SystemRoot", s.windowsDir},
      {"TEMP", "C:\\TEMP"},
      {"TMP", "C:\\TEMP"},
      {"USERNAME", "Administrator"},
      {"USERPROFILE", "C:\\Documents and Settings\\Administrator"},
      {"windir", s.windowsDir},
  };
  for (const auto& entry : env) SetEnv(s, entry.first, entry.second);
  // The registry is set up after the environment and the folders.
  InitRegistry(s);
}

SimMachine::~SimMachine() {
  std::vector<std::shared_ptr<ThreadRec>> threads;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    // Settling and copying the thread list happen under the lock. The joins come after it is
    // released, so threads that still need the mutex can finish.
    state_->shuttingDown = true;  // every wait returns WAIT_FAILED from now on
    Settle(*state_);
    threads = state_->threads;
  }
  // The current thread is skipped because joining itself would throw std::system_error.
  for (const auto& t : threads)
    if (t->thread.joinable() && t->thread.get_id() != std::this_thread::get_id()) t->thread.join();
}

// Saves the current system and UI ports, then installs the new machine as both.
ScopedSimMachine::ScopedSimMachine()
    : machine_(std::make_unique<SimMachine>()),
      previous_(CurrentSystem()),
      previousUi_(CurrentUi()) {
  SetSystem(machine_.get());
  SetUi(machine_.get());
}

ScopedSimMachine::~ScopedSimMachine() {
  machine_.reset();  // joins the machine's threads while it is still the port
  SetSystem(previous_);
  SetUi(previousUi_);
}

// --- Configuration ----------------------------------------------------------------------

void SimMachine::SetVersion(const OsVersion& version) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->version = version;
  // The registry is derived lazily from the new version rather than rewritten here.
  DeriveRegistryLater(*state_);
}

// Acts only on a change of setting; setting the same value again only schedules a registry
// derivation.
void SimMachine::Set64BitWindows(bool on) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  bool was = s.is64Bit;
  s.is64Bit = on;
  const std::string x86 = kX86Files, common = "C:\\Program Files\\Common Files";
  const std::string x86Common = x86 + "\\Common Files";
  // What a 32-bit program sees on 64-bit Windows.
  const std::pair<const char*, std::pair<std::string, std::string>> vars[] = {
      {"ProgramFiles", {"C:\\Program Files", x86}},
      {"CommonProgramFiles", {common, x86Common}},
      {"ProgramFiles(x86)", {"", x86}},
      {"CommonProgramFiles(x86)", {"", x86Common}},
      {"ProgramW6432", {"", "C:\\Program Files"}},
      {"CommonProgramW6432", {"", common}},
      {"PROCESSOR_ARCHITEW6432", {"", "AMD64"}},
  };
  if (on && !was) {
    // The x86 Common Files folder is created before the variables start pointing at it.
    MakeDirectories(s, x86Common);
    for (const auto& v : vars) UpdateDerivedEnv(s, v.first, v.second.first, v.second.second);
  } else if (!on && was) {
    for (const auto& v : vars) {
      std::optional<std::string> back;
      if (!v.second.first.empty()) back = v.second.first;
      UpdateDerivedEnv(s, v.first, v.second.second, back);
    }
    DeriveRegistryIfDue(s);  // what the earlier configuration derived goes with the view
    // Only the wow6432node subtree under HKLM\Software is removed; the rest of the registry stays.
    s.hklm.subkeys["software"]->subkeys.erase("wow6432node");
  }
  DeriveRegistryLater(s);
}

void SimMachine::SetProcessorIdentifier(const std::string& identifier) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // Both old and new values carry the ", GenuineIntel" suffix. The field is updated afterward
  // because the old string is built from it.
  UpdateDerivedEnv(s, "PROCESSOR_IDENTIFIER", s.processorIdentifier + ", GenuineIntel",
                   identifier + ", GenuineIntel");
  s.processorIdentifier = identifier;
  DeriveRegistryLater(s);
}

void SimMachine::SetSystemLanguage(std::uint16_t langId) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->langId = langId;
  DeriveRegistryLater(*state_);
}

// Rekeys every file under the new code page: a fresh map is built from each node's path, then
// swapped in.
void SimMachine::SetCodePage(std::uint32_t codePage) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  s.codePage = codePage;
  // Case folding depends on the code page's double-byte characters: key the files anew.
  std::map<std::string, std::shared_ptr<FileNode>> files;
  for (const auto& entry : s.files) files[FileKey(s, entry.second->path)] = entry.second;
  s.files.swap(files);
  FilesChanged(s);
  DeriveRegistryLater(s);
}

void SimMachine::SetModuleFileName(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  s.moduleFileName = FullOrThrow(s, path);
  // An existing file at the new path is kept as it is; only a missing one gets the stub.
  if (!FindNode(s, s.moduleFileName)) PutFile(s, s.moduleFileName, "MZ");
}

void SimMachine::SetCommandLine(const std::string& text) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->commandLine = text;
}

void SimMachine::SetTempPath(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // The variables get the path without trailing backslashes, while TempPath answers it as given.
  // For example, "C:\TMP\" sets TEMP and TMP to "C:\TMP". The old value is taken from tempPath
  // before it is overwritten.
  for (const char* name : {"TEMP", "TMP"})
    UpdateDerivedEnv(s, name, WithoutTrailingBackslash(s.tempPath), WithoutTrailingBackslash(path));
  s.tempPath = path;  // answered as given; the folder is not made
}

void SimMachine::SetWindowsDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // The new folder is created first, then SystemRoot, windir and Path are updated from the old
  // folder to the new one. The field changes last because the old strings are built from it.
  std::string folder = FullOrThrow(s, path);
  MakeDirectories(s, folder);
  UpdateDerivedEnv(s, "SystemRoot", s.windowsDir, folder);
  UpdateDerivedEnv(s, "windir", s.windowsDir, folder);
  UpdateDerivedEnv(s, "Path", DefaultPath(s.systemDir, s.windowsDir),
                   DefaultPath(s.systemDir, folder));
  s.windowsDir = folder;
  DeriveRegistryLater(s);
}

void SimMachine::SetSystemDirectory(const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // The folder is created, and ComSpec and Path are moved to it, before the field changes.
  std::string folder = FullOrThrow(s, path);
  MakeDirectories(s, folder);
  UpdateDerivedEnv(s, "ComSpec", s.systemDir + "\\cmd.exe", folder + "\\cmd.exe");
  UpdateDerivedEnv(s, "Path", DefaultPath(s.systemDir, s.windowsDir),
                   DefaultPath(folder, s.windowsDir));
  s.systemDir = folder;
}

void SimMachine::SetComputerName(const std::optional<std::string>& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  // With no previous name, the old value is the empty string. Passing no name gives
  // UpdateDerivedEnv no new value.
  UpdateDerivedEnv(s, "COMPUTERNAME", s.computerName.value_or(""), name);
  s.computerName = name;
}

void SimMachine::SetWindowStationVisible(bool visible) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->windowStationVisible = visible;
}

bool SimMachine::WindowStationVisible() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->windowStationVisible;
}

void SimMachine::SetHostName(const std::optional<std::string>& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->hostName = name;
}

void SimMachine::SetNetConnections(const std::vector<NetConnection>& connections, bool enumWorks) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // When enumWorks is false, EnumDiskConnections fails however many connections are set.
  state_->netConnections = connections;
  state_->netEnumWorks = enumWorks;
}

void SimMachine::SetSystemMessage(std::uint32_t code, const std::optional<std::string>& text) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // An entry stored with no text makes SystemMessage report not-found for that code, even if a
  // built-in text exists.
  state_->systemMessages[code] = text;
}

void SimMachine::SetSystemMetric(int index, int value) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Overrides win over the built-in defaults in SystemMetric.
  state_->metrics[index] = value;
}

void SimMachine::SetLocalTime(const LocalTime& time) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // LocalTimeNow adds the virtual clock's elapsed time to this base.
  state_->localTimeBase = time;
}

void SimMachine::SetPrivilegeAvailable(const std::string& name, bool available) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Stored folded, so "seshutdownprivilege" and "SeShutdownPrivilege" name the same entry.
  std::string key = Fold(state_->codePage, name);
  if (available)
    state_->missingPrivileges.erase(key);
  else
    state_->missingPrivileges.insert(key);
}

// --- Message boxes, requests and what was recorded ---------------------------------------

// A queued kIdTimedOut stands for no one answering: the box waits its time on the virtual
// clock, then closes itself.
int SimMachine::MessageBoxTimed(Handle owner, const std::string& text, const std::string& caption,
                                std::uint32_t flags, std::uint32_t timeoutMs) {
  bool noOneAnswers = false;
  {
    std::lock_guard<std::mutex> lock(state_->mu);
    SimState& s = *state_;
    // Only a timed-out answer at the front is handled here; the box is recorded with its timeout
    // before the wait.
    if (!s.boxAnswers.empty() && s.boxAnswers.front() == kIdTimedOut) {
      s.boxAnswers.pop_front();
      s.boxes.push_back(SimMessageBox{text, caption, flags, owner, kIdTimedOut, timeoutMs});
      noOneAnswers = true;
    }
  }
  if (noOneAnswers) {
    // The wait happens after the lock is released.
    Sleep(timeoutMs);
    return kIdTimedOut;
  }
  // Any other answer goes through MessageBox, which pops it and records the box. The timeout is
  // then written onto that last recorded box.
  int answer = MessageBox(owner, text, caption, flags);
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->boxes.back().timeoutMs = timeoutMs;
  return answer;
}

void SimMachine::QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> lock(state_->mu);
  state_->boxAnswers.push_back(answer);
}

const std::vector<SimMessageBox>& SimMachine::MessageBoxes() const { return state_->boxes; }

std::vector<std::uint32_t> SimMachine::ExitWindowsRequests() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->exitWindows;
}

std::vector<std::string> SimMachine::PrivilegeChanges() const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->privilegeChanges;
}

// A queued answer is used first, whatever buttons the box has. Without one, the box type in the
// low four bits picks the declining default: OK for an OK box, No for Yes/No, and Cancel for the
// other types.
int SimMachine::MessageBox(Handle owner, const std::string& text, const std::string& caption,
                           std::uint32_t flags) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  int answer = 0;
  if (!s.boxAnswers.empty()) {
    answer = s.boxAnswers.front();
    s.boxAnswers.pop_front();
  } else {
    switch (flags & 0xF) {
      case kMbOk:
        answer = kIdOk;
        break;
      case 2:
        answer = 3;
        break;  // abort/retry/ignore: IDABORT
      case kMbYesNo:
        answer = kIdNo;
        break;
      default:
        answer = kIdCancel;  // OK/Cancel, Yes/No/Cancel, Retry/Cancel, ...
    }
  }
  // Every box is recorded, whether its answer was queued or defaulted.
  s.boxes.push_back(SimMessageBox{text, caption, flags, owner, answer});
  return answer;
}

// An unknown name gives kErrorNoSuchPrivilege, and a known but missing one gives
// kErrorNotAllAssigned. Otherwise the change is recorded as "+" or "-" plus the name as given,
// such as "+SeShutdownPrivilege". The result is also set as the last error, so success sets it to
// 0.
std::uint32_t SimMachine::AdjustPrivilege(const std::string& name, bool enable) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::uint32_t result = 0;
  if (!IsKnownPrivilege(s.codePage, name))
    result = kErrorNoSuchPrivilege;
  else if (s.missingPrivileges.count(Fold(s.codePage, name)))
    result = kErrorNotAllAssigned;
  else
    s.privilegeChanges.push_back((enable ? "+" : "-") + name);
  SetError(s, result);
  return result;
}

bool SimMachine::ExitWindows(std::uint32_t flags) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Only records the flags and reports success; nothing else changes.
  state_->exitWindows.push_back(flags);
  return true;
}

// --- Facts ------------------------------------------------------------------------------

std::optional<std::string> SimMachine::SystemMessage(std::uint32_t code, std::size_t maxChars) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::optional<std::string> text;
  // An override is used as stored, with no line ending added; built-in texts get "\r\n".
  auto over = s.systemMessages.find(code);
  if (over != s.systemMessages.end()) {
    text = over->second;
  } else {
    auto builtin = BuiltinMessages().find(code);
    if (builtin != BuiltinMessages().end()) text = builtin->second + "\r\n";  // as FormatMessage
  }
  if (!text) {
    SetError(s, kErrMrMidNotFound);
    return std::nullopt;
  }
  // Truncates to maxChars. For code 2 with maxChars 8 the answer is "The file", and a maxChars of
  // 0 gives an empty string rather than no text.
  return text->substr(0, maxChars);
}

std::uint32_t SimMachine::SetErrorMode(std::uint32_t mode) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Returns the mode that was in force before this call.
  std::uint32_t previous = state_->errorMode;
  state_->errorMode = mode;
  return previous;
}

OsVersion SimMachine::Version() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->version;
}

std::uint16_t SimMachine::SystemDefaultLangId() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->langId;
}

std::uint32_t SimMachine::AnsiCodePage() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->codePage;
}

bool SimMachine::IsDbcsLeadByte(std::uint8_t byte) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return IsLeadByte(state_->codePage, byte);
}

// Overrides come first. Otherwise the defaults describe a 1024x768 screen with a 719-pixel
// full-screen height, and every other index gives 0.
int SimMachine::SystemMetric(int index) {
  std::lock_guard<std::mutex> lock(state_->mu);
  auto over = state_->metrics.find(index);
  if (over != state_->metrics.end()) return over->second;
  switch (index) {
    case kSmCxScreen:
      return 1024;
    case kSmCyScreen:
      return 768;
    case kSmCxDlgFrame:
    case kSmCyDlgFrame:
      return 3;
    case kSmCxFullScreen:
      return 1024;
    case kSmCyFullScreen:
      return 719;
    case kSmDbcsEnabled:
      // Follows whether byte 0x81 is a lead byte in the current code page, so changing the code
      // page can change this metric.
      return IsLeadByte(state_->codePage, 0x81) ? 1 : 0;
    default:
      return 0;
  }
}

std::optional<std::string> SimMachine::ComputerName(std::size_t bufferSize) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // As GetComputerName: a buffer without room for the name and its zero fails.
  if (!state_->computerName) return std::nullopt;
  // The buffer must hold the name and its zero. "PC" needs a buffer size of at least 3, and with
  // no name set the call returns no value without setting an error.
  if (state_->computerName->size() + 1 > bufferSize) {
    SetError(*state_, kErrBufferOverflow);
    return std::nullopt;
  }
  return state_->computerName;
}

std::optional<std::string> SimMachine::HostName(std::size_t bufferSize) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // As gethostname: too small a buffer fails (WSAEFAULT).
  if (!state_->hostName) return std::nullopt;
  // The same size rule as ComputerName, with its own error code.
  if (state_->hostName->size() + 1 > bufferSize) {
    SetError(*state_, 10014);
    return std::nullopt;
  }
  return state_->hostName;
}

// Fills connections in order until one does not fit, then stops rather than skipping it. With no
// connections set, it succeeds with an empty list, and out may be null.
bool SimMachine::EnumDiskConnections(std::size_t bufferBytes, std::vector<NetConnection>* out) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (!s.netEnumWorks) {
    SetError(s, 1222);  // ERROR_NO_NETWORK
    return false;
  }
  // Each record as WNetEnumResourceA lays it out: 32 bytes and its strings, the
  // provider's name among them. What does not fit stays for a next call.
  const std::size_t kProvider = sizeof("Microsoft Windows Network");
  std::vector<NetConnection> fitting;
  std::size_t used = 0;
  for (const NetConnection& c : s.netConnections) {
    // For example, a local name "Z:" and a 12-character remote name cost 32 + kProvider + 3 + 13
    // bytes.
    std::size_t size = 32 + kProvider + (c.localName ? c.localName->size() + 1 : 0) +
                       (c.remoteName ? c.remoteName->size() + 1 : 0);
    if (used + size > bufferBytes) break;
    used += size;
    fitting.push_back(c);
  }
  // It fails only when even the first record does not fit.
  if (fitting.empty() && !s.netConnections.empty()) {
    SetError(s, kErrorMoreData);
    return false;
  }
  if (out != nullptr) *out = fitting;
  return true;
}

std::string SimMachine::TempPath() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->tempPath;
}

std::string SimMachine::WindowsDirectory() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->windowsDir;
}

std::string SimMachine::SystemDirectory() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->systemDir;
}

std::string SimMachine::ModuleFileName() {
  std::lock_guard<std::mutex> lock(state_->mu);
  return state_->moduleFileName;
}

std::string SimMachine::CommandLine() {
  std::lock_guard<std::mutex> lock(state_->mu);
  const SimState& s = *state_;
  // Without a set command line, the answer is the quoted program path, such as "\"D:\setup.exe\""
  // by default.
  return s.commandLine ? *s.commandLine : "\"" + s.moduleFileName + "\"";
}

LocalTime SimMachine::LocalTimeNow() {
  std::lock_guard<std::mutex> lock(state_->mu);
  LocalTime t = state_->localTimeBase;
  // The virtual clock is in milliseconds, and whole seconds are added to the base time of day.
  std::uint64_t seconds = t.hour * 3600ull + t.minute * 60ull + t.second + state_->now / 1000;
  t.hour = static_cast<std::uint32_t>(seconds / 3600 % 24);
  t.minute = static_cast<std::uint32_t>(seconds / 60 % 60);
  t.second = static_cast<std::uint32_t>(seconds % 60);
  // Days roll over one at a time through month and year ends. For example, Dec 31 at 23:59:30 with
  // 45000 ms elapsed gives 86415 seconds, which is 00:00:15 on Jan 1 of the next year.
  for (std::uint64_t days = seconds / 86400; days > 0; --days) {
    if (++t.day > DaysIn(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) {
        t.month = 1;
        ++t.year;
      }
    }
  }
  return t;
}

// The simulated machine keeps its clock in UTC.
LocalTime SimMachine::UtcTimeNow() { return LocalTimeNow(); }

}  // namespace os
