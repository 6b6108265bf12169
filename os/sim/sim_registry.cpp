// The simulated registry: an in-memory tree under HKEY_LOCAL_MACHINE and
// HKEY_CURRENT_USER (HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes), names ignoring case,
// values typed and kept in creation order, a built-in-group ACL per key.
//
// 64-bit Windows (Set64BitWindows): the running program is 32-bit, so an open in the
// 32-bit view of a path at or below HKLM\SOFTWARE (SOFTWARE\Classes included: it is
// redirected too, for simplicity) lands in SOFTWARE\Wow6432Node. Opens from a predefined
// root are in the 32-bit view unless the access has KEY_WOW64_64KEY; opens relative to an
// open key stay in that key's view unless the access names the other one.
#include <algorithm>
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

// Keeps an in-memory registry whose keys are reached in two ways. A test's configuration calls
// name keys by text path (optionally prefixed HKLM or HKCU) through ConfigKey and
// ConfigDeleteTree, with no view or deny rules applied. The port calls instead pass a root handle
// and relative path to Locate, which builds the folded path from the root and applies the WOW64
// redirect; Walk then finds the RegNode. An open key is only a record of root, folded path and
// mapped access in s.regKeys, re-walked on each use. Every walk from a root first runs any pending
// derivation of version, language and folder values, and each SimMachine method here holds
// state_->mu.
constexpr RegKey kHkeyClassesRoot = 0x80000000u;
// The three RIDs are the built-in groups that InitRegistry puts in each root's acl map.
constexpr std::uint32_t kReadControl = 0x20000, kWriteDac = 0x40000;
constexpr std::uint32_t kRidAdministrators = 544, kRidUsers = 545, kRidPowerUsers = 547;

// Keeps the low 24 bits (standard and key-specific rights) and turns each generic bit into key
// rights; other top-byte bits are dropped, and either bit of 0x12000000 gives kKeyAllAccess.
std::uint32_t MapRegAccess(std::uint32_t access) {
  std::uint32_t mapped = access & 0x00FFFFFFu;
  if (access & 0x80000000u) mapped |= kKeyRead;       // GENERIC_READ
  if (access & 0x40000000u) mapped |= kKeyWrite;      // GENERIC_WRITE
  if (access & 0x20000000u) mapped |= kKeyRead;       // GENERIC_EXECUTE
  if (access & 0x12000000u) mapped |= kKeyAllAccess;  // GENERIC_ALL, MAXIMUM_ALLOWED
  return mapped;
}

// Splits at backslashes and drops empty parts, so "A\\\\B\\" gives {"A","B"} and "" gives nothing;
// the loop runs while start <= size so the last part is kept, and start = end + 1 ends it.
std::vector<std::string> SplitKeyPath(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Runs pending derivation before handing out a root, so any walk sees current derived values; 0 is
// HKLM, any other number HKCU.
RegNode* RootNode(SimState& s, int root) {
  DeriveRegistryIfDue(s);
  return root == 0 ? &s.hklm : &s.hkcu;
}

// Expects components already folded; answers nullptr at the first missing one, and the root itself
// for an empty list.
RegNode* Walk(SimState& s, int root, const std::vector<std::string>& folded) {
  RegNode* node = RootNode(s, root);
  for (const std::string& part : folded) {
    auto it = node->subkeys.find(part);
    if (it == node->subkeys.end()) return nullptr;
    node = it->second.get();
  }
  return node;
}

// Finds or makes one subkey; a new key copies its parent's ACL once, so later changes to the
// parent do not reach it, and its name keeps the case given on first creation.
RegNode* Child(RegNode* parent, const std::string& foldedName, const std::string& name) {
  std::unique_ptr<RegNode>& slot = parent->subkeys[foldedName];
  if (!slot) {
    slot = std::make_unique<RegNode>();
    slot->name = name;
    slot->acl = parent->acl;  // inherited entries, copied as Windows copies them
  }
  return slot.get();
}

// Builds the text that regDenied holds: root 0 with {"software","x"} gives "0\\software\\x", and
// an empty path gives just "0".
std::string DeniedKey(int root, const std::vector<std::string>& folded) {
  std::string key = root == 0 ? "0" : "1";
  for (const std::string& part : folded) key += "\\" + part;
  return key;
}

// Inserts Wow6432Node for the 32-bit view of a path at or below SOFTWARE.
void Redirect(std::vector<std::string>* folded, std::vector<std::string>* names) {
  // Only paths under SOFTWARE are redirected; any other HKLM path is the same in both views.
  if (folded->empty() || (*folded)[0] != "software") return;
  // A path that already names Wow6432Node is left alone, so "SOFTWARE\\Wow6432Node\\X" opened in
  // the 32-bit view does not get it twice.
  if (folded->size() > 1 && (*folded)[1] == "wow6432node") return;
  // {"software","classes"} becomes {"software","wow6432node","classes"}; names gets the
  // display-case form at the same place so the two stay aligned.
  folded->insert(folded->begin() + 1, "wow6432node");
  names->insert(names->begin() + 1, "Wow6432Node");
}

// Result of Locate: which root (0 HKLM, 1 HKCU), the full path from it in folded and display case,
// and the view the call is in.
struct Target {
  int root = 0;
  std::vector<std::string> folded, names;  // the whole path from the root
  bool view64 = true;
  std::size_t existing = 0;  // leading components known to exist (the base key's)
};

// Where a call on (root, path, access) goes. 0 or an error code.
std::uint32_t Locate(SimState& s, RegKey root, const std::string& path, std::uint32_t access,
                     Target* t) {
  // A leading backslash is refused before the root is looked at.
  if (!path.empty() && path[0] == '\\') return kErrorBadPathname;
  bool explicitView = access & (kKeyWow64_32Key | kKeyWow64_64Key);
  if (root == kHkeyLocalMachine || root == kHkeyCurrentUser || root == kHkeyClassesRoot) {
    // HKEY_CLASSES_ROOT becomes HKLM with SOFTWARE\Classes in front, so it is redirected like any
    // SOFTWARE path.
    t->root = root == kHkeyCurrentUser ? 1 : 0;
    if (root == kHkeyClassesRoot) {
      t->folded = {"software", "classes"};
      t->names = {"SOFTWARE", "Classes"};
    }
    // On a 32-bit machine every open is in the 64-bit view (nothing to redirect); on a 64-bit one
    // a predefined root opens in the 32-bit view unless access has KEY_WOW64_64KEY.
    t->view64 = !s.is64Bit || (access & kKeyWow64_64Key);
  } else {
    auto it = s.regKeys.find(root);
    // A handle that is neither a predefined root nor an open key answers kErrorInvalidHandle.
    if (it == s.regKeys.end()) return kErrorInvalidHandle;
    t->root = it->second.root;
    t->folded = it->second.path;
    // The record keeps only folded names, so the base part is given in folded form; those keys
    // exist already, so the names are not used to create them.
    t->names = it->second.path;
    // NewRegKey marks a 32-bit-view key with KEY_WOW64_32KEY in its stored access, which is how
    // its view is read back here.
    bool baseView64 = !(it->second.access & kKeyWow64_32Key);
    // An explicit flag in this call overrides the base key's view; with both flags set,
    // KEY_WOW64_64KEY wins.
    t->view64 = !s.is64Bit || (explicitView ? (access & kKeyWow64_64Key) != 0 : baseView64);
    // The base key must still exist: a handle whose key was deleted answers kErrKeyDeleted even
    // for a create.
    if (!Walk(s, t->root, t->folded)) return kErrKeyDeleted;
    t->existing = t->folded.size();
  }
  // Appended parts are folded with the machine's code page for lookup; names keeps the caller's
  // case for keys that get created.
  for (const std::string& part : SplitKeyPath(path)) {
    t->folded.push_back(Fold(s.codePage, part));
    t->names.push_back(part);
  }
  // Only HKLM in the 32-bit view is redirected; HKCU paths never are.
  if (t->root == 0 && !t->view64) Redirect(&t->folded, &t->names);
  return 0;
}

// Handles count up from nextRegKey in steps of 4 and are never reused.
RegKey NewRegKey(SimState& s, const Target& t, std::uint32_t access) {
  RegKey key = s.nextRegKey;
  s.nextRegKey += 4;
  OpenRegKeyRec rec;
  rec.root = t.root;
  // The stored path is the redirected one, so each later use walks to the same node whatever the
  // view.
  rec.path = t.folded;
  // The view travels with the key: a 32-bit-view key is marked as such.
  rec.access = (MapRegAccess(access) & ~(kKeyWow64_32Key | kKeyWow64_64Key)) |
               (t.view64 ? 0u : std::uint32_t{kKeyWow64_32Key});
  s.regKeys[key] = rec;
  return key;
}

// Locates the target, refuses a denied key, then finds it, or makes missing parts when `create` is
// set, and hands out a fresh handle either way.
std::uint32_t OpenOrCreate(SimState& s, RegKey root, const std::string& path, std::uint32_t access,
                           RegKey* key, bool create) {
  // Cleared first so every error return leaves the caller's handle at 0.
  if (key != nullptr) *key = 0;
  Target t;
  if (std::uint32_t error = Locate(s, root, path, access, &t)) return error;
  // A denied key refuses open and create alike, even when it exists; only this exact path is
  // checked, so with "0\\software\\x" denied an existing SOFTWARE\X\Y still opens.
  if (s.regDenied.count(DeniedKey(t.root, t.folded))) return kErrorAccessDenied;
  RegNode* node = Walk(s, t.root, t.folded);
  if (!node) {
    if (!create) return kErrorFileNotFound;
    node = RootNode(s, t.root);
    // Existing parts are stepped through; a denied key is only checked as the parent of a part
    // that must be made.
    for (std::size_t i = 0; i < t.folded.size(); ++i) {
      auto it = node->subkeys.find(t.folded[i]);
      if (it == node->subkeys.end()) {
        // The first i folded parts, so for i = 2 on {"software","x","y"} the parent is
        // {"software","x"}.
        std::vector<std::string> parent(t.folded.begin(), t.folded.begin() + long(i));
        if (s.regDenied.count(DeniedKey(t.root, parent))) return kErrorAccessDenied;
      }
      // Child returns the existing subkey when there is one, so this both walks and creates.
      node = Child(node, t.folded[i], t.names[i]);
    }
  }
  // A new handle is made whether the key was found or created; no disposition is reported.
  RegKey made = NewRegKey(s, t, access);
  if (key != nullptr) *key = made;
  return 0;
}

// The node and access of an open key (a predefined root has every right). 0 or an error.
std::uint32_t KeyNode(SimState& s, RegKey key, RegNode** node, std::uint32_t* access) {
  if (key == kHkeyLocalMachine || key == kHkeyCurrentUser || key == kHkeyClassesRoot) {
    *access = kKeyAllAccess;
    *node = key == kHkeyClassesRoot ? Walk(s, 0, {"software", "classes"})
                                    : RootNode(s, key == kHkeyCurrentUser ? 1 : 0);
    return *node ? 0u : std::uint32_t{kErrorFileNotFound};
  }
  auto it = s.regKeys.find(key);
  if (it == s.regKeys.end()) return kErrorInvalidHandle;
  *access = it->second.access;
  *node = Walk(s, it->second.root, it->second.path);
  return *node ? 0u : std::uint32_t{kErrKeyDeleted};
}

// Linear scan in creation order comparing names without case under the code page; the first match
// wins.
RegValueRec* FindValue(SimState& s, RegNode* node, const std::string& name) {
  for (RegValueRec& v : node->values)
    if (SameNoCase(s.codePage, v.name, name)) return &v;
  return nullptr;
}

void SetValueOn(SimState& s, RegNode* node, const std::string& name, std::uint32_t type,
                const std::string& data) {
  // A value set again keeps its place in the order and its first name's case; new names are
  // appended.
  if (RegValueRec* v = FindValue(s, node, name)) {
    v->type = type;
    v->data = data;
  } else {
    node->values.push_back(RegValueRec{name, type, data});
  }
}

// Takes the value of that name (any case) out of the key; false when it has none.
bool DeleteValueOn(SimState& s, RegNode* node, const std::string& name) {
  // Erasing from the vector keeps the remaining values in their order, which RegEnumValue's
  // indexes follow.
  for (auto it = node->values.begin(); it != node->values.end(); ++it) {
    if (SameNoCase(s.codePage, it->name, name)) {
      node->values.erase(it);
      return true;
    }
  }
  return false;
}

// The root a configuration path's first part names, folded (0 HKLM, 1 HKCU), or -1 when
// it names none and the path is HKLM's.
int RootNamed(const std::string& folded) {
  if (folded == "hklm" || folded == "hkey_local_machine") return 0;
  if (folded == "hkcu" || folded == "hkey_current_user") return 1;
  return -1;
}

// A configuration path: "SOFTWARE\X" (HKLM), or with a root named in front
// ("HKLM\", "HKEY_LOCAL_MACHINE\", "HKCU\", "HKEY_CURRENT_USER\").
void ParseConfigPath(SimState& s, const std::string& keyPath, int* root,
                     std::vector<std::string>* folded, std::vector<std::string>* names) {
  *root = 0;
  // Only the first part can name a root, so "HKLM" alone gives root 0 with an empty path.
  std::vector<std::string> parts = SplitKeyPath(keyPath);
  if (!parts.empty()) {
    const int named = RootNamed(Fold(s.codePage, parts[0]));
    if (named >= 0) {
      *root = named;
      parts.erase(parts.begin());
    }
  }
  for (const std::string& part : parts) {
    folded->push_back(Fold(s.codePage, part));
    names->push_back(part);
  }
}

// The key a configuration path names, made when `create` (nullptr when it is missing and
// not to be made). Its parts are read one at a time into the same two strings: the machine's
// set-up walks dozens of these paths.
RegNode* ConfigKey(SimState& s, const std::string& keyPath, bool create) {
  RegNode* node = nullptr;
  std::string name, folded;
  // Splits at backslashes as SplitKeyPath does, but reuses `name` and `folded` instead of building
  // a vector.
  for (std::size_t start = 0, end = 0; start <= keyPath.size(); start = end + 1) {
    end = std::min(keyPath.find('\\', start), keyPath.size());
    // Empty parts from doubled, leading or trailing backslashes are skipped.
    if (end == start) continue;
    name.assign(keyPath, start, end - start);
    folded.assign(name);
    FoldInPlace(s.codePage, folded.data(), folded.size());
    if (!node) {  // the first part may name the root
      const int named = RootNamed(folded);
      // The first non-empty part picks the root; when it names none, HKLM is used and the part
      // falls through as its first subkey.
      node = RootNode(s, named >= 0 ? named : 0);
      if (named >= 0) continue;
    }
    if (create) {
      node = Child(node, folded, name);
    } else {
      auto it = node->subkeys.find(folded);
      if (it == node->subkeys.end()) return nullptr;
      node = it->second.get();
    }
  }
  // An empty path, or one of only backslashes, names HKLM's root; paths are literal, with no view
  // redirect or deny check.
  return node ? node : RootNode(s, 0);
}

// Removes the named key and everything below it by erasing it from its parent's map; a missing
// parent or key, or a root-only path, does nothing, and handles into the removed tree then answer
// kErrKeyDeleted.
void ConfigDeleteTree(SimState& s, const std::string& keyPath) {
  int root = 0;
  std::vector<std::string> folded, names;
  ParseConfigPath(s, keyPath, &root, &folded, &names);
  if (folded.empty()) return;
  std::string last = folded.back();
  folded.pop_back();
  if (RegNode* parent = Walk(s, root, folded)) parent->subkeys.erase(last);
}

// String data carries its terminating zero, so "abc" is stored as 4 bytes.
std::string Sz(const std::string& text) { return text + std::string(1, '\0'); }

// Little-endian: 0x0201 gives the bytes 01 02 00 00.
std::string Dword(std::uint32_t value) {
  std::string data(4, '\0');
  for (int i = 0; i < 4; ++i) data[std::size_t(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return data;
}

std::string ProductNameOf(const OsVersion& v) {
  // For 9x the minor number alone picks the name: 90 or more, 10 to 89, or below 10; so 4.10 gives
  // "Windows 98".
  if (v.platformId != kPlatformNt)
    return v.minor >= 90   ? "Windows Millennium Edition"
           : v.minor >= 10 ? "Windows 98"
                           : "Windows 95";
  if (v.major == 4) return "Microsoft Windows NT";
  if (v.major == 5)
    return v.minor == 0   ? "Microsoft Windows 2000"
           : v.minor == 1 ? "Microsoft Windows XP"
                          : "Microsoft Windows Server 2003";
  // Major 6 with minor 3 or above gives the 8.1 name, and any major other than 4, 5 or 6 gives the
  // last one.
  if (v.major == 6)
    return v.minor == 0   ? "Windows Vista (TM) Business"
           : v.minor == 1 ? "Windows 7 Professional"
           : v.minor == 2 ? "Windows 8 Pro"
                          : "Windows 8.1 Pro";
  return "Windows 10 Pro";
}

// Four upper-case hex digits of the low 16 bits: 0x409 gives "0409".
std::string Hex4(std::uint32_t value) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xF];
  return text;
}

// Values derived from the configuration (version, language...) follow it, unless the
// test has set them itself since the machine last wrote them: then they stay.
std::string DerivedId(SimState& s, const std::string& keyPath, const std::string& name) {
  // Folded so that paths differing only in case share one record, e.g. "software\\x|name".
  return Fold(s.codePage, keyPath) + "|" + Fold(s.codePage, name);
}

// Whether the machine may write the value: it is missing, or holds what the machine last
// derived. The key, when it exists, is given back so that it is found once.
bool StillDerived(SimState& s, const std::string& keyPath, const std::string& name,
                  const std::string& id, RegNode** key) {
  *key = ConfigKey(s, keyPath, false);
  // A missing key or value may always be written.
  const RegValueRec* value = *key ? FindValue(s, *key, name) : nullptr;
  if (!value) return true;
  auto it = s.derivedRegistry.find(id);
  // A value the machine never derived, or whose data differs from what it last derived, was set by
  // the test and is kept.
  return it != s.derivedRegistry.end() && it->second == value->data;
}

void DerivedSet(SimState& s, const std::string& keyPath, const std::string& name,
                std::uint32_t type, const std::string& data) {
  const std::string id = DerivedId(s, keyPath, name);
  RegNode* key = nullptr;
  if (!StillDerived(s, keyPath, name, id, &key)) return;
  // The key is created only when the value's key was missing.
  SetValueOn(s, key ? key : ConfigKey(s, keyPath, true), name, type, data);
  // Records what was written, so a later test write is told apart by its differing data.
  s.derivedRegistry[id] = data;
}

void DerivedDelete(SimState& s, const std::string& keyPath, const std::string& name) {
  const std::string id = DerivedId(s, keyPath, name);
  RegNode* key = nullptr;
  // The same guard as DerivedSet, so a value the test set survives the delete.
  if (!StillDerived(s, keyPath, name, id, &key)) return;
  if (key) DeleteValueOn(s, key, name);
  // With the record gone, a value the test writes later is kept, while a missing one may be
  // derived again.
  s.derivedRegistry.erase(id);
}

}  // namespace

namespace sim {

// Deep copy: self-assignment is a no-op, the old subtree is dropped, and each child is cloned
// through the copy constructor, which recurses; the hint is the end since the source map is
// already in key order.
RegNode& RegNode::operator=(const RegNode& other) {
  if (this == &other) return *this;
  name = other.name;
  values = other.values;
  acl = other.acl;
  aclUnreadable = other.aclUnreadable;
  subkeys.clear();
  for (const auto& [key, child] : other.subkeys)
    subkeys.emplace_hint(subkeys.end(), key, std::make_unique<RegNode>(*child));
  return *this;
}

// Creates missing keys; data written here over a derived value differs from derivedRegistry's
// record, so later derivation leaves it unless the data happens to be the same.
void ConfigSetValue(SimState& s, const std::string& keyPath, const std::string& name,
                    std::uint32_t type, const std::string& data) {
  SetValueOn(s, ConfigKey(s, keyPath, true), name, type, data);
}

void InitRegistry(SimState& s) {
  s.hklm.name = "HKEY_LOCAL_MACHINE";
  s.hkcu.name = "HKEY_CURRENT_USER";
  for (RegNode* root : {&s.hklm, &s.hkcu}) {
    // Set before any key is made, so every key created below inherits these entries through Child.
    root->acl = {
        {kRidAdministrators, kKeyAllAccess},
        {kRidUsers, kKeyRead},
        {kRidPowerUsers, kKeyRead | kKeySetValue | 0x4 /* create */ | 0x10000 /* delete */}};
  }
  const std::string cv = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  ConfigSetValue(s, cv, "ProgramFilesDir", kRegSz, Sz("C:\\Program Files"));
  ConfigSetValue(s, cv, "CommonFilesDir", kRegSz, Sz("C:\\Program Files\\Common Files"));
  ConfigKey(s, cv + "\\Uninstall", true);
  ConfigKey(s, "SOFTWARE\\Classes", true);
  const std::string env = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  ConfigSetValue(s, env, "Path", kRegExpandSz, Sz("%SystemRoot%\\system32;%SystemRoot%"));
  ConfigSetValue(s, env, "OS", kRegSz, Sz("Windows_NT"));
  ConfigSetValue(s, env, "PROCESSOR_ARCHITECTURE", kRegSz, Sz("x86"));
  ConfigSetValue(s, env, "windir", kRegExpandSz, Sz("%SystemRoot%"));
  ConfigKey(s, "HKCU\\Software", true);
  ConfigKey(s, "HKCU\\Environment", true);
  // Derived values are not written yet; the first registry use writes them.
  DeriveRegistryLater(s);
}

void DeriveRegistryLater(SimState& s) { s.registryDerivationDue = true; }

void DeriveRegistryIfDue(SimState& s) {
  if (!s.registryDerivationDue) return;
  // Must come first: DerivedSet walks through RootNode, which would otherwise start this again.
  s.registryDerivationDue = false;  // before the writes below, which use the registry
  const OsVersion& v = s.version;
  const std::string cv = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  const std::string nt = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  // "" is the native view; a 64-bit machine also gets the same values under Wow6432Node.
  std::vector<std::string> views = {""};
  if (s.is64Bit) views.push_back("SOFTWARE\\Wow6432Node\\");
  for (const std::string& view : views) {
    // substr(9) drops "SOFTWARE\\", giving
    // "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion".
    std::string viewCv = view.empty() ? cv : view + cv.substr(9);
    std::string viewNt = view.empty() ? nt : view + nt.substr(9);
    if (v.platformId == kPlatformNt) {
      DerivedSet(s, viewNt, "CurrentVersion", kRegSz,
                 Sz(std::to_string(v.major) + "." + std::to_string(v.minor)));
      DerivedSet(s, viewNt, "CurrentBuildNumber", kRegSz, Sz(std::to_string(v.build)));
      DerivedSet(s, viewNt, "ProductName", kRegSz, Sz(ProductNameOf(v)));
      DerivedSet(s, viewNt, "SystemRoot", kRegSz, Sz(s.windowsDir));
      if (v.csdVersion.empty())
        DerivedDelete(s, viewNt, "CSDVersion");
      else
        DerivedSet(s, viewNt, "CSDVersion", kRegSz, Sz(v.csdVersion));
      // Takes out the 9x values when the configuration is NT, only where they still hold what was
      // derived.
      for (const char* name : {"Version", "VersionNumber", "SubVersionNumber"})
        DerivedDelete(s, viewCv, name);
    } else {
      // For 9x the whole Windows NT key goes, unconditionally, including any values the test set
      // in it.
      ConfigDeleteTree(
          s, view.empty() ? "SOFTWARE\\Microsoft\\Windows NT" : view + "Microsoft\\Windows NT");
      DerivedSet(s, viewCv, "Version", kRegSz, Sz(ProductNameOf(v)));
      DerivedSet(s, viewCv, "VersionNumber", kRegSz,
                 Sz(std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                    std::to_string(v.build & 0xFFFF)));
      DerivedSet(s, viewCv, "SubVersionNumber", kRegSz, Sz(v.csdVersion));
    }
  }
  const std::string windows = "SYSTEM\\CurrentControlSet\\Control\\Windows";
  if (v.platformId == kPlatformNt)  // the service pack times 256, plus its minor number
    DerivedSet(s, windows, "CSDVersion", kRegDword,
               Dword((std::uint32_t{v.servicePackMajor} << 8) | v.servicePackMinor));
  else
    DerivedDelete(s, windows, "CSDVersion");

  DerivedSet(s, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "Identifier", kRegSz,
             Sz(s.processorIdentifier));
  const std::string nls = "SYSTEM\\CurrentControlSet\\Control\\Nls";
  DerivedSet(s, nls + "\\Language", "Default", kRegSz, Sz(Hex4(s.langId)));
  DerivedSet(s, nls + "\\Language", "InstallLanguage", kRegSz, Sz(Hex4(s.langId)));
  // Code page 1252 gives the string "1252".
  DerivedSet(s, nls + "\\CodePage", "ACP", kRegSz, Sz(std::to_string(s.codePage)));

  if (s.is64Bit) {
    const std::string x86 = "C:\\Program Files (x86)";
    // The native view names the x86 folder under the "(x86)" names, while the Wow6432Node view
    // sees it as its ProgramFilesDir.
    DerivedSet(s, cv, "ProgramFilesDir (x86)", kRegSz, Sz(x86));
    DerivedSet(s, cv, "CommonFilesDir (x86)", kRegSz, Sz(x86 + "\\Common Files"));
    const std::string wowCv = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion";
    DerivedSet(s, wowCv, "ProgramFilesDir", kRegSz, Sz(x86));
    DerivedSet(s, wowCv, "ProgramFilesDir (x86)", kRegSz, Sz(x86));
    DerivedSet(s, wowCv, "CommonFilesDir", kRegSz, Sz(x86 + "\\Common Files"));
    // Created so that HKCR opened in the 32-bit view, which is redirected, finds its Classes key.
    ConfigKey(s, "SOFTWARE\\Wow6432Node\\Classes", true);
  } else {
    // A 32-bit machine only removes the x86 names, and only where they still hold what was
    // derived.
    DerivedDelete(s, cv, "ProgramFilesDir (x86)");
    DerivedDelete(s, cv, "CommonFilesDir (x86)");
  }
}

}  // namespace sim

// --- Configuration ----------------------------------------------------------------------

void SimMachine::SetRegString(const std::string& keyPath, const std::string& name,
                              const std::string& value) {
  // Sz adds the terminating zero, as the port's RegSetValue would.
  SetRegValue(keyPath, name, kRegSz, Sz(value));
}

void SimMachine::SetRegDword(const std::string& keyPath, const std::string& name,
                             std::uint32_t value) {
  SetRegValue(keyPath, name, kRegDword, Dword(value));
}

// Configuration writes ignore the deny list and create any missing key.
void SimMachine::SetRegValue(const std::string& keyPath, const std::string& name,
                             std::uint32_t type, const std::string& data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  ConfigSetValue(*state_, keyPath, name, type, data);
}

void SimMachine::MakeRegKey(const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(state_->mu);
  ConfigKey(*state_, keyPath, true);
}

void SimMachine::DeleteRegKeyTree(const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(state_->mu);
  ConfigDeleteTree(*state_, keyPath);
}

// The raw stored bytes, so a string comes back with its terminating zero.
std::optional<std::string> SimMachine::RegValueData(const std::string& keyPath,
                                                    const std::string& name) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = ConfigKey(*state_, keyPath, false);
  if (!node) return std::nullopt;
  RegValueRec* value = FindValue(*state_, node, name);
  if (!value) return std::nullopt;
  return value->data;
}

bool SimMachine::RegKeyExists(const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  return ConfigKey(*state_, keyPath, false) != nullptr;
}

// Stored as DeniedKey text of the literal path, so denying "SOFTWARE\\X" does not cover the 32-bit
// view's SOFTWARE\Wow6432Node\X; a path that does not exist yet may be denied, which blocks its
// creation.
void SimMachine::SetRegAccessDenied(const std::string& keyPath, bool denied) {
  std::lock_guard<std::mutex> lock(state_->mu);
  int root = 0;
  std::vector<std::string> folded, names;
  ParseConfigPath(*state_, keyPath, &root, &folded, &names);
  if (denied)
    state_->regDenied.insert(DeniedKey(root, folded));
  else
    state_->regDenied.erase(DeniedKey(root, folded));
}

// Creates the key when missing; nullopt removes the group's entry.
void SimMachine::SetRegBuiltinGroupAccess(const std::string& keyPath, std::uint32_t rid,
                                          const std::optional<std::uint32_t>& mask) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = ConfigKey(*state_, keyPath, true);
  if (mask)
    node->acl[rid] = *mask;
  else
    node->acl.erase(rid);
}

std::optional<std::uint32_t> SimMachine::RegBuiltinGroupAccess(const std::string& keyPath,
                                                               std::uint32_t rid) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = ConfigKey(*state_, keyPath, false);
  if (!node) return std::nullopt;
  auto it = node->acl.find(rid);
  // A missing key answers nullopt, but an existing key without the group answers 0.
  return it == node->acl.end() ? std::uint32_t{0} : it->second;
}

void SimMachine::SetRegSecurityUnreadable(const std::string& keyPath, bool unreadable) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Creates the key when missing.
  ConfigKey(*state_, keyPath, true)->aclUnreadable = unreadable;
}

// --- The port ---------------------------------------------------------------------------

std::uint32_t SimMachine::RegOpenKey(RegKey root, const std::string& path, std::uint32_t access,
                                     RegKey* key) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return OpenOrCreate(*state_, root, path, access, key, false);
}

std::uint32_t SimMachine::RegCreateKey(RegKey root, const std::string& path, std::uint32_t access,
                                       RegKey* key) {
  std::lock_guard<std::mutex> lock(state_->mu);
  return OpenOrCreate(*state_, root, path, access, key, true);
}

void SimMachine::RegCloseKey(RegKey key) {
  std::lock_guard<std::mutex> lock(state_->mu);
  // Erasing an unknown handle, or a predefined root, does nothing.
  state_->regKeys.erase(key);
}

// Each check runs only when the earlier ones passed, so the first error found is returned.
std::uint32_t SimMachine::RegQueryValue(RegKey key, const std::string& name, std::uint32_t* type,
                                        std::string* data, std::uint32_t maxData) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  std::uint32_t error = KeyNode(*state_, key, &node, &access);
  if (!error && !(access & kKeyQueryValue)) error = kErrorAccessDenied;
  RegValueRec* value = error ? nullptr : FindValue(*state_, node, name);
  if (!error && !value) error = kErrorFileNotFound;
  // The type is reported whenever the value exists, even when the data is too large.
  if (value && type != nullptr) *type = value->type;
  // maxData counts the whole stored data: "abc" with its zero is 4 bytes, so maxData 3 gives
  // kErrorMoreData and empty data. A null data pointer skips the size check.
  if (!error && data != nullptr && value->data.size() > maxData) error = kErrorMoreData;
  if (data != nullptr) *data = error ? std::string() : value->data;
  return error;
}

std::uint32_t SimMachine::RegEnumValue(RegKey key, std::uint32_t index, std::uint32_t maxName,
                                       std::uint32_t maxData, std::string* name,
                                       std::uint32_t* type, std::string* data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  std::uint32_t error = KeyNode(*state_, key, &node, &access);
  if (!error && !(access & kKeyQueryValue)) error = kErrorAccessDenied;
  // The index runs over values in creation order.
  if (!error && index >= node->values.size()) error = kErrorNoMoreItems;
  const RegValueRec* value = error ? nullptr : &node->values[index];
  if (value && type != nullptr) *type = value->type;
  // The name needs room for a terminator: "Path" needs maxName of at least 5.
  if (!error && value->name.size() + 1 > maxName) error = kErrorMoreData;
  if (!error && data != nullptr && value->data.size() > maxData) error = kErrorMoreData;
  if (name != nullptr) *name = error ? std::string() : value->name;
  if (data != nullptr) *data = error ? std::string() : value->data;
  return error;
}

std::uint32_t SimMachine::RegSetValue(RegKey key, const std::string& name, std::uint32_t type,
                                      const std::string& data) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  if (std::uint32_t error = KeyNode(*state_, key, &node, &access)) return error;
  if (!(access & kKeySetValue)) return kErrorAccessDenied;
  // As RegSetValueExA: a string whose terminating zero was not counted (but follows it in
  // memory, as it does every std::string) gets it counted.
  bool isString = type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
  // Empty data stays empty: no terminator is added to it.
  if (isString && !data.empty() && data.back() != '\0')
    SetValueOn(*state_, node, name, type, data + std::string(1, '\0'));
  else
    SetValueOn(*state_, node, name, type, data);
  return 0;
}

std::uint32_t SimMachine::RegDeleteValue(RegKey key, const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  if (std::uint32_t error = KeyNode(*state_, key, &node, &access)) return error;
  if (!(access & kKeySetValue)) return kErrorAccessDenied;
  // Needs the same KEY_SET_VALUE right as setting a value.
  return DeleteValueOn(*state_, node, name) ? 0u : std::uint32_t{kErrorFileNotFound};
}

std::uint32_t SimMachine::RegDeleteKey(RegKey root, const std::string& path) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  Target t;
  // Access 0 names no view, so it comes from the root or the base key alone.
  if (std::uint32_t error = Locate(s, root, path, 0, &t)) return error;
  // Only HKLM or HKCU with an empty path give an empty path here.
  if (t.folded.empty()) return kErrorAccessDenied;  // a predefined root
  RegNode* node = Walk(s, t.root, t.folded);
  if (!node) return kErrorFileNotFound;
  if (s.regDenied.count(DeniedKey(t.root, t.folded)) || !node->subkeys.empty())
    return kErrorAccessDenied;  // RegDeleteKey removes leaf keys only
  std::string last = t.folded.back();
  t.folded.pop_back();
  // The parent exists, since the child was just found under it.
  Walk(s, t.root, t.folded)->subkeys.erase(last);
  return 0;
}

bool SimMachine::RegGetBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t* mask) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  std::uint32_t error = KeyNode(*state_, key, &node, &access);
  // Needs READ_CONTROL on the handle and an ACL not marked unreadable; failure sets the thread's
  // last error and answers false.
  if (!error && (!(access & kReadControl) || node->aclUnreadable)) error = kErrorAccessDenied;
  if (error) {
    SetError(*state_, error);
    return false;
  }
  auto it = node->acl.find(rid);
  // A group with no entry reads as mask 0.
  if (mask != nullptr) *mask = it == node->acl.end() ? 0 : it->second;
  return true;
}

bool SimMachine::RegGrantBuiltinGroupAccess(RegKey key, std::uint32_t rid, std::uint32_t mask) {
  std::lock_guard<std::mutex> lock(state_->mu);
  RegNode* node = nullptr;
  std::uint32_t access = 0;
  std::uint32_t error = KeyNode(*state_, key, &node, &access);
  // Also needs WRITE_DAC.
  if (!error && (!(access & kReadControl) || !(access & kWriteDac) || node->aclUnreadable))
    error = kErrorAccessDenied;
  if (error) {
    SetError(*state_, error);
    return false;
  }
  // A group without an entry starts at 0; only this key changes, and subkeys keep the copies they
  // took when made.
  node->acl[rid] |= mask;  // GRANT_ACCESS adds to what the group had
  return true;
}

}  // namespace os
