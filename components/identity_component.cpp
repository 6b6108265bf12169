#include "components/identity_component.h"

#include "cls/kelm_registry.h"
#include "cls/setup_icf.h"
#include "components/heartbeat.h"
#include "components/registry_files.h"
#include "core/run_plan.h"
#include "core/setup_log.h"
#include "core/trusted_files.h"
#include "fw/paths.h"
#include "fw/private_files.h"
#include "fw/text.h"
#include "fw/text_file.h"
#include "install/process_runner.h"
#include "medium/medium.h"

namespace components {

namespace {

constexpr const char* kSection = app::kSectionPreInstallScc;
constexpr std::size_t kTemplatePiece = 256;
constexpr std::uint32_t kSettleAfterInstallMs = 2000;
constexpr std::uint32_t kBroadcastTimeoutMs = 5000;

// Writes the response file anew from the working copy with both placeholders filled, piece
// by piece as a text stream reads it; line ends are written as CR LF. False when the file
// cannot be made or a piece is not written whole: a half-filled file must not reach the
// component's installer.
bool FillResponseFile(const std::string& workingCopy, const std::string& responseFile,
                      const std::string& password, const std::string& installDir) {
  os::System& sys = os::sys();
  fw::TextFileReader in(workingCopy);
  os::Handle out = sys.CreatePrivateFile(responseFile);
  if (out == 0) return false;
  bool whole = true;
  std::string piece;
  while (whole && in.ReadString(kTemplatePiece - 1, &piece)) {
    piece = fw::ReplaceAll(piece, "<EKSMADMINPASS>", password);
    piece = fw::ReplaceAll(piece, "<EKSMINSTALLDIR>", installDir);
    whole = sys.WriteFile(out, fw::ReplaceAll(piece, "\n", "\r\n"));
  }
  sys.CloseHandle(out);
  return whole;
}

}  // namespace

ResponseFileNames MakeResponseFileFolder() {
  ResponseFileNames names;
  names.folder = fw::MakePrivateTempFolder();
  if (names.folder.empty()) return names;
  names.workingCopy = names.folder + kResponseWorkingCopyName;
  names.responseFile = names.folder + kResponseFileName;
  return names;
}

std::string PrepareIdentityResponseFile() {
  os::System& sys = os::sys();
  std::string programFiles;
  if (!ReadRegistryString(os::kHkeyLocalMachine, kCurrentVersionKey, "ProgramFilesDir",
                          &programFiles)) {
    app::WriteMsiLogLine("Setup.exe: Can not get ProgramFiles Dir.");
    EndSetupProcess();
  }
  std::string installDir = programFiles + "\\QV\\SharedComponents\\Embedded KSM";
  cls::CSetupIcf icf(app::Plan().setupIcfPath);
  std::string password = icf.eKSMPass();
  // The template lies on the medium, in the eKSM folder beside the launcher's folder; the
  // current folder of an elevated or pushed launcher may be anywhere.
  std::string templatePath =
      fw::CutToBuffer(fw::LauncherFolder() + "..\\eKSM\\eksmresp.iss", kPathBuffer);
  ResponseFileNames names = MakeResponseFileFolder();
  if (names.folder.empty()) {
    app::WriteMsiLogLine("Setup.exe: Can not create a folder for the eKSM response file.");
    return std::string();
  }

  // Only a working copy made here is read and deleted; without one there is no template.
  // The template is judged on the handle that holds it while it is copied: one another
  // user added or replaced would choose what the component's installer is told.
  bool absent = false;
  const fw::HeldFile held =
      app::HoldToHandOver("the response file template", templatePath, &absent);
  if (!held.Passes() || !fw::CopyToPrivateFile(templatePath, names.workingCopy)) {
    sys.RemoveDirectory(names.folder);
    return std::string();
  }
  bool filled = FillResponseFile(names.workingCopy, names.responseFile, password, installDir);
  sys.DeleteFile(names.workingCopy);
  if (!filled) {
    app::WriteMsiLogLine("Setup.exe: Can not write the eKSM response file.");
    sys.DeleteFile(names.responseFile);
    sys.RemoveDirectory(names.folder);
    return std::string();
  }
  return names.responseFile;
}

int InstallIdentityComponent() {
  os::System& sys = os::sys();
  cls::CKelmRegistry productKey(1, nullptr);
  const app::RunPlan& c = app::Plan();

  std::string ingres;
  if (ReadRegistryString(os::kHkeyLocalMachine, kSystemEnvironmentKey, "II_SYSTEM", &ingres))
    sys.SetEnvironmentVariable("II_SYSTEM", ingres);
  sys.BroadcastEnvironmentChange(kBroadcastTimeoutMs);
  app::WriteMsiLogLine("Setup.exe: Install eKSM");

  std::string command =
      sys.ProfileString(c.setupInfPath, kSection, app::kKeyCommandEksm, "", kPathBuffer);
  if (!command.empty()) {
    // The response file holds the administrator password: it goes as soon as the
    // installer is done with it, and before the process can end.
    ScopedSecretFile responseFile(PrepareIdentityResponseFile(), ScopedSecretFile::kAndItsFolder);
    std::string message =
        sys.ProfileString(c.setupInfPath, kSection, app::kKeyMessageEksm, "", kPathBuffer);
    if (responseFile.Path().empty()) {
      app::WriteMsiLogLine("Setup.exe: Can not read the eKSM response file template.");
    } else {
      std::string commandLine = command + "\"" + responseFile.Path() + "\"";
      app::WriteMsiLogLine("Setup.exe: Install eKSM command: " + commandLine);
      install::RunCommandAndWait(commandLine, message);
      sys.Sleep(kSettleAfterInstallMs);
    }
    responseFile.Remove();
  }

  std::string marker;
  if (ReadRegistryString(os::kHkeyLocalMachine, kIdentityComponentKey, "LocationPath", &marker)) {
    app::WriteMsiLogLine("Setup.exe: Install eKSM completed!");
    return 1;
  }
  app::WriteMsiLogLine("Setup.exe: Install eKSM failed!");
  EndSetupProcess();
}

}  // namespace components
