// The launcher's ports in a setupsim run: the scenario's simulated machine answers every
// call (its facts, files, registry, programs), and this port keeps an ordered record of
// what the launcher did on it (reads that mark its steps, boxes, dialogs, programs,
// statuses), so that the plan can be told in the order it happened.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "os/sim/sim_machine.h"
#include "tools/setupsim/forwarding_port.h"

namespace setupsim {

struct PlanEvent {
  enum Kind {
    kRead,
    kMutex,
    kBox,
    kLanguageDialog,
    kDatabaseDialog,
    kWindow,
    kProgram,
    kWaitBox,
    kStatus,
    kLibrary
  };
  Kind kind;
  std::string section;  // kRead: section and key read
  std::string key;
  std::string text;  // what it is about, ready to print
};

class PlanPort : public ForwardingPort {
 public:
  // The port of a run on `machine`, which it uses for the machine's facts and outlives.
  explicit PlanPort(os::SimMachine& machine);
  os::SimMachine& Machine() { return machine_; }

  std::vector<PlanEvent> Events() const;
  void ClearEvents();
  // Another setup of the product is running: it holds the launcher's single-instance guard,
  // by whatever name the launcher gives it, before the launcher asks for it.
  void GuardHeldElsewhere() { guardHeldElsewhere_ = true; }

  std::string ProfileString(const std::string& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue,
                            std::size_t bufferSize) override;
  std::int32_t ProfileInt(const std::string& file, const std::string& section,
                          const std::string& key, std::int32_t defaultValue) override;
  os::Handle CreateMutex(const std::string& name, bool initialOwner) override;
  int MessageBox(os::Handle owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  // A box that closes itself is recorded as any box is, unless no one answered it.
  int MessageBoxTimed(os::Handle owner, const std::string& text, const std::string& caption,
                      std::uint32_t flags, std::uint32_t timeoutMs) override;
  int RunLanguageDialog(const os::LanguageDialogSpec& shape, int* selectedIndex) override;
  int RunDatabaseDialog(const os::DatabaseDialogSpec& shape, int* checkedRadio) override;
  os::Handle CreateMainWindow(const os::MainWindowSpec& shape,
                              os::MainWindowEvents* events) override;
  bool CreateProcess(const os::ProcessStart& start, os::ProcessInfo* info) override;
  bool ShellExecute(const std::string& file, const std::string& parameters,
                    const std::string& directory, int show, os::Handle* process) override;
  os::Handle ShowWaitBox(const std::string& message, os::Handle font) override;
  bool WriteMailslot(const std::string& path, const std::string& message) override;
  os::Handle LoadLibrary(const std::string& path) override;

  // How the program being started ended and why, told with its start.
  void NoteProgramEnd(const std::string& text);

 private:
  void Add(PlanEvent event);
  void AddBox(const std::string& text, const std::string& caption, std::uint32_t flags, int answer);
  os::SimMachine& machine_;
  mutable std::mutex mu_;
  std::vector<PlanEvent> events_;
  std::string programEnd_;  // of the program CreateProcess is starting
  bool guardHeldElsewhere_ = false;
};

}  // namespace setupsim
