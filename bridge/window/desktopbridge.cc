/*
 * Carries out the program's window calls on Qt widgets. Most operations go to model_ first, which
 * checks the handle, keeps texts, items and status, and says what changed; only then is the widget
 * brought into line. What the user does travels the other way: signals call Post, which fills
 * queue_, and the program takes one message at a time with BridgePeekMessage and waits in
 * BridgeYield. Handles lead to widgets through Keep and WidgetOf, so a widget must be kept before
 * anything looks it up.
 */
#include "bridge/window/desktopbridge.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <system_error>

#include "bridge/window/bytetext.h"
#include "bridge/window/dialogwidgets.h"
#include "bridge/window/filedialog.h"
#include "bridge/window/menubuilder.h"
#include "bridge/window/messagebox.h"

namespace qm {

namespace {

// CreateWindow's "let the window system choose".
constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);
// The console lines the status line's tip recalls.
constexpr size_t kRecentLines = 12;

// Its close button asks the program, which decides (the exit question).
class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(std::function<void()> close_requested)
      : close_requested_(std::move(close_requested)) {}

 protected:
  // Ignoring the event keeps the window open whatever the callback does. It disappears when
  // BridgeClose hides it or the bridge is destroyed.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    close_requested_();
  }

 private:
  std::function<void()> close_requested_;
};

// A dialog goes only when the program ends: the user cannot close it.
class DialogWindow : public DialogClient {
 protected:
  void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The frame of a dialog in the main window: dragged, it stays inside the
// client area, so that it cannot be lost out of sight.
class DialogFrame : public QMdiSubWindow {
 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    // The base class moves the frame first; the lines below then pull it back if it went too far.
    QMdiSubWindow::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) == 0 || parentWidget() == nullptr) return;
    // In an area 600 wide, a frame 200 wide may have x from 0 to 400, so 450 becomes 400. A frame
    // larger than the area has negative room, which qMax turns into 0, and it stays at the top
    // left.
    const QSize room = parentWidget()->size() - size();
    const QPoint at(qBound(0, x(), qMax(0, room.width())), qBound(0, y(), qMax(0, room.height())));
    if (at != pos()) move(at);
  }
};

// In a list that has the focus, the first item is current as soon as there
// is one, so that the keys act on it at once.
void ShowFirstItemCurrent(QListWidget* list) {
  // A row that is already current is left alone, so adding items does not undo the user's choice.
  if (list->count() > 0 && list->currentRow() < 0 && list->window()->focusWidget() == list &&
      list->selectionMode() != QAbstractItemView::NoSelection) {
    list->setCurrentRow(0);
  }
}

}  // namespace

// `application` may be null when the caller has its own QApplication. `errors` is used for as long
// as the bridge lives.
DesktopBridge::DesktopBridge(std::unique_ptr<QApplication> application, std::ostream& errors,
                             std::vector<std::string> resource_folders, ConsoleWatch watch_console)
    : application_(std::move(application)),
      errors_(errors),
      watch_console_(watch_console),
      model_(std::move(resource_folders), errors) {
  // Hands out a pointer to a member, which is why the destructor passes null before anything is
  // taken down.
  if (watch_console_ != nullptr) watch_console_(&console_view_);
}

DesktopBridge::~DesktopBridge() {
  if (watch_console_ != nullptr) watch_console_(nullptr);
  // The program ends on a console line without closing: someone who started
  // it from a desktop would see the window vanish without a word.
  if (!closed_ && line_unanswered_ && !isatty(STDOUT_FILENO) && BoxOwner() != nullptr) {
    // ShowConsoleLine marks a line as unanswered, and MessageBox and GetOpenFileName clear the
    // mark. So a line is shown here only if neither of them came after it.
    Notify(unanswered_line_);
  }
  // The windows go before the application that shows them.
  top_levels_.clear();
}

void DesktopBridge::ShowConsoleLine(std::string_view line) {
  // Noted before the check for the label, so that a line written before there is a main window is
  // still remembered for the destructor.
  unanswered_line_ = line;
  line_unanswered_ = true;
  if (console_line_ == nullptr) return;
  const QString shown = ToDisplay(line);
  console_line_->setText(shown);
  recent_lines_.push_back(shown);
  // The thirteenth line pushes out the oldest, so the tip shows the last twelve, oldest first.
  if (recent_lines_.size() > kRecentLines) recent_lines_.pop_front();
  QStringList tip(recent_lines_.begin(), recent_lines_.end());
  console_line_->setToolTip(tip.join(u'\n'));
}

// Waits for the user's answer. The title goes back through FromDisplay because RunMessageBox takes
// the program's bytes; before there is a main window a fixed title serves.
void DesktopBridge::Notify(std::string_view text) {
  const std::string title =
      main_window_ != nullptr ? FromDisplay(main_window_->windowTitle()) : "Quillmere";
  RunMessageBox(BoxOwner(), text, title, MB_TASKMODAL + MB_OK);
}

void DesktopBridge::ReturnToMainWindow() {
  // Without a window manager nothing else gives the keyboard back.
  if (BoxOwner() != nullptr) main_window_->activateWindow();
}

// While a dialog is offered, the menu is disabled and closable_ is false. The close callback made
// in CreateWindow checks closable_, so a close request that arrives without the button is dropped
// as well.
void DesktopBridge::HoldMainWindow(bool hold) {
  if (main_window_ == nullptr) return;
  if (main_window_->menuBar() != nullptr) main_window_->menuBar()->setEnabled(!hold);
  closable_ = !hold;
  // Set on the window system's window, which takes it as it is shown.
  if (QWindow* window = main_window_->windowHandle()) {
    // Only the flags of the QWindow are changed here. Those of the widget stay as they were, so
    // releasing the hold can copy them back.
    Qt::WindowFlags flags = window->flags();
    if (hold) {
      flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
               Qt::WindowMinMaxButtonsHint;
      flags &= ~Qt::WindowCloseButtonHint;
    } else {
      flags = main_window_->windowFlags();
    }
    window->setFlags(flags);
  }
}

// Queues a message for BridgePeekMessage. `list` is 0 except for a double-click in a list box.
void DesktopBridge::Post(Handle window, int16_t message, int16_t id, int16_t code, Handle list) {
  Posted p;
  p.message.window = window;
  p.message.message = message;
  p.message.id = id;
  p.message.extra[1] = code;
  if (list != 0) {
    p.list = list;
    // The selection is recorded now because the user may move it before the program takes the
    // message; ListBoxInfo reports the recorded row.
    p.selected = SelectedRow(list);
  }
  queue_.push_back(std::move(p));
}

// `list` must be the handle of a list box that has its widget. Gives -1 when nothing is selected.
int16_t DesktopBridge::SelectedRow(Handle list) const {
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  QModelIndexList chosen = widget->selectionModel()->selectedIndexes();
  return chosen.isEmpty() ? int16_t{-1} : static_cast<int16_t>(chosen.front().row());
}

// Handle n is kept at index n - 1. Menus have handles but no widget, so gaps arise: with main
// window 1, menu 2 and dialog 3, the entry for 2 stays null.
void DesktopBridge::Keep(Handle handle, QWidget* widget) {
  size_t index = static_cast<size_t>(handle) - 1;
  if (widgets_.size() <= index) widgets_.resize(index + 1);
  widgets_[index] = widget;
}

// Null for 0, negative numbers, handles past the last one kept and handles without a widget.
QWidget* DesktopBridge::WidgetOf(Handle handle) const {
  if (handle < 1 || static_cast<size_t>(handle) > widgets_.size()) return nullptr;
  return widgets_[static_cast<size_t>(handle) - 1].data();
}

// A hidden or missing main window gives null, so boxes then open without an owner.
QWidget* DesktopBridge::BoxOwner() const {
  return main_window_ != nullptr && main_window_->isVisible() ? main_window_ : nullptr;
}

// The windows are hidden, not destroyed, so handles still lead to their widgets afterwards. With
// closed_ set, BridgePeekMessage gives empty messages and BridgeYield returns at once.
void DesktopBridge::BridgeClose() {
  model_.Succeed();
  closed_ = true;
  queue_.clear();
  for (const std::unique_ptr<QWidget>& w : top_levels_) w->hide();
}

void DesktopBridge::BridgePeekMessage(BridgeMessage& message) {
  message = BridgeMessage{};
  model_.Succeed();
  // Asking for the next message ends the answer to the previous one, so from here on ListBoxInfo
  // reads the live selection again.
  taken_ = Posted{};
  if (closed_) return;
  // Handling the events may call Post, so this comes before the look at the queue. If nothing was
  // posted, the program gets the empty message set above.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (queue_.empty()) return;
  taken_ = queue_.front();
  queue_.pop_front();
  message = taken_.message;
}

void DesktopBridge::BridgeYield() {
  model_.Succeed();
  // With a message already waiting, sleeping here would hold it back until the user did something
  // else.
  if (closed_ || !queue_.empty()) return;
  // Sleeps until the user (or the window system) does something.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

Handle DesktopBridge::CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                                   int16_t height) {
  Handle h = model_.CreateWindow(title);
  // Closing is only a message to the program. closable_ is read when the user asks, not when the
  // window is made.
  auto window = std::make_unique<MainWindow>([this, h] {
    if (closable_) Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  window->setObjectName(QStringLiteral("window_%1").arg(h));
  window->setWindowTitle(ToDisplay(title));
  // The dialogs live in the client area, placed from its top left corner.
  auto* area = new QMdiArea(window.get());
  area->setBackground(window->palette().window().color().darker(112));
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  window->setCentralWidget(area);
  // Only the first window gets the status line, and below it becomes main_window_, whose client
  // area holds the dialogs.
  if (main_window_ == nullptr) {
    // The console's last line, and the ones before it in its tip.
    console_line_ = new QLabel(window.get());
    console_line_->setObjectName(QStringLiteral("console_line"));
    console_line_->setTextFormat(Qt::PlainText);
    window->statusBar()->addWidget(console_line_, 1);
  }
  // A default x leaves the place to the toolkit, and y is then not used. The size is set only when
  // width and height are both positive.
  if (x != CW_USEDEFAULT) window->move(x, y);
  if (width != CW_USEDEFAULT && width > 0 && height > 0) window->resize(width, height);
  window->show();
  // Takes the keyboard: without a window manager nothing else would give it.
  window->activateWindow();
  Keep(h, window.get());
  if (main_window_ == nullptr) {
    main_window_ = window.get();
    client_area_ = area;
  }
  // Ownership passes to top_levels_ and `window` is empty afterwards, so this has to come after
  // its last use.
  top_levels_.push_back(std::move(window));
  return h;
}

Handle DesktopBridge::OpenResourceScript(std::string_view file_name) {
  const Handle h = model_.OpenResourceScript(file_name);
  // Without it the window would lack its menu or dialog, unexplained.
  if (h == 0) Notify(model_.problem());
  return h;
}

// The number between script and name is not used. A failure for which the model has no text opens
// no box; the handle 0 and the status tell of it.
Handle DesktopBridge::LoadMenuFromScript(Handle script, int16_t, std::string_view template_name) {
  const Handle h = model_.LoadMenuFromScript(script, template_name);
  if (h == 0 && !model_.problem().empty()) Notify(model_.problem());
  return h;
}

void DesktopBridge::SetMenu(Handle menu) {
  const Window* m = model_.SetMenu(menu);
  if (m == nullptr) return;
  Handle main = model_.main_window();
  // Menu choices reach the main window as WM_COMMAND with code 0, the same form as a button's
  // click has for its dialog.
  auto chosen = [this, main](int16_t id) { Post(main, WM_COMMAND, id, 0); };
  main_window_->setMenuBar(BuildMenuBar(m->menu, chosen, main_window_));
}

Handle DesktopBridge::CreateDialogFromScript(Handle script, std::string_view template_name) {
  // Set by the model when it succeeds, so it is followed only after the check for handle 0.
  const DialogTemplate* dialog = nullptr;
  const Handle h = model_.CreateDialogFromScript(script, template_name, &dialog);
  if (h == 0) {
    if (!model_.problem().empty()) Notify(model_.problem());
    return 0;
  }
  BuildDialog(h, *dialog);
  return h;
}

// Builds the widgets for a dialog the model has already made. The model's controls stand in
// template order, so controls[i] belongs to tmpl.controls[i].
void DesktopBridge::BuildDialog(Handle dialog, const DialogTemplate& tmpl) {
  auto* client = new DialogWindow;
  // The font comes first because the base units, and with them the size and place of everything in
  // the dialog, are measured from it.
  client->setFont(DialogFont(tmpl));
  DialogBaseUnits units = BaseUnitsOf(client->font());
  QRect frame = ToPixels(units, tmpl.x, tmpl.y, tmpl.width, tmpl.height);
  client->setFixedSize(frame.size());
  const std::vector<Handle> controls = model_.Find(dialog)->controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    // Kept before it is connected, since ConnectControl finds the widget by its handle.
    Keep(controls[i], CreateControlWidget(tmpl.controls[i], units, client));
    ConnectControl(controls[i]);
  }
  // Runs once all controls exist, because it works on the dialog as a whole.
  ArrangeKeyboard(client);

  QWidget* shown = client;
  Qt::WindowFlags title_only = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (client_area_ != nullptr) {
    QMdiSubWindow* sub = new DialogFrame;
    sub->setWidget(client);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    client_area_->addSubWindow(sub, Qt::SubWindow | title_only);
    // Without the system menu the frame offers no Close entry, in keeping with DialogWindow, which
    // ignores closing.
    sub->setSystemMenu(nullptr);
    sub->adjustSize();
    // The size is fixed after adjustSize has fitted the frame around the client, so the user
    // cannot change it.
    sub->setFixedSize(sub->size());
    sub->move(frame.topLeft());
    shown = sub;
  } else {
    // No main window to hold it: a window of its own.
    client->setWindowFlags(Qt::Dialog | title_only);
    client->move(frame.topLeft());
    // No frame owns the client in this branch, so top_levels_ takes it.
    top_levels_.emplace_back(client);
  }
  shown->setObjectName(QStringLiteral("dialog_%1").arg(dialog));
  shown->setWindowTitle(ToDisplay(tmpl.caption));
  // Inside the main window the handle stands for the frame, so titles and showing act on it;
  // SetDialogAvailable gets from the frame to the client.
  Keep(dialog, shown);
  const Window* d = model_.Find(dialog);
  // The widgets start in the state the model gives the new dialog, so that none can be used before
  // the dialog is offered.
  for (Handle c : controls) {
    const Window* w = model_.Find(c);
    SetControlAvailable(WidgetOf(c), w->control, w->style, d->available);
  }
  if ((tmpl.style & WS_VISIBLE) != 0) shown->show();
}

void DesktopBridge::ConnectControl(Handle control) {
  const Window* w = model_.Find(control);
  QWidget* widget = WidgetOf(control);
  // A control speaks only while the user may work with its dialog.
  auto reachable = [this, control]() -> const Window* {
    // Looked up at each event, because the dialog may have been offered or withdrawn since the
    // signal was connected.
    const Window* c = model_.Find(control);
    return c->TakesInput(*model_.Find(c->dialog)) ? c : nullptr;
  };
  switch (w->control) {
    case ControlKind::kEdit:
      // textEdited comes only from the user's typing, not from setText, so ShowEdit does not write
      // back into the model through it.
      QObject::connect(
          static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, widget,
          [this, control](const QString& text) { model_.Find(control)->text = FromDisplay(text); });
      break;
    case ControlKind::kListBox: {
      // Serves the mouse and, through `choose`, the list widget itself. The result tells whether a
      // message was posted.
      auto double_click = [this, reachable] {
        const Window* c = reachable();
        if (c == nullptr || !c->ReportsDoubleClicks()) return false;
        // Passing the list's handle makes Post record the selected row with the message.
        Post(c->dialog, WM_COMMAND, c->id, LBN_DBLCLK, c->handle);
        return true;
      };
      auto* list = static_cast<ListBoxWidget*>(widget);
      QObject::connect(list, &QListWidget::itemDoubleClicked, widget, double_click);
      list->choose = double_click;
      break;
    }
    case ControlKind::kButton:
      QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                       [this, reachable] {
                         if (const Window* c = reachable()) Post(c->dialog, WM_COMMAND, c->id, 0);
                       });
      break;
    case ControlKind::kStatic:
    case ControlKind::kOther:
      break;
  }
}

// Offers the dialog to the user or withdraws it. The controls are set first, so that the one to be
// focused is already enabled.
void DesktopBridge::SetDialogAvailable(Handle dialog, int16_t available) {
  const Window* d = model_.SetDialogAvailable(dialog, available);
  if (d == nullptr) return;
  for (Handle c : d->controls) {
    const Window* w = model_.Find(c);
    SetControlAvailable(WidgetOf(c), w->control, w->style, d->available);
  }
  QWidget* frame = WidgetOf(dialog);
  // A dialog in the main window is kept as its frame, one without a main window as the client
  // itself; both must lead to the DialogClient.
  auto* sub_window = qobject_cast<QMdiSubWindow*>(frame);
  auto* client = dynamic_cast<DialogClient*>(sub_window != nullptr ? sub_window->widget() : frame);
  if (d->available) {
    // Offered: the dialog comes forward with the focus on its first control
    // and holds the main window until it is withdrawn.
    if (sub_window != nullptr) client_area_->setActiveSubWindow(sub_window);
    QWidget* first = client != nullptr ? FirstFocus(client) : nullptr;
    holding_dialog_ = dialog;
    HoldMainWindow(true);
    if (first != nullptr) first->setFocus(Qt::TabFocusReason);
  } else {
    // Withdrawing a dialog other than the one offered last leaves the main window held.
    if (holding_dialog_ == dialog) {
      holding_dialog_ = 0;
      HoldMainWindow(false);
    }
    // The keyboard must not stay in a dialog that takes no input, so the focus goes to the main
    // window.
    if (frame->isAncestorOf(QApplication::focusWidget()) && main_window_ != nullptr) {
      main_window_->setFocus();
    }
  }
}

void DesktopBridge::RefreshWindow(Handle window) {
  if (model_.RefreshWindow(window) != nullptr) WidgetOf(window)->update();
}

Handle DesktopBridge::GetDlgItem(Handle dialog, int16_t identifier) {
  return model_.GetDlgItem(dialog, identifier);
}

// Fetches only the selection, since typed text reaches the model as it is entered. The widget
// counts shown characters and the model bytes: in UTF-8 "éa", position 1 is byte 2.
void DesktopBridge::ReadEdit(Window& edit) {
  auto* line = static_cast<QLineEdit*>(WidgetOf(edit.handle));
  // With nothing selected both ends are the caret.
  int from = line->cursorPosition(), to = from;
  if (line->hasSelectedText()) {
    from = line->selectionStart();
    to = line->selectionEnd();
  }
  edit.selection_start = ByteOffset(edit.text, from);
  edit.selection_end = ByteOffset(edit.text, to);
}

// setText drops the widget's caret and selection, so both are set again afterwards from the
// model's byte offsets.
void DesktopBridge::ShowEdit(const Window& edit) {
  auto* line = static_cast<QLineEdit*>(WidgetOf(edit.handle));
  line->setText(ToDisplay(edit.text));
  // A line edit holds at most 32767 characters: positions fit an int.
  int from = static_cast<int>(DisplayOffset(edit.text, edit.selection_start));
  int to = static_cast<int>(DisplayOffset(edit.text, edit.selection_end));
  line->setCursorPosition(0);  // the start of the text in view
  if (from == to) {
    line->setCursorPosition(from);
  } else {
    // Takes a start and a length: from 1 to 3 gives a length of 2.
    line->setSelection(from, to - from);
  }
}

void DesktopBridge::SetWindowText(Handle control, std::string_view text) {
  const Window* w = model_.SetWindowText(control, text);
  if (w == nullptr) return;
  QWidget* widget = WidgetOf(control);
  // Main windows and dialogs show the text as their title. For a list box the model keeps the text
  // and nothing on the screen changes.
  if (w->kind != Window::Kind::kControl) {
    widget->setWindowTitle(ToDisplay(text));
  } else if (w->IsEdit()) {
    ShowEdit(*w);
  } else if (!w->IsListBox()) {
    SetControlText(widget, text);
  }
}

std::string DesktopBridge::GetWindowText(Handle control) {
  // The model's text is current, as typing is stored at once, and it gives back the exact bytes
  // the program set.
  return model_.GetWindowText(control);
}

void DesktopBridge::EditSetSel(Handle edit, int16_t start, int16_t end) {
  if (const Window* w = model_.EditSetSel(edit, start, end)) ShowEdit(*w);
}

void DesktopBridge::EditReplaceSel(Handle edit, std::string_view text) {
  // The user may have moved the caret or the selection since.
  if (Window* w = model_.FindEdit(edit)) ReadEdit(*w);
  if (const Window* w = model_.EditReplaceSel(edit, text)) ShowEdit(*w);
}

int16_t DesktopBridge::ListBoxAddString(Handle list, std::string_view text) {
  const int16_t index = model_.ListBoxAddString(list, text);
  if (index < 0) return index;
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  // The model chooses the place, so the widget must insert there and not append: "A" added to a
  // sorted list holding "b" goes to 0.
  widget->insertItem(index, ToDisplay(text));
  ShowFirstItemCurrent(widget);
  return index;
}

void DesktopBridge::ListBoxDeleteString(Handle list, int16_t index) {
  if (model_.ListBoxDeleteString(list, index)) {
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete static_cast<QListWidget*>(WidgetOf(list))->takeItem(index);
  }
}

void DesktopBridge::ListBoxResetContent(Handle list) {
  if (model_.ListBoxResetContent(list) != nullptr) {
    static_cast<QListWidget*>(WidgetOf(list))->clear();
  }
}

std::string DesktopBridge::ListBoxGetText(Handle list, int16_t index) {
  return model_.ListBoxGetText(list, index);
}

void DesktopBridge::ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) {
  const auto added = model_.ListBoxDir(list, pattern, attributes);
  // An empty result may just mean that no file matched; the status tells whether `list` was a list
  // box at all.
  if (model_.status() != 0) return;
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  // Inserted in the order given, so each index has to count the names put in before it.
  for (const auto& [index, name] : added) widget->insertItem(index, ToDisplay(name));
  ShowFirstItemCurrent(widget);
}

ListBoxInfoValues DesktopBridge::ListBoxInfo(Handle list) {
  // The user's selection is the control's; while the program answers a
  // double-click, the item double-clicked, though the keys typed after it
  // may have moved on.
  if (Window* w = model_.FindListBox(list)) {
    // If row 2 was double-clicked and the arrow key then moved to 3, the program is told 2 until
    // its next BridgePeekMessage.
    w->selected = taken_.list == list ? taken_.selected : SelectedRow(list);
  }
  return model_.ListBoxInfo(list);
}

int16_t DesktopBridge::MessageBox(Handle, std::string_view text, std::string_view caption,
                                  int16_t style) {
  // The user is about to see a box, so the last console line need not be shown again when the
  // program ends.
  line_unanswered_ = false;
  const int16_t result = RunMessageBox(BoxOwner(), text, caption, style);
  ReturnToMainWindow();
  return model_.MessageBoxAnswered(result);
}

void DesktopBridge::GetOpenFileName(OpenFileNameRequest& request) {
  // Set first, so that a cancelled dialog and a failed change of directory both leave the request
  // as not chosen.
  model_.FileNotChosen(request);
  line_unanswered_ = false;
  QString chosen = RunOpenFileDialog(BoxOwner(), request);
  ReturnToMainWindow();
  if (chosen.isEmpty()) return;
  QFileInfo info(chosen);
  std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
  std::string name = QFile::encodeName(info.fileName()).toStdString();
  // The dialog's directory becomes the current directory.
  std::error_code ec;
  // The program gets only the bare name, which works because the folder becomes current: for
  // /data/FABLE.CNT that is /data, and the name is FABLE.CNT.
  std::filesystem::current_path(folder, ec);
  if (ec) {
    errors_ << "quillmere: cannot change to the directory " << folder << ": " << ec.message()
            << '\n';
    errors_.flush();
    // In the old directory the bare name would lead to the wrong file or to none, so the choice is
    // not passed on.
    return;
  }
  model_.FileChosen(request, name);
}

}  // namespace qm
