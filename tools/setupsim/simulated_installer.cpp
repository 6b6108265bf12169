/*
 * Decides how a simulated msiexec.exe run ends. SimulatedInstallerEnd splits the launch's command
 * line with CommandLineWords and picks out the package, log and transforms options. It resolves
 * relative paths against the working folder with In, then checks the log's folder, the package and
 * each transform on the simulated machine, in that order. Only after those checks does it look up
 * a scenario exit code.
 */
#include "tools/setupsim/simulated_installer.h"

#include <optional>
#include <string>
#include <vector>

#include "fw/text.h"

namespace setupsim {

namespace {

bool IsFull(const std::string& path) {
  return (path.size() > 1 && path[1] == ':') || (!path.empty() && path[0] == '\\');
}

std::string Folder(const std::string& path) {
  std::size_t slash = path.rfind('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Joins with one backslash: "C:\w" or "C:\w\" with "a.log" both give "C:\w\a.log"; a full path or
// an empty folder returns the path unchanged.
std::string In(const std::string& folder, const std::string& path) {
  if (IsFull(path) || folder.empty()) return path;
  return folder + (folder.back() == '\\' ? "" : "\\") + path;
}

bool Exists(os::SimMachine& machine, const std::string& path) {
  return machine.FileAttributes(path) != os::kInvalidFileAttributes;
}

}  // namespace

std::vector<std::string> CommandLineWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  // `any` marks that the current word has begun, so a pair of quotes alone still yields a word: a
  // "b c" "" gives "a", "b c" and an empty word.
  bool quoted = false, any = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if ((ch == ' ' || ch == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += ch;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

InstallerEnd SimulatedInstallerEnd(os::SimMachine& machine, const os::SimLaunch& launch,
                                   const std::map<std::string, std::uint32_t>& exitCodes) {
  std::vector<std::string> words = CommandLineWords(launch.commandLine);
  std::string package, log, transforms;
  // Word 0 is the program. An option whose value would lie past the last word is ignored, and so
  // is an empty TRANSFORMS=.
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    bool hasNext = i + 1 < words.size();
    if ((fw::EqualsNoCase(w, "/i") || fw::EqualsNoCase(w, "/f")) && hasNext)
      package = words[++i];
    else if (w.size() >= 2 && w[0] == '/' && (w[1] == 'l' || w[1] == 'L') && hasNext)
      log = words[++i];
    else if (w.size() > 11 && fw::EqualsNoCase(w.substr(0, 11), "TRANSFORMS="))
      transforms = w.substr(11);
  }
  if (!log.empty()) {
    std::string folder = Folder(In(launch.workDir, log));
    // A log with no backslash after joining, as when the working folder is empty, has no folder
    // and is not checked.
    if (!folder.empty() && !Exists(machine, folder))
      return {kInstallLogFailure,
              "its log's folder " + folder + " does not exist (the installer opens its log first)"};
  }
  auto given = [&exitCodes](const std::string& name) -> std::optional<InstallerEnd> {
    auto it = exitCodes.find(fw::ToLowerAscii(name));
    if (it == exitCodes.end()) return std::nullopt;
    return InstallerEnd{it->second,
                        "as --exit " + it->first + "=" + std::to_string(it->second) + " gives"};
  };
  std::optional<InstallerEnd> own = given("msiexec.exe");
  // Without a package this is the answer; with one, the package's own code still wins.
  InstallerEnd otherwise = own ? *own : InstallerEnd{0, "installed (no --exit for it)"};
  if (package.empty()) return otherwise;
  std::string packagePath = In(launch.workDir, package);
  if (!Exists(machine, packagePath))
    return {kPackageOpenFailed, "the package " + packagePath + " does not exist"};
  // Transforms named without a folder are looked for beside the package; ":name" is one
  // stored inside the package.
  for (std::size_t start = 0; start <= transforms.size() && !transforms.empty();) {
    std::size_t end = transforms.find(';', start);
    std::string name = transforms.substr(start, end == std::string::npos ? end : end - start);
    start = end == std::string::npos ? transforms.size() + 1 : end + 1;
    if (!name.empty() && (name[0] == '@' || name[0] == '|')) name.erase(0, 1);
    if (name.empty() || name[0] == ':') continue;
    std::string transform = In(Folder(packagePath), name);
    if (!Exists(machine, transform))
      return {kTransformOpenFailed, "the transform " + transform +
                                        " does not exist (transforms are looked for beside "
                                        "the package)"};
  }
  std::size_t slash = packagePath.find_last_of("\\/");
  std::optional<InstallerEnd> byPackage =
      given(slash == std::string::npos ? packagePath : packagePath.substr(slash + 1));
  return byPackage ? *byPackage : otherwise;
}

}  // namespace setupsim
