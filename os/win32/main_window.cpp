// The launcher's main window: a frame window that shows the medium's picture (loaded at
// the client size of a maximized window, with its palette for 8-bit pictures) and the
// product title over it. It is created minimized and hidden at once.
#include "os/win32/win32_api.h"
#include "os/win32/win32_ui_port.h"

namespace os {

using win32::FromWin;

namespace {

constexpr const char* kMainWindowClass = "SetupLauncherMainWindow";
constexpr int kMainIconResource = 1;
// WS_MINIMIZE creates the window minimized, and CreateMainWindow then hides it.
constexpr DWORD kMainWindowStyle =
    WS_OVERLAPPED | WS_MINIMIZE | WS_BORDER | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// There is one record per window. CreateMainWindow makes it, and the window procedure reaches it
// through GWLP_USERDATA. `bitmap` and `palette` are made at WM_CREATE and deleted at WM_DESTROY.
struct MainWindow {
  MainWindowSpec shape;
  MainWindowEvents* events = nullptr;
  HBITMAP bitmap = nullptr;
  HPALETTE palette = nullptr;
  bool created = false;  // CreateWindowEx has returned: the window owns this record
};

// Builds a 256-entry logical palette from the DIB section's colour table, which GetDIBColorTable
// reads only while the bitmap is selected into a DC. Entries past `count` stay black: a 16-colour
// picture gives 16 colours and 240 black entries.
HPALETTE PaletteFromColourTable(HBITMAP bitmap) {
  HDC screen = ::GetDC(nullptr);
  // Only a compatible memory DC is needed, so the screen DC is released right away.
  HDC memory = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ previous = ::SelectObject(memory, bitmap);
  RGBQUAD table[256] = {};
  UINT count = ::GetDIBColorTable(memory, 0, 256, table);
  struct {
    WORD version;
    WORD entries;
    PALETTEENTRY colours[256];
  } logical = {0x300, 256, {}};
  for (UINT i = 0; i < 256; ++i) {
    if (i < count) {
      logical.colours[i].peRed = table[i].rgbRed;
      logical.colours[i].peGreen = table[i].rgbGreen;
      logical.colours[i].peBlue = table[i].rgbBlue;
    }
    logical.colours[i].peFlags = 0;
  }
  HPALETTE palette = ::CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  // The previous bitmap went back into the memory DC before it was deleted, so the picture is not
  // left selected there.
  return palette;
}

void LoadPicture(MainWindow* w) {
  // The picture is loaded from the file at SM_CXFULLSCREEN by SM_CYFULLSCREEN, the client size of
  // a maximized window, so painting copies it one to one. As a DIB section it keeps the colour
  // table the palette is built from.
  w->bitmap = static_cast<HBITMAP>(::LoadImageA(
      nullptr, w->shape.bitmapPath.c_str(), IMAGE_BITMAP, ::GetSystemMetrics(SM_CXFULLSCREEN),
      ::GetSystemMetrics(SM_CYFULLSCREEN), LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
  if (w->bitmap == nullptr) return;
  BITMAP info = {};
  ::GetObjectA(w->bitmap, sizeof info, &info);
  // Planes times bits per pixel gives the colour depth: 1 × 8 is 8 and gets a palette, while 1 ×
  // 24 does not. A picture that fails to load leaves both handles null.
  if (info.bmPlanes * info.bmBitsPixel <= 8) w->palette = PaletteFromColourTable(w->bitmap);
}

void RealizeOwnPalette(HWND hwnd, MainWindow* w) {
  if (w->palette == nullptr) return;
  HDC dc = ::GetDC(hwnd);
  // The palette is selected as a foreground palette and restored at once. Realizing it maps its
  // colours into the system palette, and a repaint is asked for only when some entry changed.
  HPALETTE previous = ::SelectPalette(dc, w->palette, FALSE);
  UINT changed = ::RealizePalette(dc);
  ::SelectPalette(dc, previous, FALSE);
  ::ReleaseDC(hwnd, dc);
  if (changed != GDI_ERROR && changed > 0) ::InvalidateRect(hwnd, nullptr, TRUE);
}

// Two lines, 20 points bold italic: a black shadow first, then the white text.
void DrawTitle(HDC dc, const std::string& line1, const std::string& line2) {
  // Twice the dialog frame size serves both as the shadow offset and as part of the margin.
  int cx = 2 * ::GetSystemMetrics(SM_CXDLGFRAME);
  int cy = 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
  // On a system with double-byte character support the font asks for SHIFTJIS_CHARSET, otherwise
  // for ANSI_CHARSET.
  BYTE charset = ::GetSystemMetrics(SM_DBCSENABLED) ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  // A negative height asks for the character height. At 96 pixels per inch, 20 points is
  // MulDiv(20, 96, 72) = 27, so the height is -27. The width works out to 0, which lets the font
  // mapper choose. Weight 700 is bold, and the italic flag is set.
  HFONT font = ::CreateFontA(-::MulDiv(20, ::GetDeviceCaps(dc, LOGPIXELSY), 72),
                             -::MulDiv(0, ::GetDeviceCaps(dc, LOGPIXELSX), 72), 0, 0, 700, TRUE,
                             FALSE, FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, nullptr);
  HGDIOBJ previousFont = ::SelectObject(dc, font);
  int previousMode = ::SetBkMode(dc, TRANSPARENT);
  COLORREF previousColour = ::SetTextColor(dc, RGB(0, 0, 0));
  TEXTMETRICA metrics = {};
  ::GetTextMetricsA(dc, &metrics);
  int h = metrics.tmHeight;
  int x = cx + 50;
  // The black shadow is drawn cy lower, with the second line also cx to the right. The white text
  // then goes at x, y, so only the shadow's edge shows.
  int y = cy + 32;
  ::TextOutA(dc, x, y + cy, line1.c_str(), static_cast<int>(line1.size()));
  ::TextOutA(dc, x + cx, y + h + cy, line2.c_str(), static_cast<int>(line2.size()));
  ::SetTextColor(dc, RGB(255, 255, 255));
  ::TextOutA(dc, x, y, line1.c_str(), static_cast<int>(line1.size()));
  ::TextOutA(dc, x, y + h, line2.c_str(), static_cast<int>(line2.size()));
  ::SetBkMode(dc, previousMode);
  ::SelectObject(dc, previousFont);
  ::SetTextColor(dc, previousColour);
  ::DeleteObject(font);
}

// The palette is selected and realized before the copy, so an 8-bit picture shows its own colours,
// and it is put back before the title is drawn. The picture is copied from its top-left corner
// over the whole client area.
void Paint(HWND hwnd, MainWindow* w) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  HPALETTE previousPalette = nullptr;
  if (w->palette != nullptr) {
    previousPalette = ::SelectPalette(dc, w->palette, FALSE);
    ::RealizePalette(dc);
  }
  RECT client;
  ::GetClientRect(hwnd, &client);
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ previousBitmap = w->bitmap ? ::SelectObject(memory, w->bitmap) : nullptr;
  ::BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
           memory, 0, 0, SRCCOPY);
  if (previousPalette != nullptr) ::SelectPalette(dc, previousPalette, FALSE);
  // The title is drawn only when the events object asks for it, and this is asked again on every
  // paint.
  if (w->events->TitleWanted()) DrawTitle(dc, w->shape.titleLine1, w->shape.titleLine2);
  // The picture is deselected before the memory DC is deleted.
  if (previousBitmap != nullptr) ::SelectObject(memory, previousBitmap);
  ::DeleteDC(memory);
  ::EndPaint(hwnd, &ps);
}

LRESULT CALLBACK MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no record and get default handling.
  auto* w = reinterpret_cast<MainWindow*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_NCCREATE) {
    // The record comes from the last argument of CreateWindowExA in CreateMainWindow and is stored
    // in the window for every later message.
    w = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
  }
  if (w == nullptr) return ::DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      LoadPicture(w);
      ::EnableMenuItem(::GetSystemMenu(hwnd, FALSE), 6, MF_BYPOSITION | MF_GRAYED);
      return 0;
    case WM_PAINT:
      Paint(hwnd, w);
      return 0;
    case WM_PALETTECHANGED:
      // A palette change this window caused itself is skipped, because realizing again on it would
      // start another change and loop.
      if (reinterpret_cast<HWND>(wParam) != hwnd) RealizeOwnPalette(hwnd, w);
      break;
    case WM_QUERYNEWPALETTE:
      RealizeOwnPalette(hwnd, w);
      break;
    case WM_DESTROY:
      // The GDI objects are freed here. The record itself stays until WM_NCDESTROY, the window's
      // last message.
      if (w->palette) ::DeleteObject(w->palette);
      if (w->bitmap) ::DeleteObject(w->bitmap);
      w->palette = nullptr;
      w->bitmap = nullptr;
      break;
    case WM_NCDESTROY: {
      ::SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
      if (!w->created) return 0;  // creation failed: the creator frees the record
      // The events pointer is kept before the record is deleted, because OnDestroyed runs
      // afterwards. The user data was already cleared, so any message during the call gets default
      // handling.
      MainWindowEvents* events = w->events;
      delete w;
      events->OnDestroyed();
      return 0;
    }
    default:
      // Messages from WM_USER up to 0x7FFF go to the events object and are answered with 0. All
      // others fall through to DefWindowProc.
      if (message >= WM_USER && message < 0x8000) {
        w->events->OnUserMessage(message, wParam, lParam);
        return 0;
      }
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

bool RegisterMainWindowClass() {
  HINSTANCE instance = ::GetModuleHandleA(nullptr);
  WNDCLASSA existing;
  // A class this module has already registered is reused, so a second window or a repeated call
  // does not fail.
  if (::GetClassInfoA(instance, kMainWindowClass, &existing)) return true;
  WNDCLASSA wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = ::LoadIconA(instance, MAKEINTRESOURCEA(kMainIconResource));
  wc.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // There is no background brush, so nothing is erased before WM_PAINT covers the client area with
  // the picture.
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kMainWindowClass;
  return ::RegisterClassA(&wc) != 0;
}

}  // namespace

Handle Win32UiPort::CreateMainWindow(const MainWindowSpec& shape, MainWindowEvents* events) {
  if (!RegisterMainWindowClass()) return 0;
  // The record is owned here until CreateWindowExA returns a window. From then on, the window
  // deletes it at WM_NCDESTROY.
  auto* w = new MainWindow{shape, events};
  HWND hwnd = ::CreateWindowExA(0, kMainWindowClass, shape.caption.c_str(), kMainWindowStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                nullptr, ::GetModuleHandleA(nullptr), w);
  if (hwnd == nullptr) {
    delete w;  // a window that failed in creation never reaches its last message
    return 0;
  }
  // The flag is set only now, so a WM_NCDESTROY during a failed creation leaves the record to the
  // delete above.
  w->created = true;
  ::ShowWindow(hwnd, SW_HIDE);
  return FromWin(hwnd);
}

// Sends WM_PAINT straight to the window procedure, so the picture and title are drawn before this
// returns, without waiting in the message queue.
void Win32UiPort::PaintWindowNow(Handle window) {
  ::SendMessageA(reinterpret_cast<HWND>(window), WM_PAINT, 0, 0);
}

}  // namespace os
