// The bridge operations as both counterparts carry them out: the windows,
// menus, dialogs and controls (windowtable.h), the resource scripts they come
// from, and the status each operation leaves.  Each operation here checks its
// handles, changes the model and sets the status (0 for success, 1 when a
// handle names nothing fitting or the operation cannot be done); the script
// counterpart adds the steps and the transcript around it, the window
// counterpart the widgets that show the model.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/errorstream.h"
#include "bridge/resourcefiles.h"
#include "bridge/windowtable.h"
#include "shell/bridge.h"

namespace qm {

class WindowModel {
 public:
  // Resource scripts are looked for in `resource_folders`; a script that
  // cannot be read, or a template it lacks, is told in one line on `errors`.
  WindowModel(std::vector<std::string> resource_folders, ErrorStream errors)
      : resources_(std::move(resource_folders)), errors_(errors) {}

  int16_t status() const { return status_; }
  // An operation that always succeeds (a poll, a yield, the close).
  void Succeed() { status_ = 0; }

  // What went wrong with the last resource operation, as a sentence for the
  // user ("test.rc has no menu Other"); empty after success.
  const std::string& problem() const { return problem_; }

  // The record of `handle`, without changing the status; null when the
  // handle names nothing.
  Window* Find(Handle handle) { return windows_.Find(handle); }
  Handle main_window() const { return windows_.main_window(); }
  Handle work_dialog() const { return windows_.work_dialog(); }
  Window* FindControl(Handle dialog, int16_t id) { return windows_.FindControl(dialog, id); }
  // The edit control or list box of `handle`; null when it is none.
  Window* FindEdit(Handle edit);
  Window* FindListBox(Handle list);

  Handle CreateWindow(std::string_view title);
  Handle OpenResourceScript(std::string_view file_name);
  Handle LoadMenuFromScript(Handle script, std::string_view template_name);
  // The menu made the main window's; null when `menu` is no menu or there
  // is no main window.
  const Window* SetMenu(Handle menu);
  // The new dialog's handle, and in `made` its template; 0 when the script
  // or the template is missing.
  Handle CreateDialogFromScript(Handle script, std::string_view template_name,
                                const DialogTemplate** made = nullptr);
  Window* SetDialogAvailable(Handle dialog, int16_t available);
  // The window to refresh; null for a menu or an unknown handle.
  Window* RefreshWindow(Handle window);
  Handle GetDlgItem(Handle dialog, int16_t identifier);

  // The window given the text; null for a menu or an unknown handle.
  Window* SetWindowText(Handle control, std::string_view text);
  std::string GetWindowText(Handle control);
  Window* EditSetSel(Handle edit, int16_t start, int16_t end);
  Window* EditReplaceSel(Handle edit, std::string_view text);

  // The new item's index; -1 when `list` is no list box or holds as many
  // items as a 16-bit index counts.
  int16_t ListBoxAddString(Handle list, std::string_view text);
  bool ListBoxDeleteString(Handle list, int16_t index);
  Window* ListBoxResetContent(Handle list);
  std::string ListBoxGetText(Handle list, int16_t index);
  // Adds the names of the current directory's regular files that match
  // `pattern`, in byte order; only the listing of plain files
  // (DDL_READWRITE) is offered.  Returns each name with the index it got
  // when it was added.
  std::vector<std::pair<int16_t, std::string>> ListBoxDir(Handle list, std::string_view pattern,
                                                          int16_t attributes);
  // The nine values: the list box's handle, identifier and dialog, the first
  // item's index (0), the number of items and the selected item (-1: none).
  ListBoxInfoValues ListBoxInfo(Handle list);

  // A message box answered with `result` (0: it could not be shown).
  int16_t MessageBoxAnswered(int16_t result);
  // The file dialog's result: `name` chosen in the dialog's directory
  // (which has become the current one), or nothing chosen.
  void FileChosen(OpenFileNameRequest& request, const std::string& name);
  void FileNotChosen(OpenFileNameRequest& request);

 private:
  // Sets the status from `ok` and returns `ok`.
  bool Result(bool ok) {
    status_ = ok ? 0 : 1;
    return ok;
  }
  void Report(std::string sentence);

  ResourceScriptTable resources_;
  WindowTable windows_;
  ErrorStream errors_;
  std::string problem_;
  int16_t status_ = 0;
};

}  // namespace qm
