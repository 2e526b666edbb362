// The window counterpart of the bridge: quillmere's windows on the desktop,
// made with the toolkit.  The main window holds the menu bar and, in its
// client area, the dialogs; its close button asks the program (a close
// request in the message queue) rather than closing.  Menu items, buttons
// and list boxes that report double-clicks put WM_COMMAND messages into the
// queue, which BridgePeekMessage empties one message at a time.
//
// The handles, texts, selections and items, and the status of each
// operation, are the model's (windowmodel.h), which the script counterpart
// keeps too, so a run on the desktop and a run from a script behave alike;
// this counterpart shows the model in widgets and takes the user's typing
// and choices into it.  A withdrawn
// dialog stays visible: its list boxes still scroll, but it takes no typing
// or clicks and sends no messages.  A dialog offered again holds the user as
// a modal one would: until it is withdrawn the main window's menu bar and
// close button are greyed.
//
// What the program writes to its console is shown in the main window's
// status line as well.  Should the program end on a console line, with no
// box after it, while standard output is not a terminal (started from a
// desktop menu, say), that line is shown in a notice before the windows go.
// A resource script that cannot be found or read is reported in a notice
// too.
#pragma once

#include <QApplication>
#include <QPointer>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "bridge/windowbridge.h"
#include "bridge/windowmodel.h"
#include "files/console.h"
#include "shell/bridge.h"

class QLabel;
class QMainWindow;
class QMdiArea;

namespace qm {

class DesktopBridge : public Bridge {
 public:
  // Works in the running application: `application` when given (the
  // program's own, which the bridge then owns), otherwise the one that runs
  // already (a test's).  Resource scripts are looked for in
  // `resource_folders`; problems with them are written to `errors`.  When
  // `watch_console` is given, the bridge hands it its console observer for
  // its lifetime (and null at its end).
  DesktopBridge(std::unique_ptr<QApplication> application, std::ostream& errors,
                std::vector<std::string> resource_folders, ConsoleWatch watch_console = nullptr);
  ~DesktopBridge() override;

  int16_t BridgeStatus() override { return model_.status(); }
  void BridgeClose() override;
  void BridgePeekMessage(BridgeMessage& message) override;
  void BridgeYield() override;
  Handle CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                      int16_t height) override;
  Handle OpenResourceScript(std::string_view file_name) override;
  Handle LoadMenuFromScript(Handle script, int16_t reserved,
                            std::string_view template_name) override;
  void SetMenu(Handle menu) override;
  Handle CreateDialogFromScript(Handle script, std::string_view template_name) override;
  void SetDialogAvailable(Handle dialog, int16_t available) override;
  void RefreshWindow(Handle window) override;
  Handle GetDlgItem(Handle dialog, int16_t identifier) override;
  void SetWindowText(Handle control, std::string_view text) override;
  std::string GetWindowText(Handle control) override;
  void EditSetSel(Handle edit, int16_t start, int16_t end) override;
  void EditReplaceSel(Handle edit, std::string_view text) override;
  int16_t ListBoxAddString(Handle list, std::string_view text) override;
  void ListBoxDeleteString(Handle list, int16_t index) override;
  void ListBoxResetContent(Handle list) override;
  std::string ListBoxGetText(Handle list, int16_t index) override;
  void ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) override;
  ListBoxInfoValues ListBoxInfo(Handle list) override;
  int16_t MessageBox(Handle owner, std::string_view text, std::string_view caption,
                     int16_t style) override;
  void GetOpenFileName(OpenFileNameRequest& request) override;

  // The widget that `handle` names: the main window, a dialog's frame, a
  // control; null for menus and unknown handles.
  QWidget* WidgetOf(Handle handle) const;

 private:
  class ConsoleView : public console::Observer {
   public:
    explicit ConsoleView(DesktopBridge& bridge) : bridge_(bridge) {}
    void ConsoleLine(std::string_view line) override { bridge_.ShowConsoleLine(line); }

   private:
    DesktopBridge& bridge_;
  };

  void ShowConsoleLine(std::string_view line);
  // A notice with one OK button, titled as the main window.
  void Notify(std::string_view text);
  // After a box or the file dialog: the main window is active again, with
  // the focus where it was.
  void ReturnToMainWindow();
  // Greys (true) or restores the main window's menu bar and close button.
  void HoldMainWindow(bool hold);
  // Queues a message; for a list box's double-click (`list`), with the item
  // selected at that moment.
  void Post(Handle window, int16_t message, int16_t id, int16_t code, Handle list = 0);
  int16_t SelectedRow(Handle list) const;
  void Keep(Handle handle, QWidget* widget);
  void BuildDialog(Handle dialog, const DialogTemplate& tmpl);
  void ConnectControl(Handle control);
  // Takes the user's typing and selection in `edit` into its record.
  void ReadEdit(Window& edit);
  // Shows the record of `edit` (its text and selection) in the control.
  void ShowEdit(const Window& edit);
  QWidget* BoxOwner() const;

  std::unique_ptr<QApplication> application_;  // first: it goes last
  std::ostream& errors_;
  ConsoleWatch watch_console_;
  ConsoleView console_view_{*this};
  QLabel* console_line_ = nullptr;  // in the main window's status line
  std::deque<QString> recent_lines_;
  std::string unanswered_line_;  // the last console line, with no box after it
  bool line_unanswered_ = false;
  Handle holding_dialog_ = 0;  // the offered dialog that holds the main window
  bool closable_ = true;
  WindowModel model_;                       // what each handle names
  std::vector<QPointer<QWidget>> widgets_;  // handle h at index h - 1
  std::vector<std::unique_ptr<QWidget>> top_levels_;
  QMainWindow* main_window_ = nullptr;
  QMdiArea* client_area_ = nullptr;
  struct Posted {
    BridgeMessage message;
    Handle list = 0;  // a double-click's list box
    int16_t selected = -1;
  };
  std::deque<Posted> queue_;
  Posted taken_;  // the message BridgePeekMessage handed out last
  bool closed_ = false;
};

}  // namespace qm
