#include "components/ingres_vnode.h"

#include "cls/setup_icf.h"
#include "components/registry_files.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/trusted_files.h"
#include "fw/owner_rule.h"
#include "fw/paths.h"
#include "fw/private_files.h"
#include "fw/process.h"
#include "fw/text.h"

namespace components {

std::uint32_t ShellExecuteAndWait(const std::string& file, const std::string& parameters,
                                  const std::string& directory, int show) {
  os::System& sys = os::sys();
  os::Handle process = 0;
  if (!sys.ShellExecute(file, parameters, directory, show, &process) || process == 0) return 0;
  std::uint32_t code = fw::AwaitProcess(process, fw::Wait::UntilEnd());
  sys.CloseHandle(process);
  return code;
}

std::string IngresFolder() {
  std::string programFiles;
  if (!ReadRegistryString(os::kHkeyLocalMachine, kCurrentVersionKey, "ProgramFilesDir",
                          &programFiles))
    return std::string();
  return fw::CutToBuffer(programFiles + "\\QV\\Ingres [EI]", kPathBuffer);
}

int CreateIngresVnode() {
  os::System& sys = os::sys();
  const std::string folder = IngresFolder();
  const std::string script = folder + "\\" + kVnodeScriptName;

  // Never written or deleted through a junction put in place of a folder of its path: the
  // folders are held from here on, so none is swapped for one meanwhile.
  const fw::FoldersOnTheWay folders(script);
  if (!folders.link().empty()) {
    app::WriteMsiLogLine("Setup.exe: Can NOT create a VNode script: " + folders.link() +
                         " is a link.");
    return 0;
  }
  // An earlier script is replaced only when it passes the owner rule; one that another
  // user put there is left alone, and no script is written.
  if (fw::FileExists(script) && !app::TrustedByOwner("the VNode script", script)) {
    app::WriteMsiLogLine("Setup.exe: Can NOT create a VNode script.");
    return 0;
  }
  // An earlier script left hidden or read-only must not keep this one from being written.
  constexpr std::uint32_t kInTheWay =
      os::kFileAttributeReadOnly | os::kFileAttributeHidden | os::kFileAttributeSystem;
  std::uint32_t attributes = sys.FileAttributes(script);
  if (attributes != os::kInvalidFileAttributes && (attributes & kInTheWay) != 0 &&
      (attributes & os::kFileAttributeDirectory) == 0)
    sys.SetFileAttributes(script, attributes & ~kInTheWay);

  // Opened without truncation: a script that cannot be filled is left as it was.
  os::Handle file = sys.OpenFile(script, os::kGenericWrite, os::kFileShareRead, os::kOpenAlways);
  if (file == 0) {
    app::WriteMsiLogLine("Setup.exe: Can NOT create a VNode script.");
    return 0;
  }
  app::WriteMsiLogLine("Setup.exe: Create a VNode script");
  cls::CSetupIcf icf(app::Plan().setupIcfPath);
  std::string host = icf.KDBHost(), user = icf.KDBUser(), password = icf.KDBPassword(),
              listenAddress = icf.KDBID();
  sys.CloseHandle(file);
  if (host.empty() || user.empty() || password.empty() || listenAddress.empty()) {
    app::WriteMsiLogLine("Setup.exe: Can not get KDB information. Vnode won't be created.\n");
    return 0;
  }
  // The two lines are the file's whole content, in a new file whose access list lets only
  // SYSTEM, Administrators and the running user in while netutil reads it: the Ingres
  // folder passes its own list on, which may let others read.
  sys.DeleteFile(script);
  file = sys.CreatePrivateFile(script);
  if (file == 0) {
    app::WriteMsiLogLine("Setup.exe: Can NOT create a VNode script.");
    return 0;
  }
  // The script holds the database password: it goes once netutil has read it.
  ScopedSecretFile secret(script);
  bool whole = fw::WriteAll(
      file, {fw::FormatText("create global connection %svn1 %s wintcp %s\r\n",
                            {host, host, listenAddress}),
             fw::FormatText("create global login %svn1 %s %s\r\n", {host, user, password})});
  sys.CloseHandle(file);
  if (!whole) {
    // netutil would create half a node from half a script.
    app::WriteMsiLogLine("Setup.exe: Can NOT write the VNode script.");
    return 0;
  }
  // Held from here until netutil has read it (others may read it, nobody may write, rename
  // or delete it), so that the script netutil reads is the one just written.
  fw::HeldFile held = app::HoldTrusted("the VNode script", script);
  if (!held.Passes()) {
    app::WriteMsiLogLine("Setup.exe: Can NOT write the VNode script.");
    return 0;
  }

  app::WriteMsiLogLine("Setup.exe: Run netutil command to create vnode");
  std::string program =
      fw::FormatText("%s\\cmd.exe", {fw::CutToBuffer(sys.SystemDirectory(), kPathBuffer)});
  // /D: an AutoRun command of the registry must not run with the launcher's rights.
  std::string parameters =
      "/D /C \"\"" + folder + "\\ingres\\bin\\netutil\" -file " + kVnodeScriptName + "\"";
  ShellExecuteAndWait(program, parameters, folder, os::kSwHide);
  held.Close();
  secret.Remove();
  return 1;
}

}  // namespace components
