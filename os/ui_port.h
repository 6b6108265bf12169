// The launcher's own windows: its main window, its two dialogs and its wait box. These are
// the launcher's, not Windows' in general, so they have a port of their own beside
// os::System; the generic window calls they rely on (the message loop, PostWindowMessage,
// DestroyWindow, fonts) stay there. Win32UiPort (the product) and SimMachine (the tests)
// implement it.
//
// Texts are 8-bit strings in the ANSI code page; handles are os::System's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "os/resource_ids.h"
#include "os/system.h"

namespace os {

// The launcher's main window: what it shows, and the launcher's side of its messages.
struct MainWindowSpec {
  std::string caption;
  std::string bitmapPath;  // picture file, loaded scaled to a maximized window's client size
  std::string titleLine1;  // the product title, drawn over the picture
  std::string titleLine2;
};

class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  // Asked on every paint: whether the title is drawn over the picture.
  virtual bool TitleWanted() = 0;
  // A private message (kWmUser and above) posted to the window.
  virtual void OnUserMessage(std::uint32_t message, std::uintptr_t wParam,
                             std::intptr_t lParam) = 0;
  // The window is gone; the launcher's window object may delete itself.
  virtual void OnDestroyed() = 0;
};

// The launcher's dialogs (templates IDD_LANGUAGE and IDD_DATABASE of its resources): what they
// show. The launcher's logic decides the texts, the list and the initial choice; the port only
// shows the template, sets and reads its controls and answers the user's choice.
struct LanguageDialogSpec {
  std::string caption;     // the dialog's caption
  std::string prompt;      // static text IDC_PROMPT
  std::string okText;      // button IDOK
  std::string cancelText;  // button IDCANCEL
  // Combo box IDC_LANGUAGE_LIST, in list order (appended, never sorted).
  std::vector<std::string> items;
  int initialSelection = -1;  // the item selected at first; -1: none
  bool acceptAtOnce = false;  // ends with IDOK at once, as if OK had been pressed
};

struct DatabaseDialogSpec {
  std::string caption;
  std::string sqlText;               // radio button IDC_SQLSERVER (SAP on SQL Server)
  std::string oracleText;            // radio button IDC_ORACLE (SAP on Oracle)
  int checkedRadio = IDC_SQLSERVER;  // the radio button checked at first (the other is cleared)
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // --- The main window ---------------------------------------------------------------
  // Created minimized and hidden at once; 0 when it cannot be created. Its messages come
  // through os::System's message loop; os::System::DestroyWindow removes it.
  virtual Handle CreateMainWindow(const MainWindowSpec& shape, MainWindowEvents* events) = 0;
  // Paints the window at once (the paint message is sent, not posted).
  virtual void PaintWindowNow(Handle window) = 0;

  // --- Dialogs -----------------------------------------------------------------------
  // Template IDD_LANGUAGE, modal, without a parent window. Answers kIdOk or kIdCancel (also for the
  // system menu's close); after kIdOk *selectedIndex is the selected list item (-1: none).
  virtual int RunLanguageDialog(const LanguageDialogSpec& shape, int* selectedIndex) = 0;
  // Template IDD_DATABASE, modal, without a parent window. Answers kIdOk or kIdCancel; after kIdOk
  // *checkedRadio is the id of the checked radio button (IDC_SQLSERVER or IDC_ORACLE; 0:
  // neither).
  virtual int RunDatabaseDialog(const DatabaseDialogSpec& shape, int* checkedRadio) = 0;
  // The wait box (template IDD_WAITBOX): modeless, owned by the desktop window and shown at once
  // in the middle of the screen, on the calling thread (whose message pump serves it),
  // its text control showing `message` in `font` (0: the template's font). Answers its
  // window handle (0 when it cannot be made); os::System::DestroyWindow removes it.
  virtual Handle ShowWaitBox(const std::string& message, Handle font) = 0;
};

// The implementation in use, installed beside os::System by the same code (the product's
// entry point, a test's simulated machine).
UiPort& ui();
void SetUi(UiPort* port);
UiPort* CurrentUi();  // null before one is installed

}  // namespace os
