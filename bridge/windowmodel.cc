/*
 * Carries out the bridge operations on two tables, one of resource scripts and one of windows. An
 * operation that takes a handle looks it up, tests that the record is of a fitting kind, and
 * leaves the change itself to the functions of windowtable. A script has to be opened before menus
 * or dialogs can be made from it. The status is shared by the operations, and the problem text by
 * the three that read scripts, so a caller has to read either before the next such operation
 * overwrites it.
 */
#include "bridge/windowmodel.h"

#include "bridge/filenames.h"

namespace qm {

namespace {

// A list box holds at most as many items as a 16-bit index counts.
constexpr size_t kListBoxLimit = 32767;

// "cannot find ..." as the first words of a sentence.
std::string AsSentence(std::string line) {
  constexpr std::string_view kPrefix = "quillmere: ";
  // A line shorter than the prefix compares unequal and stays whole. With the steps below,
  // "quillmere: cannot find x" and its line end become "Cannot find x".
  if (line.compare(0, kPrefix.size(), kPrefix) == 0) line.erase(0, kPrefix.size());
  while (!line.empty() && line.back() == '\n') line.pop_back();
  if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 32);
  return line;
}

// Menus take handles from the same count as windows, so a handle that is found may still name
// something without text to show. Null is accepted so that the result of a lookup can be passed
// straight in.
bool Shows(const Window* w) {
  return w != nullptr && w->kind != Window::Kind::kMenu;
}

}  // namespace

void WindowModel::Report(std::string sentence) {
  errors_ << "quillmere: " << sentence << '\n';
  errors_.flush();
  // The move comes last because the sentence is still needed for the error line above.
  problem_ = std::move(sentence);
}

Window* WindowModel::FindEdit(Handle edit) {
  Window* w = windows_.Find(edit);
  return w != nullptr && w->IsEdit() ? w : nullptr;
}

Window* WindowModel::FindListBox(Handle list) {
  Window* w = windows_.Find(list);
  return w != nullptr && w->IsListBox() ? w : nullptr;
}

Handle WindowModel::CreateWindow(std::string_view title) {
  status_ = 0;
  return windows_.CreateMainWindow(title);
}

Handle WindowModel::OpenResourceScript(std::string_view file_name) {
  problem_.clear();
  std::string problem;
  const Handle h = resources_.Open(file_name, problem);
  if (h == 0) {
    // The line goes out as the table worded it; only the copy kept for the user loses its prefix
    // and line end.
    errors_ << problem;
    errors_.flush();
    problem_ = AsSentence(std::move(problem));
  }
  Result(h != 0);
  return h;
}

Handle WindowModel::LoadMenuFromScript(Handle script, std::string_view template_name) {
  problem_.clear();
  // Failure is assumed first, so both early returns leave status 1. An unknown script handle
  // prints nothing and leaves the problem text empty; a missing template is reported.
  status_ = 1;
  const ResourceScript* r = resources_.Find(script);
  if (r == nullptr) return 0;
  const MenuTemplate* menu = r->FindMenu(template_name);
  if (menu == nullptr) {
    Report(r->file_name + " has no menu " + std::string(template_name));
    return 0;
  }
  status_ = 0;
  return windows_.CreateMenu(*menu);
}

const Window* WindowModel::SetMenu(Handle menu) {
  const Window* m = windows_.Find(menu);
  // The model does not store which menu was set: the check is the whole operation, and the caller
  // gets the record to show.
  const bool ok = m != nullptr && m->kind == Window::Kind::kMenu && windows_.main_window() != 0;
  return Result(ok) ? m : nullptr;
}

Handle WindowModel::CreateDialogFromScript(Handle script, std::string_view template_name,
                                           const DialogTemplate** made) {
  problem_.clear();
  status_ = 1;
  const ResourceScript* r = resources_.Find(script);
  if (r == nullptr) return 0;
  const DialogTemplate* dialog = r->FindDialog(template_name);
  if (dialog == nullptr) {
    Report(r->file_name + " has no dialog " + std::string(template_name));
    return 0;
  }
  // Written on success only, so the caller's pointer keeps its former value when 0 is returned.
  if (made != nullptr) *made = dialog;
  status_ = 0;
  return windows_.CreateDialog(*dialog);
}

Window* WindowModel::SetDialogAvailable(Handle dialog, int16_t available) {
  Window* d = windows_.Find(dialog);
  if (!Result(d != nullptr && d->kind == Window::Kind::kDialog)) return nullptr;
  // Only the dialog's flag changes. Its controls keep their own WS_DISABLED bits, and TakesInput
  // combines the two.
  d->available = available != 0;
  return d;
}

Window* WindowModel::RefreshWindow(Handle window) {
  Window* w = windows_.Find(window);
  return Result(Shows(w)) ? w : nullptr;
}

Handle WindowModel::GetDlgItem(Handle dialog, int16_t identifier) {
  const Window* c = windows_.FindControl(dialog, identifier);
  return Result(c != nullptr) ? c->handle : 0;
}

Window* WindowModel::SetWindowText(Handle control, std::string_view text) {
  Window* w = windows_.Find(control);
  if (!Result(Shows(w))) return nullptr;
  SetText(*w, text);
  return w;
}

std::string WindowModel::GetWindowText(Handle control) {
  const Window* w = windows_.Find(control);
  // An empty string can mean an empty text or a bad handle; the status tells them apart.
  return Result(Shows(w)) ? w->text : std::string();
}

Window* WindowModel::EditSetSel(Handle edit, int16_t start, int16_t end) {
  Window* w = FindEdit(edit);
  if (!Result(w != nullptr)) return nullptr;
  SetSelection(*w, start, end);
  return w;
}

Window* WindowModel::EditReplaceSel(Handle edit, std::string_view text) {
  Window* w = FindEdit(edit);
  if (!Result(w != nullptr)) return nullptr;
  ReplaceSelection(*w, text);
  return w;
}

int16_t WindowModel::ListBoxAddString(Handle list, std::string_view text) {
  Window* w = FindListBox(list);
  // With 32766 items one more fits and gets at most index 32766; at 32767 the addition is refused,
  // so both index and count stay within int16_t.
  if (!Result(w != nullptr && w->items.size() < kListBoxLimit)) return -1;
  return AddItem(*w, text);
}

bool WindowModel::ListBoxDeleteString(Handle list, int16_t index) {
  Window* w = FindListBox(list);
  return Result(w != nullptr && DeleteItem(*w, index));
}

Window* WindowModel::ListBoxResetContent(Handle list) {
  Window* w = FindListBox(list);
  if (!Result(w != nullptr)) return nullptr;
  ResetItems(*w);
  return w;
}

std::string WindowModel::ListBoxGetText(Handle list, int16_t index) {
  const Window* w = FindListBox(list);
  const bool ok = w != nullptr && index >= 0 && static_cast<size_t>(index) < w->items.size();
  return Result(ok) ? w->items[static_cast<size_t>(index)] : std::string();
}

std::vector<std::pair<int16_t, std::string>> WindowModel::ListBoxDir(Handle list,
                                                                     std::string_view pattern,
                                                                     int16_t attributes) {
  std::vector<std::pair<int16_t, std::string>> added;
  Window* w = FindListBox(list);
  // The status is settled here, before the listing: a pattern that matches nothing, or a box that
  // fills up halfway, still leaves 0.
  if (!Result(w != nullptr && attributes == DDL_READWRITE)) return added;
  for (std::string& name : ListMatchingFiles(".", pattern)) {
    if (w->items.size() >= kListBoxLimit) break;
    // AddItem has to copy the name before the next line moves it away. In a sorted box a later
    // name may push this index up.
    const int16_t index = AddItem(*w, name);
    added.emplace_back(index, std::move(name));
  }
  return added;
}

ListBoxInfoValues WindowModel::ListBoxInfo(Handle list) {
  ListBoxInfoValues info;
  const Window* w = FindListBox(list);
  if (!Result(w != nullptr)) return info;
  info.values = {w->handle,   w->id, w->dialog, 0, 0, 0, static_cast<int16_t>(w->items.size()),
                 w->selected, 0};
  return info;
}

int16_t WindowModel::MessageBoxAnswered(int16_t result) {
  Result(result != 0);
  return result;
}

void WindowModel::FileChosen(OpenFileNameRequest& request, const std::string& name) {
  request.file_offset = request.last_out = 0;
  request.file = name;
  const size_t dot = name.rfind('.');
  // For "notes.txt" the dot is at 5 and the offset is 6, the first letter of the extension; a name
  // without a dot gives 0.
  request.extension_offset = dot == std::string::npos ? 0 : static_cast<int16_t>(dot + 1);
  status_ = 0;
}

void WindowModel::FileNotChosen(OpenFileNameRequest& request) {
  // The request's file name is left as it was.
  request.file_offset = request.extension_offset = request.last_out = 0;
  status_ = 1;
}

}  // namespace qm
