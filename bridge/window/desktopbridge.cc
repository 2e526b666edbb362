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
#include <sstream>
#include <system_error>

#include "bridge/filenames.h"
#include "bridge/resourcefiles.h"
#include "bridge/window/bytetext.h"
#include "bridge/window/dialogwidgets.h"
#include "bridge/window/filedialog.h"
#include "bridge/window/menubuilder.h"
#include "bridge/window/messagebox.h"

namespace qm {

namespace {

// CreateWindow's "let the window system choose".
constexpr int16_t CW_USEDEFAULT = static_cast<int16_t>(0x8000);
// A list box holds at most as many items as a 16-bit index counts.
constexpr size_t kListBoxLimit = 32767;
// The console lines the status line's tip recalls.
constexpr size_t kRecentLines = 12;

// Its close button asks the program, which decides (the exit question).
class MainWindow : public QMainWindow {
 public:
  explicit MainWindow(std::function<void()> close_requested)
      : close_requested_(std::move(close_requested)) {}

 protected:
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
    QMdiSubWindow::mouseMoveEvent(event);
    if ((event->buttons() & Qt::LeftButton) == 0 || parentWidget() == nullptr) return;
    const QSize room = parentWidget()->size() - size();
    const QPoint at(qBound(0, x(), qMax(0, room.width())), qBound(0, y(), qMax(0, room.height())));
    if (at != pos()) move(at);
  }
};

// In a list that has the focus, the first item is current as soon as there
// is one, so that the keys act on it at once.
void ShowFirstItemCurrent(QListWidget* list) {
  if (list->count() > 0 && list->currentRow() < 0 && list->window()->focusWidget() == list &&
      list->selectionMode() != QAbstractItemView::NoSelection) {
    list->setCurrentRow(0);
  }
}

// "cannot find ..." as the first words of a notice.
std::string AsSentence(std::string line) {
  constexpr std::string_view kPrefix = "quillmere: ";
  if (line.compare(0, kPrefix.size(), kPrefix) == 0) line.erase(0, kPrefix.size());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 32);
  return line;
}

}  // namespace

DesktopBridge::DesktopBridge(std::unique_ptr<QApplication> application, std::ostream& errors,
                             std::vector<std::string> resource_folders, ConsoleWatch watch_console)
    : application_(std::move(application)),
      errors_(errors),
      watch_console_(watch_console),
      resources_(std::move(resource_folders)) {
  if (watch_console_ != nullptr) watch_console_(&console_view_);
}

DesktopBridge::~DesktopBridge() {
  if (watch_console_ != nullptr) watch_console_(nullptr);
  // The program ends on a console line without closing: someone who started
  // it from a desktop would see the window vanish without a word.
  if (!closed_ && line_unanswered_ && !isatty(STDOUT_FILENO) && BoxOwner() != nullptr) {
    Notify(unanswered_line_);
  }
  // The windows go before the application that shows them.
  top_levels_.clear();
}

void DesktopBridge::ShowConsoleLine(std::string_view line) {
  unanswered_line_ = line;
  line_unanswered_ = true;
  if (console_line_ == nullptr) return;
  const QString shown = ToDisplay(line);
  console_line_->setText(shown);
  recent_lines_.push_back(shown);
  if (recent_lines_.size() > kRecentLines) recent_lines_.pop_front();
  QStringList tip(recent_lines_.begin(), recent_lines_.end());
  console_line_->setToolTip(tip.join(u'\n'));
}

void DesktopBridge::Notify(std::string_view text) {
  const std::string title =
      main_window_ != nullptr ? FromDisplay(main_window_->windowTitle()) : "Quillmere";
  RunMessageBox(BoxOwner(), text, title, MB_TASKMODAL + MB_OK);
}

void DesktopBridge::ReturnToMainWindow() {
  // Without a window manager nothing else gives the keyboard back.
  if (BoxOwner() != nullptr) main_window_->activateWindow();
}

void DesktopBridge::HoldMainWindow(bool hold) {
  if (main_window_ == nullptr) return;
  if (main_window_->menuBar() != nullptr) main_window_->menuBar()->setEnabled(!hold);
  closable_ = !hold;
  // Set on the window system's window, which takes it as it is shown.
  if (QWindow* window = main_window_->windowHandle()) {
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

void DesktopBridge::Post(Handle window, int16_t message, int16_t id, int16_t code, Handle list) {
  Posted p;
  p.message.window = window;
  p.message.message = message;
  p.message.id = id;
  p.message.extra[1] = code;
  if (list != 0) {
    p.list = list;
    p.selected = SelectedRow(list);
  }
  queue_.push_back(std::move(p));
}

int16_t DesktopBridge::SelectedRow(Handle list) const {
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  QModelIndexList chosen = widget->selectionModel()->selectedIndexes();
  return chosen.isEmpty() ? int16_t{-1} : static_cast<int16_t>(chosen.front().row());
}

void DesktopBridge::Keep(Handle handle, QWidget* widget) {
  size_t index = static_cast<size_t>(handle) - 1;
  if (widgets_.size() <= index) widgets_.resize(index + 1);
  widgets_[index] = widget;
}

QWidget* DesktopBridge::WidgetOf(Handle handle) const {
  if (handle < 1 || static_cast<size_t>(handle) > widgets_.size()) return nullptr;
  return widgets_[static_cast<size_t>(handle) - 1].data();
}

QWidget* DesktopBridge::BoxOwner() const {
  return main_window_ != nullptr && main_window_->isVisible() ? main_window_ : nullptr;
}

void DesktopBridge::BridgeClose() {
  status_ = 0;
  closed_ = true;
  queue_.clear();
  for (const std::unique_ptr<QWidget>& w : top_levels_) w->hide();
}

void DesktopBridge::BridgePeekMessage(BridgeMessage& message) {
  message = BridgeMessage{};
  status_ = 0;
  taken_ = Posted{};
  if (closed_) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (queue_.empty()) return;
  taken_ = queue_.front();
  queue_.pop_front();
  message = taken_.message;
}

void DesktopBridge::BridgeYield() {
  status_ = 0;
  if (closed_ || !queue_.empty()) return;
  // Sleeps until the user (or the window system) does something.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

Handle DesktopBridge::CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                                   int16_t height) {
  Handle h = windows_.CreateMainWindow(title);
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
  if (main_window_ == nullptr) {
    // The console's last line, and the ones before it in its tip.
    console_line_ = new QLabel(window.get());
    console_line_->setObjectName(QStringLiteral("console_line"));
    console_line_->setTextFormat(Qt::PlainText);
    window->statusBar()->addWidget(console_line_, 1);
  }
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
  top_levels_.push_back(std::move(window));
  status_ = 0;
  return h;
}

Handle DesktopBridge::OpenResourceScript(std::string_view file_name) {
  std::ostringstream problem;
  const Handle h = resources_.Open(file_name, problem);
  status_ = h != 0 ? 0 : 1;
  if (h == 0) {
    errors_ << problem.str();
    errors_.flush();
    // Without it the window would lack its menu or dialog, unexplained.
    Notify(AsSentence(problem.str()));
  }
  return h;
}

Handle DesktopBridge::LoadMenuFromScript(Handle script, int16_t, std::string_view template_name) {
  status_ = 1;
  const ResourceScript* r = resources_.Find(script);
  if (r == nullptr) return 0;
  const MenuTemplate* menu = r->FindMenu(template_name);
  if (menu == nullptr) {
    errors_ << "quillmere: " << r->file_name << " has no menu " << template_name << '\n';
    errors_.flush();
    Notify(r->file_name + " has no menu " + std::string(template_name));
    return 0;
  }
  status_ = 0;
  return windows_.CreateMenu(*menu);
}

void DesktopBridge::SetMenu(Handle menu) {
  Window* m = windows_.Find(menu);
  status_ = 1;
  if (m == nullptr || m->kind != Window::Kind::kMenu || main_window_ == nullptr) return;
  Handle main = windows_.main_window();
  auto chosen = [this, main](int16_t id) { Post(main, WM_COMMAND, id, 0); };
  main_window_->setMenuBar(BuildMenuBar(m->menu, chosen, main_window_));
  status_ = 0;
}

Handle DesktopBridge::CreateDialogFromScript(Handle script, std::string_view template_name) {
  status_ = 1;
  const ResourceScript* r = resources_.Find(script);
  if (r == nullptr) return 0;
  const DialogTemplate* dialog = r->FindDialog(template_name);
  if (dialog == nullptr) {
    errors_ << "quillmere: " << r->file_name << " has no dialog " << template_name << '\n';
    errors_.flush();
    Notify(r->file_name + " has no dialog " + std::string(template_name));
    return 0;
  }
  Handle h = windows_.CreateDialog(*dialog);
  BuildDialog(h, *dialog);
  status_ = 0;
  return h;
}

void DesktopBridge::BuildDialog(Handle dialog, const DialogTemplate& tmpl) {
  auto* client = new DialogWindow;
  client->setFont(DialogFont(tmpl));
  DialogBaseUnits units = BaseUnitsOf(client->font());
  QRect frame = ToPixels(units, tmpl.x, tmpl.y, tmpl.width, tmpl.height);
  client->setFixedSize(frame.size());
  const std::vector<Handle> controls = windows_.Find(dialog)->controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    Keep(controls[i], CreateControlWidget(tmpl.controls[i], units, client));
    ConnectControl(controls[i]);
  }
  ArrangeKeyboard(client);

  QWidget* shown = client;
  Qt::WindowFlags title_only = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (client_area_ != nullptr) {
    QMdiSubWindow* sub = new DialogFrame;
    sub->setWidget(client);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    client_area_->addSubWindow(sub, Qt::SubWindow | title_only);
    sub->setSystemMenu(nullptr);
    sub->adjustSize();
    sub->setFixedSize(sub->size());
    sub->move(frame.topLeft());
    shown = sub;
  } else {
    // No main window to hold it: a window of its own.
    client->setWindowFlags(Qt::Dialog | title_only);
    client->move(frame.topLeft());
    top_levels_.emplace_back(client);
  }
  shown->setObjectName(QStringLiteral("dialog_%1").arg(dialog));
  shown->setWindowTitle(ToDisplay(tmpl.caption));
  Keep(dialog, shown);
  const Window* d = windows_.Find(dialog);
  for (Handle c : controls) {
    const Window* w = windows_.Find(c);
    SetControlAvailable(WidgetOf(c), w->control, w->style, d->available);
  }
  if ((tmpl.style & WS_VISIBLE) != 0) shown->show();
}

void DesktopBridge::ConnectControl(Handle control) {
  const Window* w = windows_.Find(control);
  QWidget* widget = WidgetOf(control);
  // A control speaks only while the user may work with its dialog.
  auto reachable = [this, control]() -> const Window* {
    const Window* c = windows_.Find(control);
    return c->TakesInput(*windows_.Find(c->dialog)) ? c : nullptr;
  };
  switch (w->control) {
    case ControlKind::kEdit:
      QObject::connect(static_cast<QLineEdit*>(widget), &QLineEdit::textEdited, widget,
                       [this, control](const QString& text) {
                         windows_.Find(control)->text = FromDisplay(text);
                       });
      break;
    case ControlKind::kListBox: {
      auto double_click = [this, reachable] {
        const Window* c = reachable();
        if (c == nullptr || (c->style & LBS_NOTIFY) == 0) return false;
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

void DesktopBridge::SetDialogAvailable(Handle dialog, int16_t available) {
  Window* d = windows_.Find(dialog);
  status_ = 1;
  if (d == nullptr || d->kind != Window::Kind::kDialog) return;
  d->available = available != 0;
  for (Handle c : d->controls) {
    const Window* w = windows_.Find(c);
    SetControlAvailable(WidgetOf(c), w->control, w->style, d->available);
  }
  QWidget* frame = WidgetOf(dialog);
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
    if (holding_dialog_ == dialog) {
      holding_dialog_ = 0;
      HoldMainWindow(false);
    }
    if (frame->isAncestorOf(QApplication::focusWidget()) && main_window_ != nullptr) {
      main_window_->setFocus();
    }
  }
  status_ = 0;
}

void DesktopBridge::RefreshWindow(Handle window) {
  Window* w = windows_.Find(window);
  status_ = (w != nullptr && w->kind != Window::Kind::kMenu) ? 0 : 1;
  if (status_ == 0) WidgetOf(window)->update();
}

Handle DesktopBridge::GetDlgItem(Handle dialog, int16_t identifier) {
  Window* c = windows_.FindControl(dialog, identifier);
  status_ = c != nullptr ? 0 : 1;
  return c != nullptr ? c->handle : 0;
}

Window* DesktopBridge::Edit(Handle edit) {
  Window* w = windows_.Find(edit);
  return w != nullptr && w->IsEdit() ? w : nullptr;
}

Window* DesktopBridge::ListBox(Handle list) {
  Window* w = windows_.Find(list);
  return w != nullptr && w->IsListBox() ? w : nullptr;
}

void DesktopBridge::ReadEdit(Window& edit) {
  auto* line = static_cast<QLineEdit*>(WidgetOf(edit.handle));
  int from = line->cursorPosition(), to = from;
  if (line->hasSelectedText()) {
    from = line->selectionStart();
    to = line->selectionEnd();
  }
  edit.selection_start = ByteOffset(edit.text, from);
  edit.selection_end = ByteOffset(edit.text, to);
}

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
    line->setSelection(from, to - from);
  }
}

void DesktopBridge::SetWindowText(Handle control, std::string_view text) {
  Window* w = windows_.Find(control);
  status_ = 1;
  if (w == nullptr || w->kind == Window::Kind::kMenu) return;
  qm::SetText(*w, text);
  QWidget* widget = WidgetOf(control);
  if (w->kind != Window::Kind::kControl) {
    widget->setWindowTitle(ToDisplay(text));
  } else if (w->IsEdit()) {
    ShowEdit(*w);
  } else if (!w->IsListBox()) {
    SetControlText(widget, text);
  }
  status_ = 0;
}

std::string DesktopBridge::GetWindowText(Handle control) {
  Window* w = windows_.Find(control);
  status_ = 1;
  if (w == nullptr || w->kind == Window::Kind::kMenu) return "";
  status_ = 0;
  return w->text;
}

void DesktopBridge::EditSetSel(Handle edit, int16_t start, int16_t end) {
  Window* w = Edit(edit);
  status_ = w != nullptr ? 0 : 1;
  if (w == nullptr) return;
  SetSelection(*w, start, end);
  ShowEdit(*w);
}

void DesktopBridge::EditReplaceSel(Handle edit, std::string_view text) {
  Window* w = Edit(edit);
  status_ = w != nullptr ? 0 : 1;
  if (w == nullptr) return;
  ReadEdit(*w);
  ReplaceSelection(*w, text);
  ShowEdit(*w);
}

int16_t DesktopBridge::ListBoxAddString(Handle list, std::string_view text) {
  Window* w = ListBox(list);
  status_ = 1;
  if (w == nullptr || w->items.size() >= kListBoxLimit) return -1;
  int16_t index = AddItem(*w, text);
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  widget->insertItem(index, ToDisplay(text));
  ShowFirstItemCurrent(widget);
  status_ = 0;
  return index;
}

void DesktopBridge::ListBoxDeleteString(Handle list, int16_t index) {
  Window* w = ListBox(list);
  status_ = w != nullptr && DeleteItem(*w, index) ? 0 : 1;
  if (status_ == 0) delete static_cast<QListWidget*>(WidgetOf(list))->takeItem(index);
}

void DesktopBridge::ListBoxResetContent(Handle list) {
  Window* w = ListBox(list);
  status_ = w != nullptr ? 0 : 1;
  if (w == nullptr) return;
  ResetItems(*w);
  static_cast<QListWidget*>(WidgetOf(list))->clear();
}

std::string DesktopBridge::ListBoxGetText(Handle list, int16_t index) {
  Window* w = ListBox(list);
  status_ = 1;
  if (w == nullptr || index < 0 || static_cast<size_t>(index) >= w->items.size()) return "";
  status_ = 0;
  return w->items[static_cast<size_t>(index)];
}

void DesktopBridge::ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) {
  Window* w = ListBox(list);
  // Only the listing of plain files (DDL_READWRITE) is offered.
  status_ = w != nullptr && attributes == DDL_READWRITE ? 0 : 1;
  if (status_ != 0) return;
  auto* widget = static_cast<QListWidget*>(WidgetOf(list));
  for (const std::string& name : ListMatchingFiles(".", pattern)) {
    if (w->items.size() >= kListBoxLimit) break;
    widget->insertItem(AddItem(*w, name), ToDisplay(name));
  }
  ShowFirstItemCurrent(widget);
}

ListBoxInfoValues DesktopBridge::ListBoxInfo(Handle list) {
  ListBoxInfoValues info;
  Window* w = ListBox(list);
  status_ = 1;
  if (w == nullptr) return info;
  // The user's selection is the control's; while the program answers a
  // double-click, the item double-clicked, though the keys typed after it
  // may have moved on.
  w->selected = taken_.list == list ? taken_.selected : SelectedRow(list);
  info.values = {w->handle,   w->id, w->dialog, 0, 0, 0, static_cast<int16_t>(w->items.size()),
                 w->selected, 0};
  status_ = 0;
  return info;
}

int16_t DesktopBridge::MessageBox(Handle, std::string_view text, std::string_view caption,
                                  int16_t style) {
  line_unanswered_ = false;
  int16_t result = RunMessageBox(BoxOwner(), text, caption, style);
  ReturnToMainWindow();
  status_ = result != 0 ? 0 : 1;
  return result;
}

void DesktopBridge::GetOpenFileName(OpenFileNameRequest& request) {
  request.file_offset = request.extension_offset = request.last_out = 0;
  status_ = 1;
  line_unanswered_ = false;
  QString chosen = RunOpenFileDialog(BoxOwner(), request);
  ReturnToMainWindow();
  if (chosen.isEmpty()) return;
  QFileInfo info(chosen);
  std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
  std::string name = QFile::encodeName(info.fileName()).toStdString();
  // The dialog's directory becomes the current directory.
  std::error_code ec;
  std::filesystem::current_path(folder, ec);
  if (ec) {
    errors_ << "quillmere: cannot change to the directory " << folder << ": " << ec.message()
            << '\n';
    errors_.flush();
    return;
  }
  request.file = name;
  size_t dot = name.rfind('.');
  request.extension_offset = dot == std::string::npos ? 0 : static_cast<int16_t>(dot + 1);
  status_ = 0;
}

}  // namespace qm
