/*
 * Builds the setup's main window from setup data: the title is the resolved product name, the
 * picture path is the launcher folder joined with setup.inf's Bitmap value, and the title is split
 * at its first line feed into two lines. CreateMainWindow must run first to get a handle. Until
 * then PaintNow does nothing, PostToWindow answers false, and DestroyFrame deletes the object at
 * once. The finished message destroys the frame and then posts the quit code. OnDestroyed clears
 * the application's pointer and deletes the object.
 */
#include "ui/main_window.h"

#include "core/catalogue.h"
#include "core/run_plan.h"
#include "fw/paths.h"
#include "fw/text.h"
#include "medium/medium.h"

namespace ui {

namespace {
constexpr std::size_t kTitleLineBuffer = 128;
// The picture's file name, relative to the launcher's folder: shorter than a full path.
constexpr std::size_t kBitmapValueBuffer = 256;
}  // namespace

std::string ReadTitle() { return app::ResolveProductName().name; }

std::string ReadBitmapPath() {
  os::System& sys = os::sys();
  std::string folder = fw::LauncherFolder();
  return folder + sys.ProfileString(folder + app::kSetupInfName, app::kSectionSetup,
                                    app::kKeyBitmap, "", kBitmapValueBuffer);
}

void SplitTitle(const std::string& title, std::string* line1, std::string* line2) {
  os::System& sys = os::sys();
  std::size_t cut = std::string::npos;
  for (std::size_t i = 0; i < title.size(); ++i) {
    // A lead byte's trail byte is skipped, so a trail byte equal to the line feed code never
    // splits a double-byte character.
    if (sys.IsDbcsLeadByte(static_cast<std::uint8_t>(title[i]))) {
      ++i;
    } else if (title[i] == '\n') {
      // For "AB\nCD" the cut is 2, giving "AB" and "CD". Without a line feed, the cut stays npos,
      // so line one is the whole title and line two is empty.
      cut = i;
      break;
    }
  }
  *line1 = fw::CutToBuffer(title.substr(0, cut), kTitleLineBuffer);
  *line2 = cut == std::string::npos ? std::string()
                                    : fw::CutToBuffer(title.substr(cut + 1), kTitleLineBuffer);
}

int CMainWnd::CreateMainWindow(const std::string& caption) {
  os::MainWindowSpec shape;
  shape.caption = caption;
  m_strTitle = ReadTitle();
  shape.bitmapPath = ReadBitmapPath();
  SplitTitle(m_strTitle, &shape.titleLine1, &shape.titleLine2);
  m_hWnd = os::ui().CreateMainWindow(shape, this);
  // 1 when the port answered a handle, 0 otherwise.
  return m_hWnd != 0 ? 1 : 0;
}

void CMainWnd::PaintNow() {
  if (m_hWnd != 0) os::ui().PaintWindowNow(m_hWnd);
}

bool CMainWnd::PostToWindow(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam) {
  return m_hWnd != 0 && os::sys().PostWindowMessage(m_hWnd, message, wParam, lParam);
}

void CMainWnd::DestroyFrame() {
  // With no window, or when destruction fails, OnDestroyed is called directly so the object is
  // still released.
  if (m_hWnd == 0 || !os::sys().DestroyWindow(m_hWnd)) OnDestroyed();
}

// The handlers below run inside the system's message dispatch: nothing may leave them as an
// exception (fw::CallMessageHandler).
bool CMainWnd::TitleWanted() {
  bool wanted = false;
  // If the lookup throws, wanted stays false.
  fw::CallMessageHandler([&wanted] {
    wanted = os::sys().ProfileInt(app::Plan().setupInfPath, app::kSectionSetup,
                                  app::kKeySetBmpTitle, app::kDefaultSetBmpTitle) != 0;
  });
  return wanted;
}

void CMainWnd::OnUserMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t) {
  if (message != kWmSetupFinished) return;
  fw::CallMessageHandler([this, wParam] {
    os::System& sys = os::sys();
    sys.Sleep(100);
    // DestroyFrame may delete this object, so afterwards only the local sys and the captured
    // wParam are used.
    DestroyFrame();
    sys.PostQuitMessage(static_cast<int>(wParam));
  });
}

void CMainWnd::OnDestroyed() {
  fw::Application* app = fw::App();
  // Cleared only when it points here, so the application never keeps a pointer to the deleted
  // window.
  if (app != nullptr && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
  delete this;
}

}  // namespace ui
