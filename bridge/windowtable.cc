/*
 * Keeps windows, menus, dialogs and controls in one vector, and edits the text, selection and
 * items of a window. The create methods fill in a Window and pass it to Add, which assigns the
 * handle that Find later turns back into a pointer. Nothing leaves the vector, so handles stay
 * good, but a pointer from Find lasts only until the next creation, which may move the windows.
 * The free functions don't check the window's kind.
 */
#include "bridge/windowtable.h"

#include <algorithm>

#include "core/ascii.h"

namespace qm {

Handle WindowTable::Add(Window window) {
  window.handle = static_cast<Handle>(windows_.size() + 1);
  windows_.push_back(std::move(window));
  return windows_.back().handle;
}

Handle WindowTable::CreateMainWindow(std::string_view title) {
  Window w;
  w.kind = Window::Kind::kMain;
  w.text = std::string(title);
  Handle h = Add(std::move(w));
  if (main_window_ == 0) main_window_ = h;
  return h;
}

Handle WindowTable::CreateMenu(const MenuTemplate& menu) {
  Window w;
  w.kind = Window::Kind::kMenu;
  w.menu = menu;
  return Add(std::move(w));
}

Handle WindowTable::CreateDialog(const DialogTemplate& dialog) {
  Window d;
  d.kind = Window::Kind::kDialog;
  d.text = dialog.caption;
  d.style = dialog.style;
  d.available = (dialog.style & WS_DISABLED) == 0;
  Handle dialog_handle = Add(std::move(d));
  std::vector<Handle> controls;
  for (const DialogControl& c : dialog.controls) {
    Window w;
    w.kind = Window::Kind::kControl;
    w.dialog = dialog_handle;
    w.id = c.id;
    w.control = c.kind;
    w.style = c.style;
    w.text = c.text;
    controls.push_back(Add(std::move(w)));
  }
  // Looked up only now: each Add above may have moved the windows, leaving an earlier pointer
  // dangling.
  Find(dialog_handle)->controls = std::move(controls);
  work_dialog_ = dialog_handle;
  return dialog_handle;
}

Window* WindowTable::Find(Handle handle) {
  if (handle < 1 || static_cast<size_t>(handle) > windows_.size()) return nullptr;
  return &windows_[static_cast<size_t>(handle) - 1];
}

Window* WindowTable::FindControl(Handle dialog, int16_t id) {
  Window* d = Find(dialog);
  if (d == nullptr || d->kind != Window::Kind::kDialog) return nullptr;
  for (Handle h : d->controls) {
    // Not null, since the handles in the list came from Add and no window is removed.
    Window* c = Find(h);
    if (c->id == id) return c;
  }
  return nullptr;
}

void SetText(Window& window, std::string_view text) {
  window.text = std::string(text);
  window.selection_start = window.selection_end = 0;
}

void SetSelection(Window& edit, int16_t start, int16_t end) {
  size_t length = edit.text.size();
  if (start == -1) {
    // The caret goes to the selection's old end, cut to the text's length; `end` is ignored.
    edit.selection_start = edit.selection_end = std::min(edit.selection_end, length);
    return;
  }
  size_t from = start < 0 ? 0 : std::min(static_cast<size_t>(start), length);
  size_t to = end < 0 ? length : std::min(static_cast<size_t>(end), length);
  // In "hello", start 4 and end 2 select [2, 4).
  if (from > to) std::swap(from, to);
  edit.selection_start = from;
  edit.selection_end = to;
}

void ReplaceSelection(Window& edit, std::string_view text) {
  size_t length = edit.text.size();
  // Cutting both ends to the length keeps replace from throwing on a position past the end.
  size_t from = std::min(edit.selection_start, length);
  size_t to = std::min(edit.selection_end, length);
  edit.text.replace(from, to - from, text);
  edit.selection_start = edit.selection_end = from + text.size();
}

int16_t AddItem(Window& list, std::string_view text) {
  size_t at = list.items.size();
  if ((list.style & LBS_SORT) != 0) {
    // upper_bound puts the text after items that compare equal, so "a" added to a list holding "A"
    // goes behind it.
    at = static_cast<size_t>(std::upper_bound(list.items.begin(), list.items.end(), text,
                                              [](std::string_view t, const std::string& item) {
                                                return LessIgnoringCase(t, item);
                                              }) -
                             list.items.begin());
  }
  list.items.emplace(list.items.begin() + static_cast<std::ptrdiff_t>(at), text);
  // The selection stays with its item: if item 1 is selected, inserting at 0 or 1 makes it 2,
  // while inserting at 2 leaves it.
  if (list.selected >= 0 && static_cast<size_t>(list.selected) >= at) ++list.selected;
  return static_cast<int16_t>(at);
}

bool DeleteItem(Window& list, int16_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.items.size()) return false;
  list.items.erase(list.items.begin() + index);
  if (list.selected == index) {
    list.selected = -1;
  } else if (list.selected > index) {
    --list.selected;
  }
  return true;
}

void ResetItems(Window& list) {
  list.items.clear();
  list.selected = -1;
}

int16_t FindItem(const Window& list, std::string_view text) {
  for (size_t i = 0; i < list.items.size(); ++i) {
    if (list.items[i] == text) return static_cast<int16_t>(i);
  }
  return -1;
}

}  // namespace qm
