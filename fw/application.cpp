/*
 * Keeps the process's application object in a file-scope pointer that each constructor takes over,
 * runs its start-up, message loop and exit step, and cuts the program name off a command line.
 * Handler failures and message boxes reach the application through App(), which is null before
 * construction and after the current object's destruction.
 */
#include "fw/application.h"

namespace fw {

namespace {
Application* g_app = nullptr;
}

Application::Application() { g_app = this; }

Application::~Application() {
  // A later Application may already hold the pointer; it is left alone.
  if (g_app == this) g_app = nullptr;
}

int Application::Run(const std::string& commandLine) {
  os::System& sys = os::sys();
  m_lpCmdLine = commandLine;
  m_nThreadID = sys.CurrentThreadId();
  if (InitInstance()) sys.RunMessageLoop();
  // Cleared before DestroyFrame, which by default deletes the frame, so m_pMainWnd never names a
  // deleted window.
  if (m_pMainWnd != nullptr) {
    FrameWindow* window = m_pMainWnd;
    m_pMainWnd = nullptr;
    window->DestroyFrame();
  }
  return ExitInstance();
}

int Application::Run() { return Run(ProgramArguments(os::sys().CommandLine())); }

std::string ProgramArguments(const std::string& commandLine) {
  os::System& sys = os::sys();
  const std::size_t size = commandLine.size();
  auto isBlank = [&](std::size_t i) { return commandLine[i] == ' ' || commandLine[i] == '\t'; };
  // One character from i: two bytes for a lead byte that has its trail byte.
  auto next = [&](std::size_t i) {
    bool lead = sys.IsDbcsLeadByte(static_cast<std::uint8_t>(commandLine[i]));
    return (lead && i + 1 < size) ? i + 2 : i + 1;
  };

  std::size_t i = 0;
  // E.g. `"C:\a b\setup.exe"  /q` skips to the closing quote, then the blanks, giving "/q".
  if (size > 0 && commandLine[0] == '"') {
    i = 1;
    while (i < size && commandLine[i] != '"') i = next(i);
    // With no closing quote the whole line is the name, giving "".
    if (i < size) ++i;  // the closing quote
  } else {
    while (i < size && !isBlank(i)) i = next(i);
  }
  while (i < size && isBlank(i)) ++i;
  return commandLine.substr(i);
}

Application* App() { return g_app; }

long CallMessageHandler(const std::function<void()>& handler) {
  try {
    handler();
    return 0;
  } catch (...) {
    Application* app = App();
    return app != nullptr ? app->ProcessWndProcException() : 0;
  }
}

int AppMessageBox(const std::string& text, std::uint32_t flags) {
  Application* app = App();
  os::Handle owner = (app && app->m_pMainWnd) ? app->m_pMainWnd->WindowHandle() : 0;
  return os::sys().MessageBox(owner, text, app ? app->m_pszAppName : std::string(), flags);
}

os::Handle BeginThread(std::function<std::uint32_t()> body, int priority) {
  return os::sys().StartThread(std::move(body), priority);
}

}  // namespace fw
