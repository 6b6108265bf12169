/*
 * Records, in order, what the launcher does through its ports while the simulated machine answers
 * every call. Each override forwards to the machine and appends one PlanEvent with ready-to-print
 * text; reads also keep their section and key so the check summary can find them. The event list
 * and the program-end note are guarded by mu_. GuardHeldElsewhere affects only the next
 * CreateMutex, and NoteProgramEnd is attached only while CreateProcess is starting a program.
 */
#include "tools/setupsim/plan_port.h"

#include "cls/status_message.h"

namespace setupsim {

namespace {

// Gives words for the four answers the plan shows; any other value prints as its number.
std::string AnswerName(int answer) {
  switch (answer) {
    case os::kIdOk:
      return "OK";
    case os::kIdCancel:
      return "Cancel";
    case os::kIdYes:
      return "Yes";
    case os::kIdNo:
      return "No";
  }
  return std::to_string(answer);
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// The machine serves as both forwarding targets and is also kept for the calls this class records
// itself.
PlanPort::PlanPort(os::SimMachine& machine) : ForwardingPort(machine, machine), machine_(machine) {}

// Returns a copy taken under the lock, so the caller can use it while the port keeps recording.
std::vector<PlanEvent> PlanPort::Events() const {
  std::lock_guard<std::mutex> lock(mu_);
  return events_;
}

void PlanPort::ClearEvents() {
  std::lock_guard<std::mutex> lock(mu_);
  events_.clear();
}

void PlanPort::Add(PlanEvent event) {
  std::lock_guard<std::mutex> lock(mu_);
  events_.push_back(std::move(event));
}

std::string PlanPort::ProfileString(const std::string& file, const std::string& section,
                                    const std::string& key, const std::string& defaultValue,
                                    std::size_t bufferSize) {
  // Recorded after the read, so the event shows the value actually returned, the default included;
  // the quotes around it let the check summary tell an empty string as "".
  std::string value = machine_.ProfileString(file, section, key, defaultValue, bufferSize);
  Add({PlanEvent::kRead, section, key,
       file + " [" + section + "] " + key + " = \"" + value + "\""});
  return value;
}

std::int32_t PlanPort::ProfileInt(const std::string& file, const std::string& section,
                                  const std::string& key, std::int32_t defaultValue) {
  std::int32_t value = machine_.ProfileInt(file, section, key, defaultValue);
  // Integer reads are recorded without quotes.
  Add({PlanEvent::kRead, section, key,
       file + " [" + section + "] " + key + " = " + std::to_string(value)});
  return value;
}

os::Handle PlanPort::CreateMutex(const std::string& name, bool initialOwner) {
  // If another setup was declared running, the machine is told another process holds this name
  // just before the launcher asks for it, so the guard's name need not be known in advance;
  // clearing the flag leaves later mutexes alone.
  Add({PlanEvent::kMutex, "", "", name});
  // The launcher's one mutex is its guard.
  if (guardHeldElsewhere_) machine_.HoldMutexElsewhere(name);
  guardHeldElsewhere_ = false;
  return machine_.CreateMutex(name, initialOwner);
}

int PlanPort::MessageBox(os::Handle owner, const std::string& text, const std::string& caption,
                         std::uint32_t flags) {
  int answer = machine_.MessageBox(owner, text, caption, flags);
  AddBox(text, caption, flags, answer);
  return answer;
}

int PlanPort::MessageBoxTimed(os::Handle owner, const std::string& text, const std::string& caption,
                              std::uint32_t flags, std::uint32_t timeoutMs) {
  int answer = machine_.MessageBoxTimed(owner, text, caption, flags, timeoutMs);
  // A box that timed out is left out of the record, but its answer still goes back to the caller.
  if (answer != os::kIdTimedOut) AddBox(text, caption, flags, answer);
  return answer;
}

void PlanPort::AddBox(const std::string& text, const std::string& caption, std::uint32_t flags,
                      int answer) {
  // The icon comes from bits 4 to 7 of the flags and the buttons from bits 0 to 3; any other icon
  // prints as no icon, and any other buttons as OK.
  const char* icon = (flags & 0xF0) == os::kMbIconError     ? "error"
                     : (flags & 0xF0) == os::kMbIconWarning ? "warning"
                                                            : "no icon";
  const char* buttons = (flags & 0x0F) == os::kMbYesNo      ? "Yes/No"
                        : (flags & 0x0F) == os::kMbOkCancel ? "OK/Cancel"
                                                            : "OK";
  Add({PlanEvent::kBox, "", "",
       "message box \"" + caption + "\" (" + icon + ", " + buttons + "): \"" + text + "\" -> " +
           AnswerName(answer)});
}

int PlanPort::RunLanguageDialog(const os::LanguageDialogSpec& shape, int* selectedIndex) {
  int answer = machine_.RunLanguageDialog(shape, selectedIndex);
  std::string text = "language dialog \"" + shape.caption + "\": \"" + shape.prompt +
                     "\" choices [" + Join(shape.items) + "]";
  if (shape.acceptAtOnce) text += ", accepted at once";
  text += " -> " + AnswerName(answer);
  // The chosen item is named only for OK with an index inside the list: choices [English, Deutsch]
  // with index 1 print -> OK "Deutsch".
  if (answer == os::kIdOk && *selectedIndex >= 0 &&
      *selectedIndex < static_cast<int>(shape.items.size()))
    text += " \"" + shape.items[static_cast<std::size_t>(*selectedIndex)] + "\"";
  Add({PlanEvent::kLanguageDialog, "", "", text});
  return answer;
}

int PlanPort::RunDatabaseDialog(const os::DatabaseDialogSpec& shape, int* checkedRadio) {
  int answer = machine_.RunDatabaseDialog(shape, checkedRadio);
  std::string text = "database dialog \"" + shape.caption + "\": (1113) \"" + shape.sqlText +
                     "\" / (1114) \"" + shape.oracleText + "\" -> " + AnswerName(answer);
  // On OK, radio 1114 means Oracle and any other value SQL.
  if (answer == os::kIdOk) text += *checkedRadio == 1114 ? " Oracle" : " SQL";
  Add({PlanEvent::kDatabaseDialog, "", "", text});
  return answer;
}

os::Handle PlanPort::CreateMainWindow(const os::MainWindowSpec& shape,
                                      os::MainWindowEvents* events) {
  os::Handle window = machine_.CreateMainWindow(shape, events);
  Add({PlanEvent::kWindow, "", "",
       "main window (hidden) \"" + shape.caption + "\", picture " + shape.bitmapPath});
  return window;
}

bool PlanPort::CreateProcess(const os::ProcessStart& start, os::ProcessInfo* info) {
  // The launch count before the call shows whether the machine recorded a new launch, which then
  // sits at index `before`.
  std::size_t before = machine_.Launches().size();
  {
    // Cleared under the lock, which is released before the machine's call: a NoteProgramEnd during
    // that call takes the same lock.
    std::lock_guard<std::mutex> lock(mu_);
    programEnd_.clear();
  }
  bool started = machine_.CreateProcess(start, info);
  // Without a working folder the process starts in the machine's current directory, which the step
  // names.
  std::string folder = start.workDir ? *start.workDir : machine_.CurrentDirectory() + " (current)";
  std::string text = "start " + start.commandLine + "\n      in " + folder;
  // A failed start reports the machine's last error; a start that recorded no launch gets no
  // program line.
  if (!started) {
    text += "\n      cannot start (error " + std::to_string(machine_.LastError()) + ")";
  } else if (machine_.Launches().size() > before) {
    text += "\n      program " + machine_.Launches()[before].programPath;
    std::lock_guard<std::mutex> lock(mu_);
    // Adds how the program ended, if NoteProgramEnd was called while it started.
    if (!programEnd_.empty()) text += "\n      " + programEnd_;
  }
  Add({PlanEvent::kProgram, "", "", text});
  return started;
}

void PlanPort::NoteProgramEnd(const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  programEnd_ = text;
}

bool PlanPort::ShellExecute(const std::string& file, const std::string& parameters,
                            const std::string& directory, int show, os::Handle* process) {
  bool started = machine_.ShellExecute(file, parameters, directory, show, process);
  Add({PlanEvent::kProgram, "", "",
       "shell-execute " + file + " " + parameters + "\n      in " + directory +
           (started ? "" : "\n      cannot start")});
  return started;
}

os::Handle PlanPort::ShowWaitBox(const std::string& message, os::Handle font) {
  // Recorded before the box is shown.
  Add({PlanEvent::kWaitBox, "", "", "wait box \"" + message + "\""});
  return machine_.ShowWaitBox(message, font);
}

bool PlanPort::WriteMailslot(const std::string& path, const std::string& message) {
  // Only messages that decode as status messages are recorded; every message is still written.
  if (std::optional<cls::StatusMessage> status = cls::DecodeStatus(message))
    Add({PlanEvent::kStatus, "", "", "status to " + path + ": " + cls::DescribeStatus(*status)});
  return machine_.WriteMailslot(path, message);
}

os::Handle PlanPort::LoadLibrary(const std::string& path) {
  os::Handle library = machine_.LoadLibrary(path);
  // A null handle means the plug-in could not be loaded, and the machine's last error is added.
  Add({PlanEvent::kLibrary, "", "",
       "load plug-in " + path +
           (library ? "" : " (cannot load, error " + std::to_string(machine_.LastError()) + ")")});
  return library;
}

}  // namespace setupsim
