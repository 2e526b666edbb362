// The count, sort, totals and view commands.

#include "shell/filecommands.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/count.h"
#include "engine/sort.h"
#include "engine/totals.h"
#include "files/linefiles.h"

namespace qm {

namespace {

constexpr FileNumber kListFile = 1;

// The file-open request both dialogs share, with the texts that differ.
OpenFileNameRequest FileDialogRequest(std::string_view filter, std::string_view custom_filter,
                                      std::string_view title) {
  OpenFileNameRequest request;
  request.owner = 0;
  request.filter = filter;
  request.custom_filter = custom_filter;
  request.filter_index = 0;
  request.file = std::string(32, ' ');
  request.max_file = 64;
  request.file_title = "";
  request.initial_dir = "C\\";
  request.title = title;
  request.flags = 0;
  request.default_extension = "";
  return request;
}

// Shows `text` as the name field's whole first 32 characters.
void ShowInPattern(Bridge& bridge, const ShellState& state, std::string_view text) {
  bridge.EditSetSel(state.controls.pattern, 0, 32);
  bridge.EditReplaceSel(state.controls.pattern, text);
}

// Replaces the file list with the first `lines` lines of `name`.  The
// engine procedure that wrote the file returned how many it holds.
void ListCountFileLines(Bridge& bridge, const ShellState& state, const std::string& name,
                        int16_t lines) {
  bridge.ListBoxResetContent(state.controls.files);
  OpenFile(kListFile, name, FileMode::Reading);
  std::string line;
  for (int16_t i = 0; i < lines; ++i) {
    ReadLine(kListFile, line);
    bridge.ListBoxAddString(state.controls.files, line);
  }
  CloseFile(kListFile);
}

}  // namespace

void CountCommand(ShellState& state, ShellHost& host) {
  Bridge& bridge = host.bridge();
  OpenFileNameRequest request = FileDialogRequest(
      "Filter 1 $.TXT $.BAK |*.TXT *.BAK | Filter 2 $.C $.DOC $.BAK|*.C *.DOC *.BAK",
      "CFilter 1 $.TXT $.BAK |*.TXT *.BAK", "Get ASCII Test File to Count");
  bridge.GetOpenFileName(request);
  if (bridge.BridgeStatus() != 0) return;

  const WordCount counted = CountWords(request.file, host);
  state.count_file = counted.count_name;
  ListCountFileLines(bridge, state, state.count_file, counted.distinct_words);
}

void SortCommand(ShellState& state, ShellHost& host) {
  if (state.count_file.empty()) return;
  Bridge& bridge = host.bridge();
  ShowInPattern(bridge, state, state.count_file);
  // The name alone, without an option: by frequency.
  const int16_t entries = SortCountFile(state.count_file, host);
  ListCountFileLines(bridge, state, state.count_file, entries);
}

void TotalsCommand(ShellState& state, ShellHost& host) {
  PrintText(Console, state.count_file);
  EndPrintLine(Console);
  if (!state.count_file.empty()) CountFileTotals(state.count_file, host);
}

void ViewCommand(ShellState& state, ShellHost& host) {
  Bridge& bridge = host.bridge();
  OpenFileNameRequest request = FileDialogRequest(
      "Filter 1 $.CNT $.BNT |*.CNT *.BNT", "CFilter 1 $.CNT $.BNT |*.CNT *.BNT", "Get Alpha File");
  bridge.GetOpenFileName(request);
  if (bridge.BridgeStatus() != 0) return;

  const std::string& chosen = request.file;
  ShowInPattern(bridge, state, chosen);
  // Every line, comment lines included.
  OpenFile(kListFile, chosen, FileMode::Reading);
  bridge.ListBoxResetContent(state.controls.files);
  std::string line;
  while (!AtEndOfData(kListFile)) {
    ReadLine(kListFile, line);
    bridge.ListBoxAddString(state.controls.files, line);
  }
  CloseFile(kListFile);
  state.count_file = chosen;
  CountFileTotals(state.count_file, host);
}

}  // namespace qm
