/*
 * Wraps the owner rule's held-file check with setup-log lines. HoldTrusted and HoldToHandOver open
 * and judge a path through fw::HeldFile and pass the result to Told, which logs a refusal and,
 * once a run, a file system that keeps no owners. LogFoldersSafe holds each folder of a log path
 * from the root down. TrustedByOwner and LanguageTrustedByOwner reduce the held answer to a bool.
 */
#include "core/trusted_files.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/setup_context.h"
#include "core/setup_log.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "medium/medium.h"
#include "os/system.h"

namespace app {

namespace {

// The setup-log lines of a file opened and judged (fw::HeldFile).
fw::HeldFile Told(const std::string& what, const std::string& path, fw::HeldFile held) {
  // The flag lives in the shared setup context, so this line is written once however many files
  // are judged, until that context is reset.
  if (held.owner().verdict == fw::OwnerVerdict::kNoOwners && !Ctx().ownersNotKeptTold) {
    Ctx().ownersNotKeptTold = true;
    WriteSetupLog(
        "TrustedByOwner - %s lies on a file system that keeps no owners: who added "
        "its files cannot be told, they are used as they are.",
        path);
  }
  // The held file is returned whether it passes or not; the caller decides what to do with a
  // refusal.
  if (!held.Passes())
    WriteSetupLog("TrustedByOwner - %s",
                  what + " " + path + " is not used: " + held.refusal() + ".");
  return held;
}

}  // namespace

fw::HeldFile HoldTrusted(const std::string& what, const std::string& path) {
  return Told(what, path, fw::HeldFile(path, false));
}

fw::HeldFile HoldToHandOver(const std::string& what, const std::string& path, bool* absent) {
  fw::HeldFile held(path, false);
  const std::uint32_t error = held.owner().error;
  *absent = !held.Passes() && (error == os::kErrorFileNotFound || error == os::kErrorPathNotFound);
  if (!*absent) return Told(what, path, std::move(held));
  WriteSetupLog("TrustedByOwner - %s",
                what + " " + path + " is not handed over: it is not there (system error " +
                    std::to_string(error) +
                    "), and another user could put a file there before it is opened.");
  return held;
}

bool LogFoldersSafe(const std::string& logPath) {
  os::System& sys = os::sys();
  const fw::PathParts parts = fw::SplitPath(logPath);
  const std::string folder = parts.drive + parts.dir;
  std::string temp = sys.TempPath();
  fw::AddTrailingBackslash(temp);
  // The comparison ignores case and is made with a trailing backslash on both sides. A launcher
  // that is not elevated skips the walk.
  if (fw::EqualsNoCase(folder, temp) || !sys.CurrentUser().elevated) return true;
  // Each folder from the root down ("C:\", "C:\Logs\", ...), each one held while the
  // next is judged, so that none is swapped meanwhile.
  std::vector<fw::HeldFile> held;
  // For "C:\Logs\App\" the paths judged are "C:\", "C:\Logs\" and "C:\Logs\App\".
  for (std::size_t end = folder.find('\\'); end != std::string::npos;
       end = folder.find('\\', end + 1)) {
    const std::string path = folder.substr(0, end + 1);
    // For "\\srv\sh\" the prefixes "\", "\\" and "\\srv\" are skipped (fewer than four
    // backslashes), so "\\srv\sh\" is judged first.
    if (path.size() <= 2 || (path.size() > 2 && path.compare(0, 2, "\\\\") == 0 &&
                             std::count(path.begin(), path.end(), '\\') < 4))
      continue;  // the "\\" of a share, and its server
    // A folder that is not there holds no log: opening it fails, and says so, as before.
    if (sys.FileAttributes(path) == os::kInvalidFileAttributes) return true;
    held.push_back(HoldTrusted("the log's folder", path));
    // A failing folder's reason is already in the setup log through Told.
    if (!held.back().Passes()) return false;
    bool mayChange = true;
    // mayChange starts true, so a query that fails refuses the folder just as a changeable one
    // does.
    if (!sys.OthersMayChange(held.back().handle(), &mayChange) || mayChange) {
      WriteSetupLog("TrustedByOwner - %s",
                    "the log's folder " + path +
                        " is not used: other users may add, delete or rename files in it.");
      return false;
    }
  }
  return true;
}

bool TrustedByOwner(const std::string& what, const std::string& path) {
  return HoldTrusted(what, path).Passes();
}

bool LanguageTrustedByOwner(const std::string& setupDir, const std::string& id) {
  if (!TrustedByOwner("the language folder", setupDir + id)) return false;
  const std::string transform = setupDir + id + kTransformExtension;
  return !fw::FileExists(transform) || TrustedByOwner("the language transform", transform);
}

}  // namespace app
