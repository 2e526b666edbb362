// The windows that the counterparts of the bridge keep (through the model of
// windowmodel.h): the main window, menus, dialogs and their controls, with the text and selection
// of each edit control and the items of each list box.  Handles of windows, menus, dialogs and
// controls share one count from 1, in order of creation; a dialog's controls get theirs when the
// dialog is created, in template order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/resourcescript.h"
#include "shell/bridge.h"

namespace qm {

struct Window {
  enum class Kind { kMain, kMenu, kDialog, kControl };
  Kind kind = Kind::kMain;
  Handle handle = 0;
  std::string text;  // the title, caption or control text

  // A control.
  Handle dialog = 0;
  int16_t id = 0;
  ControlKind control = ControlKind::kOther;
  uint32_t style = 0;
  size_t selection_start = 0;  // edit control
  size_t selection_end = 0;
  std::vector<std::string> items;  // list box
  int16_t selected = -1;

  // A dialog: whether the user may work with it, and its controls.
  bool available = true;
  std::vector<Handle> controls;

  // A menu.
  MenuTemplate menu;

  bool IsEdit() const { return kind == Kind::kControl && control == ControlKind::kEdit; }
  bool IsListBox() const { return kind == Kind::kControl && control == ControlKind::kListBox; }
  // Whether a double-click on it sends its dialog a message (LBS_NOTIFY).
  bool ReportsDoubleClicks() const { return IsListBox() && (style & LBS_NOTIFY) != 0; }
  // Whether the user can reach it: an enabled control of an available dialog.
  bool TakesInput(const Window& its_dialog) const {
    return its_dialog.available && (style & WS_DISABLED) == 0;
  }
};

class WindowTable {
 public:
  Handle CreateMainWindow(std::string_view title);
  Handle CreateMenu(const MenuTemplate& menu);
  Handle CreateDialog(const DialogTemplate& dialog);

  // Null for a handle that names nothing.
  Window* Find(Handle handle);
  // The first control of `dialog` with identifier `id`; null when none.
  Window* FindControl(Handle dialog, int16_t id);

  Handle main_window() const { return main_window_; }
  // The dialog created last: the one the user works in.
  Handle work_dialog() const { return work_dialog_; }

 private:
  Handle Add(Window window);
  std::vector<Window> windows_;  // handle h at index h - 1
  Handle main_window_ = 0;
  Handle work_dialog_ = 0;
};

// Edit controls (and any window's text).
void SetText(Window& window, std::string_view text);
// Selects [start, end); -1 as end selects to the end of the text, -1 as
// start removes the selection (leaving the caret).
void SetSelection(Window& edit, int16_t start, int16_t end);
// Replaces the selection by `text` and leaves the caret after it.
void ReplaceSelection(Window& edit, std::string_view text);

// List boxes.  A list box with LBS_SORT keeps its items in order without
// regard to case; others add at the end.  Returns the new item's index.
int16_t AddItem(Window& list, std::string_view text);
bool DeleteItem(Window& list, int16_t index);
void ResetItems(Window& list);
// The index of the first item whose text is `text`; -1 when there is none.
int16_t FindItem(const Window& list, std::string_view text);

}  // namespace qm
