// The merge selection dialog and its loop.

#include "shell/mergedialog.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "core/strings.h"
#include "engine/merge.h"
#include "files/linefiles.h"

namespace qm {

namespace {

constexpr std::string_view kCountPattern = "*.CNT";

void PrintLine(std::string_view text) {
  PrintText(Console, text);
  EndPrintLine(Console);
}

void OpenSelection(Bridge& bridge, const ShellState& state) {
  const WorkDialogControls& c = state.controls;
  bridge.SetDialogAvailable(state.dialog, 1);
  bridge.ListBoxResetContent(c.files);
  bridge.ListBoxResetContent(c.selected);
  // The output keeps its text, selected so that typing replaces it.
  bridge.EditSetSel(c.output, 0, 32);
  bridge.EditSetSel(c.pattern, 0, 32);
  bridge.EditReplaceSel(c.pattern, kCountPattern);
  bridge.ListBoxDir(c.files, kCountPattern, DDL_READWRITE);
}

void CloseSelection(Bridge& bridge, const ShellState& state) {
  const WorkDialogControls& c = state.controls;
  bridge.SetDialogAvailable(state.dialog, 0);
  bridge.RefreshWindow(state.main_window);
  bridge.ListBoxResetContent(c.files);
  bridge.ListBoxResetContent(c.selected);
  const std::string blanks(32, ' ');
  bridge.SetWindowText(c.pattern, blanks);
  bridge.SetWindowText(c.output, blanks);
}

// A double-click in the file list: the file joins the selected list unless
// that holds MergeFileLimit files already.
void AddFile(Bridge& bridge, const WorkDialogControls& c) {
  const int16_t index = bridge.ListBoxInfo(c.files).selected();
  // The whole name: a cut one would merge another file or none.
  const std::string name = bridge.ListBoxGetText(c.files, index);
  PrintLine(name);
  if (bridge.ListBoxInfo(c.selected).count() < MergeFileLimit) {
    bridge.ListBoxAddString(c.selected, name);
    PrintLine("Got to NbLine%<5 IF Statement");
  } else {
    FlushConsole();
    bridge.MessageBox(0, "Only 5 files can be merged at a time!", "Informative Message",
                      MB_TASKMODAL + MB_OK);
  }
}

// A double-click in the selected list takes that item out.
void RemoveFile(Bridge& bridge, const WorkDialogControls& c) {
  const int16_t index = bridge.ListBoxInfo(c.selected).selected();
  const std::string name = bridge.ListBoxGetText(c.selected, index);
  PrintLine(name);
  if (!name.empty()) bridge.ListBoxDeleteString(c.selected, index);
}

// The merge request: one blank and each selected item (trailing blanks
// removed) in list order, then " /" and the output name, as in
// " A.CNT B.CNT /C.CNT".
std::string MergeRequestText(Bridge& bridge, const WorkDialogControls& controls,
                             const std::string& output) {
  const ListBoxInfoValues info = bridge.ListBoxInfo(controls.selected);
  const int first = info.first();
  const int end = first + info.count();
  std::string request;
  for (int i = first; i < end; ++i) {
    const std::string item = bridge.ListBoxGetText(controls.selected, static_cast<int16_t>(i));
    request += ' ';
    request += StripTrailingBlanks(item);
  }
  request += " /";
  request += output;
  return request;
}

// The merge button: nothing without an output name; both lists stay.
void MergeFiles(ShellHost& host, const WorkDialogControls& c) {
  Bridge& bridge = host.bridge();
  const std::string text = bridge.GetWindowText(c.output);
  const std::string output(StripLeadingBlanks(StripTrailingBlanks(text)));
  if (output.empty()) return;
  const std::string request = MergeRequestText(bridge, c, output);
  MergeCountFiles(request, host);
  PrintLine(request);
}

// The list button: the files matching the pattern as typed.
void ListFilesAgain(Bridge& bridge, const WorkDialogControls& c) {
  const std::string pattern = bridge.GetWindowText(c.pattern);
  PrintLine(pattern);
  bridge.ListBoxResetContent(c.files);
  bridge.ListBoxDir(c.files, pattern, DDL_READWRITE);
}

}  // namespace

void MergeSelection(ShellState& state, ShellHost& host) {
  Bridge& bridge = host.bridge();
  const WorkDialogControls& c = state.controls;
  OpenSelection(bridge, state);

  bool selecting = true;
  BridgeMessage message;  // this loop's own record
  while (selecting) {
    bridge.BridgePeekMessage(message);
    if (message.message == 0) {
      FlushConsole();
      bridge.BridgeYield();
      continue;
    }
    if (message.message != WM_COMMAND) continue;
    const int16_t notification = message.extra[1];
    if (message.id == IDC_CLOSE) selecting = false;
    if (message.id == IDC_FILES && notification == LBN_DBLCLK) AddFile(bridge, c);
    if (message.id == IDC_MERGE) MergeFiles(host, c);
    if (message.id == IDC_SELECTED && notification == LBN_DBLCLK) RemoveFile(bridge, c);
    if (message.id == IDC_LIST) ListFilesAgain(bridge, c);
  }

  CloseSelection(bridge, state);
}

}  // namespace qm
