// Key security descriptors, file owners and private access lists, the process's user,
// token privileges.
#include <vector>

#include "os/win32/win32_api.h"

namespace os {

using win32::ToHkey;

namespace {

// S-1-5-32-<rid>: a built-in alias such as Administrators (544) or Backup Operators (551);
// with kSystem, S-1-5-18 (the local system).
class BuiltinSid {
 public:
  enum System { kSystem };
  explicit BuiltinSid(std::uint32_t rid) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!::AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, rid, 0, 0, 0, 0, 0, 0,
                                    &sid_)) {
      sid_ = nullptr;
    }
  }
  explicit BuiltinSid(System) {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    if (!::AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &sid_))
      sid_ = nullptr;
  }
  ~BuiltinSid() {
    if (sid_ != nullptr) ::FreeSid(sid_);
  }
  BuiltinSid(const BuiltinSid&) = delete;
  BuiltinSid& operator=(const BuiltinSid&) = delete;
  PSID get() const { return sid_; }

 private:
  PSID sid_ = nullptr;
};

// The key's access list; the descriptor that holds it is freed with LocalFree.
bool ReadKeyDacl(RegKey key, PACL* dacl, PSECURITY_DESCRIPTOR* descriptor) {
  DWORD result = ::GetSecurityInfo(ToHkey(key), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                                   nullptr, dacl, nullptr, descriptor);
  if (result == ERROR_SUCCESS) return true;
  ::SetLastError(result);
  return false;
}

std::string SidText(PSID sid) {
  char* text = nullptr;
  if (sid == nullptr || !::ConvertSidToStringSidA(sid, &text)) return std::string();
  std::string result = text;
  ::LocalFree(text);
  return result;
}

// The process token's user: its SID in `buffer` (null when the token cannot be read).
PSID TokenUserSid(std::vector<char>* buffer) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  buffer->assign(size, '\0');
  bool read = size != 0 && ::GetTokenInformation(token, TokenUser, buffer->data(), size, &size);
  DWORD error = ::GetLastError();
  ::CloseHandle(token);
  ::SetLastError(error);
  return read ? reinterpret_cast<TOKEN_USER*>(buffer->data())->User.Sid : nullptr;
}

// The root of the volume a path lies on ("C:\", "\\server\share\"), for its file system's
// flags. GetVolumePathName (Windows XP) also finds a volume mounted in a folder; without
// it the drive or share is taken.
std::string VolumeRoot(const std::string& path) {
  using VolumePathFn = BOOL(WINAPI*)(LPCSTR, LPSTR, DWORD);
  static const auto volumePath = reinterpret_cast<VolumePathFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetVolumePathNameA")));
  char root[MAX_PATH + 1] = {};
  if (volumePath != nullptr && volumePath(path.c_str(), root, MAX_PATH)) return root;
  if (path.size() >= 3 && path[1] == ':') return path.substr(0, 3);
  if (path.rfind("\\\\", 0) == 0) {
    std::size_t server = path.find('\\', 2);
    std::size_t share = server == std::string::npos ? server : path.find('\\', server + 1);
    return share == std::string::npos ? path + "\\" : path.substr(0, share + 1);
  }
  return std::string();
}

bool VolumeKeepsOwners(const std::string& path) {
  DWORD flags = 0;
  std::string root = VolumeRoot(path);
  if (root.empty() ||
      !::GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return true;  // not known: the owner's own answer decides
  return (flags & FILE_PERSISTENT_ACLS) != 0;
}

// A security descriptor whose access list, protected from inheritance, gives SYSTEM,
// Administrators and the process's user full control, passed on to what is made inside.
class PrivateDescriptor {
 public:
  PrivateDescriptor() {
    BuiltinSid system(BuiltinSid::kSystem), administrators(DOMAIN_ALIAS_RID_ADMINS);
    std::vector<char> user;
    PSID sids[3] = {system.get(), administrators.get(), TokenUserSid(&user)};
    EXPLICIT_ACCESSA entries[3] = {};
    for (int i = 0; i < 3; ++i) {
      if (sids[i] == nullptr) return;
      entries[i].grfAccessPermissions = FILE_ALL_ACCESS;
      entries[i].grfAccessMode = SET_ACCESS;
      entries[i].grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
      entries[i].Trustee.TrusteeForm = TRUSTEE_IS_SID;
      entries[i].Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
      entries[i].Trustee.ptstrName = static_cast<LPSTR>(sids[i]);
    }
    DWORD result = ::SetEntriesInAclA(3, entries, nullptr, &acl_);
    if (result != ERROR_SUCCESS) {
      acl_ = nullptr;
      ::SetLastError(result);
      return;
    }
    ready_ = ::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             ::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl_, FALSE) &&
             ::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
  }
  ~PrivateDescriptor() {
    if (acl_ != nullptr) ::LocalFree(acl_);
  }
  PrivateDescriptor(const PrivateDescriptor&) = delete;
  PrivateDescriptor& operator=(const PrivateDescriptor&) = delete;
  // Null when the descriptor could not be made: nothing is then created without it.
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  PACL acl_ = nullptr;
  SECURITY_DESCRIPTOR descriptor_ = {};
  SECURITY_ATTRIBUTES attributes_ = {};
  bool ready_ = false;
};

}  // namespace

FileOwner Win32System::OwnerOf(const std::string& path) {
  FileOwner owner;
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD result = ::GetNamedSecurityInfoA(const_cast<char*>(path.c_str()), SE_FILE_OBJECT,
                                         OWNER_SECURITY_INFORMATION, &sid, nullptr, nullptr,
                                         nullptr, &descriptor);
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return owner;
  }
  if (sid == nullptr || !VolumeKeepsOwners(path)) {
    owner.kind = FileOwner::Kind::kNotKept;
  } else {
    owner.sid = SidText(sid);
    if (!owner.sid.empty()) owner.kind = FileOwner::Kind::kKnown;
  }
  ::LocalFree(descriptor);
  return owner;
}

ProcessUser Win32System::CurrentUser() {
  ProcessUser user;
  std::vector<char> buffer;
  user.sid = SidText(TokenUserSid(&buffer));
  // A token whose Administrators entry is only for denying (a filtered token under UAC)
  // is no member: the check answers true for an elevated administrator, SYSTEM, and an
  // administrator on Windows without elevation.
  BuiltinSid administrators(DOMAIN_ALIAS_RID_ADMINS);
  BOOL member = FALSE;
  if (administrators.get() != nullptr &&
      ::CheckTokenMembership(nullptr, administrators.get(), &member))
    user.elevated = member != FALSE;
  return user;
}

bool Win32System::CreatePrivateDirectory(const std::string& path) {
  PrivateDescriptor descriptor;
  if (descriptor.attributes() == nullptr) return false;
  return ::CreateDirectoryA(path.c_str(), descriptor.attributes()) != FALSE;
}

Handle Win32System::CreatePrivateFile(const std::string& path) {
  PrivateDescriptor descriptor;
  if (descriptor.attributes() == nullptr) return 0;
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              descriptor.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? 0 : win32::FromWin(file);
}

Handle Win32System::OpenItself(const std::string& path, bool forDelete) {
  // The attributes and the owner are read from the handle; DELETE only when asked, so that
  // a file the launcher may not delete can still be checked. It reads data too: a handle
  // with no data access leaves the share check aside, and would stop no one.
  const DWORD access =
      GENERIC_READ | FILE_READ_ATTRIBUTES | READ_CONTROL | (forDelete ? DELETE : 0);
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  const bool folder =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const DWORD share = FILE_SHARE_READ | (folder ? FILE_SHARE_WRITE : 0);
  HANDLE held = ::CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  return held == INVALID_HANDLE_VALUE ? 0 : win32::FromWin(held);
}

bool Win32System::FactsOf(Handle held, HeldFacts* facts) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(win32::ToWin(held), &info)) return false;
  facts->attributes = info.dwFileAttributes;
  facts->links = info.nNumberOfLinks;
  facts->owner = FileOwner();
  PSID sid = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD result = ::GetSecurityInfo(win32::ToWin(held), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                   &sid, nullptr, nullptr, nullptr, &descriptor);
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return true;  // the owner stays unreadable
  }
  // The volume's flags from the handle (Windows Vista); before it, a file system without
  // owners answers none.
  using VolumeByHandleFn =
      BOOL(WINAPI*)(HANDLE, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD);
  static const auto volumeByHandle = reinterpret_cast<VolumeByHandleFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "GetVolumeInformationByHandleW")));
  DWORD flags = FILE_PERSISTENT_ACLS;
  if (volumeByHandle != nullptr &&
      !volumeByHandle(win32::ToWin(held), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    flags = FILE_PERSISTENT_ACLS;  // not known: the owner's own answer decides
  if (sid == nullptr || (flags & FILE_PERSISTENT_ACLS) == 0) {
    facts->owner.kind = FileOwner::Kind::kNotKept;
  } else {
    facts->owner.sid = SidText(sid);
    if (!facts->owner.sid.empty()) facts->owner.kind = FileOwner::Kind::kKnown;
  }
  ::LocalFree(descriptor);
  return true;
}

bool Win32System::DeleteHeld(Handle held) {
  // SetFileInformationByHandle (Windows Vista) deletes what the handle holds, whatever its
  // name has become; without it only a delete by name is left, and a name may lead
  // elsewhere by then.
  using SetInfoFn = BOOL(WINAPI*)(HANDLE, int, LPVOID, DWORD);
  constexpr int kFileDispositionInfo = 4;
  static const auto setInfo = reinterpret_cast<SetInfoFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "SetFileInformationByHandle")));
  if (setInfo == nullptr) {
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  BOOLEAN deleteFile = TRUE;  // FILE_DISPOSITION_INFO
  return setInfo(win32::ToWin(held), kFileDispositionInfo, &deleteFile, sizeof deleteFile) != FALSE;
}

bool Win32System::OthersMayChange(Handle held, bool* mayChange) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD result = ::GetSecurityInfo(win32::ToWin(held), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, &dacl, nullptr, &descriptor);
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return false;
  }
  // Adding or deleting files, renaming it, or changing its list or owner; adding a
  // subfolder (which C:\ lets every user do) changes nothing of what is already there.
  constexpr ACCESS_MASK kChanges = FILE_ADD_FILE | FILE_DELETE_CHILD | DELETE | WRITE_DAC |
                                   WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
  BuiltinSid system(BuiltinSid::kSystem), administrators(DOMAIN_ALIAS_RID_ADMINS);
  std::vector<char> userBuffer;
  PSID user = TokenUserSid(&userBuffer);
  const std::string trustedInstaller = kTrustedInstallerSid;
  bool others = dacl == nullptr;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount && !others; ++i) {
    void* entry = nullptr;
    if (!::GetAce(dacl, i, &entry)) continue;
    auto* header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0)
      continue;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
    PSID sid = reinterpret_cast<PSID>(&ace->SidStart);
    if ((ace->Mask & kChanges) == 0) continue;
    const bool trusted =
        (system.get() != nullptr && ::EqualSid(sid, system.get())) ||
        (administrators.get() != nullptr && ::EqualSid(sid, administrators.get())) ||
        (user != nullptr && ::EqualSid(sid, user)) || SidText(sid) == trustedInstaller;
    others = !trusted;
  }
  ::LocalFree(descriptor);
  *mayChange = others;
  return true;
}

bool Win32System::RandomBytes(std::size_t count, std::string* bytes) {
  // RtlGenRandom, exported by advapi32 as SystemFunction036 since Windows XP.
  using GenRandomFn = BOOLEAN(WINAPI*)(PVOID, ULONG);
  static const auto genRandom = reinterpret_cast<GenRandomFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("advapi32.dll"), "SystemFunction036")));
  if (genRandom == nullptr) return false;
  bytes->assign(count, '\0');
  return genRandom(bytes->data(), static_cast<ULONG>(count)) != FALSE;
}

bool Win32System::RegGetBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t* mask) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ReadKeyDacl(key, &dacl, &descriptor)) return false;
  BuiltinSid group(rid);
  std::uint32_t allowed = 0;
  if (dacl != nullptr && group.get() != nullptr) {
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* entry = nullptr;
      if (!::GetAce(dacl, i, &entry)) continue;
      auto* header = static_cast<ACE_HEADER*>(entry);
      if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
      auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(entry);
      if (::EqualSid(reinterpret_cast<PSID>(&ace->SidStart), group.get())) allowed |= ace->Mask;
    }
  }
  ::LocalFree(descriptor);
  if (mask != nullptr) *mask = allowed;
  return true;
}

bool Win32System::RegGrantBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t mask) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ReadKeyDacl(key, &dacl, &descriptor)) return false;
  BuiltinSid group(rid);
  EXPLICIT_ACCESSA entry = {};
  entry.grfAccessPermissions = mask;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_ALIAS;
  entry.Trustee.ptstrName = static_cast<LPSTR>(group.get());
  PACL updated = nullptr;
  DWORD result = ::SetEntriesInAclA(1, &entry, dacl, &updated);
  if (result == ERROR_SUCCESS) {
    result = ::SetSecurityInfo(ToHkey(key), SE_REGISTRY_KEY, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, updated, nullptr);
    ::LocalFree(updated);
  }
  ::LocalFree(descriptor);
  if (result != ERROR_SUCCESS) {
    ::SetLastError(result);
    return false;
  }
  return true;
}

std::uint32_t Win32System::AdjustPrivilege(const std::string& name, bool enable) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return ::GetLastError();
  }
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
  if (!::LookupPrivilegeValueA(nullptr, name.c_str(), &privileges.Privileges[0].Luid)) {
    DWORD error = ::GetLastError();
    ::CloseHandle(token);
    ::SetLastError(error);
    return error;
  }
  ::AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  // Success leaves ERROR_SUCCESS or ERROR_NOT_ALL_ASSIGNED behind.
  DWORD error = ::GetLastError();
  ::CloseHandle(token);
  ::SetLastError(error);
  return error;
}

}  // namespace os
