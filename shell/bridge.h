// The bridge: the window operations that quillmere asks of the user
// interface.  The shell and the interactive engine procedures see only this
// interface; a counterpart behind it does the work (a window on the desktop,
// or a script of user actions for unattended runs).
//
// Handles and integers are 16-bit.  Texts (up to 255 characters) go by value;
// a text result comes back alone, without padding.  After each operation
// BridgeStatus() tells whether it succeeded (0).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qm {

using Handle = int16_t;

// Window constants the shell uses.
inline constexpr int16_t WM_COMMAND = 0x0111;
inline constexpr int16_t WM_SYSCOMMAND = 0x0112;
inline constexpr int16_t SC_CLOSE = static_cast<int16_t>(0xF060);
inline constexpr int16_t LBN_DBLCLK = 2;
inline constexpr int16_t MB_OK = 0;
inline constexpr int16_t MB_YESNO = 4;
inline constexpr int16_t MB_TASKMODAL = 0x2000;
inline constexpr int16_t IDOK = 1;
inline constexpr int16_t IDYES = 6;
inline constexpr int16_t IDNO = 7;
inline constexpr int16_t DDL_READWRITE = 0;

// One window message.  extra[1] is the notification code of a control.
struct BridgeMessage {
  Handle window = 0;
  int16_t message = 0;  // 0: nothing pending
  int16_t id = 0;       // command or control identifier
  std::array<int16_t, 2> ignored{};
  std::array<int16_t, 4> extra{};
  std::string text;  // up to 32 characters
};

// The nine values of ListBoxInfo.  The shell uses first (the first item's
// index, always 0), count and selected (-1 when no item is selected).
struct ListBoxInfoValues {
  std::array<int16_t, 9> values{};
  int16_t first() const { return values[5]; }
  int16_t count() const { return values[6]; }
  int16_t selected() const { return values[7]; }
};

// The request of the file-open dialog, with its fields in order.  On success
// `file` holds the chosen file's name and BridgeStatus() is 0.
struct OpenFileNameRequest {
  Handle owner = 0;
  std::string filter;  // descriptions and patterns separated by "|"
  std::string custom_filter;
  int16_t filter_index = 0;
  std::string file;  // in: the buffer's text; out: the chosen name
  int16_t max_file = 64;
  std::string file_title;
  std::string initial_dir;
  std::string title;
  int16_t flags = 0;
  int16_t file_offset = 0;       // out
  int16_t extension_offset = 0;  // out
  std::string default_extension;
  int16_t last_out = 0;  // out
};

class Bridge {
 public:
  virtual ~Bridge() = default;

  // Status of the last operation: 0 for success.  After BridgeOpen, a status
  // above 0 means there is no connection (the bridge has told the user why).
  virtual int16_t BridgeStatus() = 0;
  // The last call before the program ends.
  virtual void BridgeClose() = 0;

  // Returns at once; message 0 when nothing is pending.
  virtual void BridgePeekMessage(BridgeMessage& message) = 0;
  // Lets the user interface run; waits for input rather than spinning.
  virtual void BridgeYield() = 0;

  virtual Handle CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                              int16_t height) = 0;
  virtual Handle OpenResourceScript(std::string_view file_name) = 0;
  virtual Handle LoadMenuFromScript(Handle script, int16_t reserved,
                                    std::string_view template_name) = 0;
  virtual void SetMenu(Handle menu) = 0;
  virtual Handle CreateDialogFromScript(Handle script, std::string_view template_name) = 0;
  // 1 lets the user work with the dialog, 0 takes it from the user.
  virtual void SetDialogAvailable(Handle dialog, int16_t available) = 0;
  virtual void RefreshWindow(Handle window) = 0;
  virtual Handle GetDlgItem(Handle dialog, int16_t identifier) = 0;

  virtual void SetWindowText(Handle control, std::string_view text) = 0;
  virtual std::string GetWindowText(Handle control) = 0;
  virtual void EditSetSel(Handle edit, int16_t start, int16_t end) = 0;
  virtual void EditReplaceSel(Handle edit, std::string_view text) = 0;

  virtual int16_t ListBoxAddString(Handle list, std::string_view text) = 0;
  virtual void ListBoxDeleteString(Handle list, int16_t index) = 0;
  virtual void ListBoxResetContent(Handle list) = 0;
  virtual std::string ListBoxGetText(Handle list, int16_t index) = 0;
  virtual void ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) = 0;
  virtual ListBoxInfoValues ListBoxInfo(Handle list) = 0;

  virtual int16_t MessageBox(Handle owner, std::string_view text, std::string_view caption,
                             int16_t style) = 0;
  virtual void GetOpenFileName(OpenFileNameRequest& request) = 0;
};

// The resource scripts quillmere reads at start: the menu's and the work
// dialog's.  The script counterpart's transcript never overwrites them.
inline constexpr const char* kMenuScriptName = "QMMENU.RC";
inline constexpr const char* kDialogScriptName = "qmmndlg.rc";

// Opens the connection under the application name, choosing the counterpart:
// the script counterpart when QLM_SCRIPT is set, the window counterpart when a
// display is available, otherwise a refused connection (BridgeStatus() 1, one
// line on standard error).  Never returns null.  Defined by the bridge kit.
std::unique_ptr<Bridge> BridgeOpen(std::string_view name, int16_t mode);

}  // namespace qm
