// Simulated libraries: files registered with their exports and imports, loaded by full path
// or by a bare name searched in the safe DLL order (the program's folder, the system
// folder, the 16-bit system folder, the Windows folder, the current folder, then PATH),
// ".dll" added to a name without an extension. A library's imports are found in that order,
// or for a plug-in in its own folder and the system folder only. Loads, imports and frees
// are recorded in order.
#include <stdexcept>

#include "os/sim/sim_state.h"

namespace os {

using namespace sim;

namespace {

constexpr Handle kModuleHandle = 0x400000;
constexpr int kMaxImportDepth = 8;

// Where a load looks for the libraries that the one loaded imports.
enum class ImportSearch {
  kDllOrder,      // the process's DLL search order, the program's folder first
  kSystemOnly,    // the system folder
  kOwnAndSystem,  // the library's own folder, then the system folder
  kNone,          // mapped as data: nothing it imports is loaded
};

// Finds and records each import of `node` (and theirs); false, with the error set, when
// one is not found.
bool LoadImports(SimState& s, const FileNode& node, ImportSearch search, int depth) {
  if (search == ImportSearch::kNone || depth > kMaxImportDepth) return true;
  for (const std::string& name : node.imports) {
    std::optional<std::string> found;
    std::uint32_t error = 0;
    if (search == ImportSearch::kDllOrder) {
      found = SearchFile(s, name, ".dll", true, &error);
    } else {
      std::vector<std::string> folders;
      if (search == ImportSearch::kOwnAndSystem) folders.push_back(FolderOf(node.path));
      folders.push_back(s.systemDir);
      for (const std::string& folder : folders) {
        std::string candidate = folder + "\\" + name;
        std::shared_ptr<FileNode> file = FindNode(s, candidate);
        if (file && !file->directory) {
          found = file->path;
          break;
        }
      }
    }
    std::shared_ptr<FileNode> library = found ? FindNode(s, *found) : nullptr;
    if (!library || !library->exports) {
      SetError(s, kErrorModNotFound);
      return false;
    }
    s.libraryEvents.push_back("import " + library->path);
    if (!LoadImports(s, *library, search, depth + 1)) return false;
  }
  return true;
}

Handle Load(SimState& s, const std::string& path, const char* event, ImportSearch search) {
  // A load error set for a path applies whether or not the file is there.
  std::string withExtension = path;
  if (LastComponent(s.codePage, path).find('.') == std::string::npos) withExtension += ".dll";
  std::string full;
  std::uint32_t error = 0;
  if (path.find_first_of("\\/:") != std::string::npos &&
      NormalizePath(s, withExtension, &full, &error)) {
    auto it = s.libraryLoadErrors.find(FileKey(s, full));
    if (it != s.libraryLoadErrors.end()) {
      SetError(s, it->second);
      return 0;
    }
  }
  std::optional<std::string> found = SearchFile(s, path, ".dll", true, &error);
  if (!found) {
    SetError(s, kErrorModNotFound);
    return 0;
  }
  std::string key = FileKey(s, *found);
  auto failure = s.libraryLoadErrors.find(key);
  if (failure != s.libraryLoadErrors.end()) {
    SetError(s, failure->second);
    return 0;
  }
  std::shared_ptr<FileNode> node = FindNode(s, *found);
  if (!node->exports) {
    SetError(s, kErrBadExeFormat);
    return 0;
  }
  s.libraryEvents.push_back(event + node->path);
  if (!LoadImports(s, *node, search, 0)) return 0;
  for (auto& entry : s.loaded) {
    if (entry.second.key == key) {
      ++entry.second.refs;
      return entry.first;
    }
  }
  Handle h = s.nextLibrary;
  s.nextLibrary += 0x10000;
  LibraryRec rec;
  rec.path = node->path;
  rec.key = key;
  rec.exports = node->exports;
  rec.refs = 1;
  s.loaded[h] = rec;
  return h;
}

}  // namespace

void SimMachine::RegisterLibrary(const std::string& path,
                                 const std::map<std::string, void*>& exports,
                                 const std::vector<std::string>& imports) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::shared_ptr<FileNode> node = ExecutableFile(s, path);
  node->exports = std::make_shared<const Exports>(exports);
  node->imports = imports;
}

void SimMachine::SetLibraryLoadError(const std::string& path, std::uint32_t error) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  std::string full;
  std::uint32_t ignored = 0;
  if (!NormalizePath(s, path, &full, &ignored))
    throw std::invalid_argument("SimMachine: not a path: \"" + path + "\"");
  if (error == 0)
    s.libraryLoadErrors.erase(FileKey(s, full));
  else
    s.libraryLoadErrors[FileKey(s, full)] = error;
}

const std::vector<std::string>& SimMachine::LibraryEvents() const { return state_->libraryEvents; }

Handle SimMachine::LoadLibrary(const std::string& path) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  return Load(*state_, path, "load ", ImportSearch::kDllOrder);
}

Handle SimMachine::LoadLibraryForPlugin(const std::string& path, bool searchOwnFolder) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  return searchOwnFolder ? Load(*state_, path, "load+folder ", ImportSearch::kOwnAndSystem)
                         : Load(*state_, path, "load ", ImportSearch::kSystemOnly);
}

Handle SimMachine::LoadResourceLibrary(const std::string& path) {
  RunDueSwap();
  std::lock_guard<std::mutex> lock(state_->mu);
  return Load(*state_, path, "load-data ", ImportSearch::kNone);
}

void* SimMachine::GetProcAddress(Handle library, const std::string& name) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  if (library == kModuleHandle) {
    SetError(s, kErrorProcNotFound);
    return nullptr;
  }
  auto it = s.loaded.find(library);
  if (it == s.loaded.end()) {
    SetError(s, kErrorModNotFound);
    return nullptr;
  }
  auto symbol = it->second.exports->find(name);  // names are case-sensitive
  if (symbol == it->second.exports->end() || symbol->second == nullptr) {
    SetError(s, kErrorProcNotFound);
    return nullptr;
  }
  return symbol->second;
}

bool SimMachine::FreeLibrary(Handle library) {
  std::lock_guard<std::mutex> lock(state_->mu);
  SimState& s = *state_;
  auto it = s.loaded.find(library);
  if (it == s.loaded.end()) {
    SetError(s, kErrorModNotFound);
    return false;
  }
  s.libraryEvents.push_back("free " + it->second.path);
  if (--it->second.refs == 0) s.loaded.erase(it);
  return true;
}

Handle SimMachine::ModuleHandle() { return kModuleHandle; }

}  // namespace os
