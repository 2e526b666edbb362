// The shell tests' bridge.

#include "shell/fakebridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "text/errors.h"

namespace qm::testing {

namespace {

// Plays a scripted queue of user steps against the shell and writes down what the shell calls.
// Small builder functions make the steps, FakeOpener copies them into a FakeBridge, and the bridge
// uses them up from the front: BridgePeekMessage takes event steps, MessageBox and GetOpenFileName
// take answer steps. Both kinds share one queue, so a script lists them in the order in which the
// shell will ask; a step of the wrong sort goes to Fault. The destructor copies the controls'
// state into the FakeRecord, which must therefore outlive the bridge.
constexpr Handle kControlBase = 1000;

// Message numbers, identifiers and codes are recorded as unsigned 16-bit values, so -4000 reads
// 61536.
std::string Unsigned(int16_t value) {
  return std::to_string(static_cast<uint16_t>(value));
}

unsigned char Folded(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
}

// "*" and "?" wildcards, letter case ignored.
bool Matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern[0] == '*') {
    // The star stands for the first i characters, from none up to the whole name, hence <=. For
    // "*.CNT" and "a.cnt", i = 0 fails on '.' against 'A', and i = 1 leaves ".CNT" against ".cnt",
    // which matches.
    for (size_t i = 0; i <= name.size(); ++i) {
      if (Matches(pattern.substr(1), name.substr(i))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  if (pattern[0] != '?' && Folded(pattern[0]) != Folded(name[0])) return false;
  return Matches(pattern.substr(1), name.substr(1));
}

FakeStep Step(FakeStep::Kind kind) {
  FakeStep step;
  step.kind = kind;
  return step;
}

FakeStep Event(int16_t message, int16_t id, int16_t code, bool to_dialog) {
  FakeStep step = Step(FakeStep::Message);
  step.message = message;
  step.id = id;
  step.code = code;
  step.to_dialog = to_dialog;
  return step;
}

FakeStep WithText(FakeStep::Kind kind, int16_t id, std::string text) {
  FakeStep step = Step(kind);
  step.id = id;
  step.text = std::move(text);
  step.to_dialog = true;
  return step;
}

// Relies on the order of FakeStep::Kind: Yes and the kinds after it are answers, those before it
// are events, so a new kind must go on its own side.
bool IsAnswer(const FakeStep& step) {
  return step.kind >= FakeStep::Yes;
}

}  // namespace

FakeStep Menu(int16_t id) {
  return Event(WM_COMMAND, id, 0, false);
}
FakeStep CloseWindow() {
  return Event(WM_SYSCOMMAND, SC_CLOSE, 0, false);
}
FakeStep Click(int16_t id) {
  return Event(WM_COMMAND, id, 0, true);
}
FakeStep DblClick(int16_t id, std::string text) {
  return WithText(FakeStep::DblClick, id, std::move(text));
}
FakeStep Post(int16_t message, int16_t id, int16_t code) {
  return Event(message, id, code, false);
}
FakeStep Type(int16_t id, std::string text) {
  return WithText(FakeStep::Type, id, std::move(text));
}
FakeStep Remove(std::string name) {
  FakeStep step = Step(FakeStep::Remove);
  step.text = std::move(name);
  return step;
}
// The count travels in id, so it must fit in 16 bits; zero or less gives no empty poll.
FakeStep Idle(int n) {
  FakeStep step = Step(FakeStep::Idle);
  step.id = static_cast<int16_t>(n);
  return step;
}
FakeStep Yes() {
  return Step(FakeStep::Yes);
}
FakeStep No() {
  return Step(FakeStep::No);
}
FakeStep Ok() {
  return Step(FakeStep::Ok);
}
FakeStep ChooseFile(std::string name) {
  FakeStep step = Step(FakeStep::File);
  step.text = std::move(name);
  return step;
}
FakeStep CancelDialog() {
  return Step(FakeStep::Cancel);
}

// Escaping the quote and the backslash keeps the end of the text unmistakable, and escaping line
// ends keeps a recorded call on one line.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

// A refused connection is a bridge whose BridgeStatus gives 1 from the start; the object exists
// either way.
FakeBridge::FakeBridge(std::deque<FakeStep> steps, FakeRecord& record, bool refuse)
    : steps_(std::move(steps)), record_(record), status_(refuse ? 1 : 0) {}

// Turns handles back into identifiers, 1103 into 103, and saves both items and text for each
// control, so a list box also has an entry in edits, an empty one if no text was set.
FakeBridge::~FakeBridge() {
  record_.unused_steps = steps_.size();
  for (const auto& [handle, control] : controls_) {
    const auto id = static_cast<int16_t>(handle - kControlBase);
    record_.lists[id] = control.items;
    record_.edits[id] = control.text;
  }
}

void FakeBridge::Record(std::string line) {
  record_.calls.push_back(std::move(line));
}

// Does not return, and callers lean on that: they go on to read steps_.front() with no further
// check. Nothing after EndProgram runs, so the failure is noted before it.
void FakeBridge::Fault(const std::string& what) {
  ADD_FAILURE() << "fake bridge: " << what;
  Record("FAULT: " + what);
  EndProgram(kFakeScriptFault);
}

// operator[] makes an empty control on first use, so an unknown handle is no error; std::map keeps
// the returned reference valid when other controls are added.
FakeBridge::Control& FakeBridge::ControlOf(Handle handle) {
  return controls_[handle];
}

int16_t FakeBridge::BridgeStatus() {
  Record("BridgeStatus() -> " + std::to_string(status_));
  return status_;
}

void FakeBridge::BridgeClose() {
  Record("BridgeClose()");
}

// Loops until it has a message to hand over or an empty poll to report. Idle, Remove, Type and
// dropped dialog steps are used up on the way without ending the call. An empty poll leaves
// message 0, the shell's sign to yield, and is not recorded.
void FakeBridge::BridgePeekMessage(BridgeMessage& message) {
  status_ = 0;
  // Cleared first because callers reuse one record: an empty poll must not show them the last
  // message again.
  message = BridgeMessage{};
  while (true) {
    if (idle_ > 0) {
      --idle_;
      return;
    }
    if (steps_.empty()) Fault("steps used up while polling");
    FakeStep step = steps_.front();
    if (IsAnswer(step)) Fault("an answer step reached while polling");
    steps_.pop_front();
    const bool ignored = step.to_dialog && !dialog_available_;
    switch (step.kind) {
      case FakeStep::Idle:
        // Goes back to the check at the top, so this poll is already the first empty one: Idle(2)
        // makes this call and the next return nothing.
        idle_ = step.id;
        continue;
      case FakeStep::Remove:
        std::remove(step.text.c_str());
        continue;
      case FakeStep::Type:
        if (!ignored) ControlOf(static_cast<Handle>(kControlBase + step.id)).text = step.text;
        continue;
      case FakeStep::DblClick: {
        if (ignored) continue;
        Control& list = ControlOf(static_cast<Handle>(kControlBase + step.id));
        const auto it = std::find(list.items.begin(), list.items.end(), step.text);
        if (it == list.items.end()) Fault("no item " + step.text + " to double-click");
        // The selection is set before the message is delivered, since the shell answers LBN_DBLCLK
        // by asking ListBoxInfo which item is selected.
        list.selected = static_cast<int16_t>(it - list.items.begin());
        step = Event(WM_COMMAND, step.id, LBN_DBLCLK, true);
        break;
      }
      default:
        if (ignored) continue;
        break;
    }
    message.message = step.message;
    message.id = step.id;
    message.extra[1] = step.code;
    Record("BridgePeekMessage() -> " + Unsigned(step.message) + ", " + Unsigned(step.id) + ", " +
           Unsigned(step.code));
    return;
  }
}

void FakeBridge::BridgeYield() {
  ++record_.yields;
}

Handle FakeBridge::CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                                int16_t height) {
  const Handle window = next_handle_++;
  Record("CreateWindow(" + Quoted(title) + ", " + std::to_string(x) + ", " + std::to_string(y) +
         ", " + std::to_string(width) + ", " + std::to_string(height) + ") -> " +
         std::to_string(window));
  return window;
}

Handle FakeBridge::OpenResourceScript(std::string_view file_name) {
  const Handle script = next_handle_++;
  Record("OpenResourceScript(" + Quoted(file_name) + ") -> " + std::to_string(script));
  return script;
}

Handle FakeBridge::LoadMenuFromScript(Handle script, int16_t reserved,
                                      std::string_view template_name) {
  const Handle menu = next_handle_++;
  Record("LoadMenuFromScript(" + std::to_string(script) + ", " + std::to_string(reserved) + ", " +
         Quoted(template_name) + ") -> " + std::to_string(menu));
  return menu;
}

void FakeBridge::SetMenu(Handle menu) {
  Record("SetMenu(" + std::to_string(menu) + ")");
}

Handle FakeBridge::CreateDialogFromScript(Handle script, std::string_view template_name) {
  const Handle dialog = next_handle_++;
  Record("CreateDialogFromScript(" + std::to_string(script) + ", " + Quoted(template_name) +
         ") -> " + std::to_string(dialog));
  return dialog;
}

void FakeBridge::SetDialogAvailable(Handle dialog, int16_t available) {
  dialog_available_ = available != 0;
  Record("SetDialogAvailable(" + std::to_string(dialog) + ", " + std::to_string(available) + ")");
}

void FakeBridge::RefreshWindow(Handle window) {
  Record("RefreshWindow(" + std::to_string(window) + ")");
}

Handle FakeBridge::GetDlgItem(Handle dialog, int16_t identifier) {
  const auto control = static_cast<Handle>(kControlBase + identifier);
  ControlOf(control);
  Record("GetDlgItem(" + std::to_string(dialog) + ", " + std::to_string(identifier) + ") -> " +
         std::to_string(control));
  return control;
}

void FakeBridge::SetWindowText(Handle control, std::string_view text) {
  ControlOf(control).text = text;
  Record("SetWindowText(" + std::to_string(control) + ", " + Quoted(text) + ")");
}

std::string FakeBridge::GetWindowText(Handle control) {
  const std::string text = ControlOf(control).text;
  Record("GetWindowText(" + std::to_string(control) + ") -> " + Quoted(text) + ", " +
         std::to_string(text.size()));
  return text;
}

void FakeBridge::EditSetSel(Handle edit, int16_t start, int16_t end) {
  // Only the end is kept, as EditReplaceSel takes the selection to start at 0; start shows in the
  // record alone.
  ControlOf(edit).selection_end = end;
  Record("EditSetSel(" + std::to_string(edit) + ", " + std::to_string(start) + ", " +
         std::to_string(end) + ")");
}

void FakeBridge::EditReplaceSel(Handle edit, std::string_view text) {
  Control& control = ControlOf(edit);
  // With 40 characters and an end of 32, the last 8 stay behind the new text. A shorter text is
  // replaced whole, and so is one with a negative end, which becomes a huge size_t.
  const size_t cut = std::min(control.text.size(), static_cast<size_t>(control.selection_end));
  control.text = std::string(text) + control.text.substr(cut);
  control.selection_end = 0;
  Record("EditReplaceSel(" + std::to_string(edit) + ", " + Quoted(text) + ")");
}

int16_t FakeBridge::ListBoxAddString(Handle list, std::string_view text) {
  std::vector<std::string>& items = ControlOf(list).items;
  items.emplace_back(text);
  const auto index = static_cast<int16_t>(items.size() - 1);
  Record("ListBoxAddString(" + std::to_string(list) + ", " + Quoted(text) + ") -> " +
         std::to_string(index));
  return index;
}

void FakeBridge::ListBoxDeleteString(Handle list, int16_t index) {
  Control& control = ControlOf(list);
  // An index outside the list, such as -1 for no selection, deletes nothing, yet the selection is
  // cleared all the same.
  if (index >= 0 && static_cast<size_t>(index) < control.items.size()) {
    control.items.erase(control.items.begin() + index);
  }
  control.selected = -1;
  Record("ListBoxDeleteString(" + std::to_string(list) + ", " + std::to_string(index) + ")");
}

void FakeBridge::ListBoxResetContent(Handle list) {
  Control& control = ControlOf(list);
  control.items.clear();
  control.selected = -1;
  Record("ListBoxResetContent(" + std::to_string(list) + ")");
}

std::string FakeBridge::ListBoxGetText(Handle list, int16_t index) {
  const Control& control = ControlOf(list);
  std::string text;
  // Gives an empty text for an index outside the list; RemoveFile depends on that to delete
  // nothing when no item is selected.
  if (index >= 0 && static_cast<size_t>(index) < control.items.size()) {
    text = control.items[static_cast<size_t>(index)];
  }
  Record("ListBoxGetText(" + std::to_string(list) + ", " + std::to_string(index) + ") -> " +
         Quoted(text) + ", " + std::to_string(text.size()));
  return text;
}

void FakeBridge::ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && Matches(pattern, name)) names.push_back(name);
  }
  // directory_iterator promises no order, so sorting makes runs repeatable. The names go after the
  // items already there; attributes is only recorded.
  std::sort(names.begin(), names.end());
  Control& control = ControlOf(list);
  control.items.insert(control.items.end(), names.begin(), names.end());
  Record("ListBoxDir(" + std::to_string(list) + ", " + Quoted(pattern) + ", " +
         std::to_string(attributes) + ")");
}

ListBoxInfoValues FakeBridge::ListBoxInfo(Handle list) {
  const Control& control = ControlOf(list);
  ListBoxInfoValues info;
  info.values[5] = 0;
  info.values[6] = static_cast<int16_t>(control.items.size());
  info.values[7] = control.selected;
  Record("ListBoxInfo(" + std::to_string(list) + ") -> first 0, count " +
         std::to_string(control.items.size()) + ", selected " + std::to_string(control.selected));
  return info;
}

int16_t FakeBridge::MessageBox(Handle owner, std::string_view text, std::string_view caption,
                               int16_t style) {
  const std::string call = "MessageBox(" + std::to_string(owner) + ", " + Quoted(text) + ", " +
                           Quoted(caption) + ", " + std::to_string(style) + ")";
  if (steps_.empty() || !IsAnswer(steps_.front())) Fault(call + " without an answer step");
  const FakeStep step = steps_.front();
  steps_.pop_front();
  // Decides which buttons exist: 8196 has the bit of MB_YESNO and takes Yes or No, 8192 lacks it
  // and takes Ok. A mismatch, or a file step, leaves button at 0 and ends in Fault.
  const bool yes_no = (style & MB_YESNO) != 0;
  int16_t button = 0;
  if (step.kind == FakeStep::Yes && yes_no) button = IDYES;
  if (step.kind == FakeStep::No && yes_no) button = IDNO;
  if (step.kind == FakeStep::Ok && !yes_no) button = IDOK;
  if (button == 0) Fault(call + " answered with a button it does not offer");
  status_ = 0;
  Record(call + " -> " + std::to_string(button));
  return button;
}

void FakeBridge::GetOpenFileName(OpenFileNameRequest& r) {
  const std::string call = "GetOpenFileName(" + std::to_string(r.owner) + ", " + Quoted(r.filter) +
                           ", " + Quoted(r.custom_filter) + ", " + std::to_string(r.filter_index) +
                           ", " + Quoted(r.file) + ", " + std::to_string(r.max_file) + ", " +
                           Quoted(r.file_title) + ", " + Quoted(r.initial_dir) + ", " +
                           Quoted(r.title) + ", " + std::to_string(r.flags) + ", " +
                           Quoted(r.default_extension) + ")";
  if (steps_.empty() ||
      (steps_.front().kind != FakeStep::File && steps_.front().kind != FakeStep::Cancel)) {
    Fault(call + " without a file step");
  }
  const FakeStep step = steps_.front();
  steps_.pop_front();
  if (step.kind == FakeStep::Cancel) {
    // A cancel shows only through BridgeStatus; r.file keeps what the caller put in, so callers
    // must check the status before using it. The 1 stays until the next poll, message box or
    // chosen file.
    status_ = 1;
    Record(call + " -> cancelled");
    return;
  }
  r.file = step.text;
  status_ = 0;
  Record(call + " -> " + Quoted(r.file));
}

// The opening is recorded ahead of the new bridge's own calls. steps is copied, so each opening
// plays the whole script from its start; record must point to a live FakeRecord.
std::unique_ptr<Bridge> FakeOpener::operator()(std::string_view name, int16_t mode) const {
  record->calls.push_back("BridgeOpen(" + Quoted(name) + ", " + std::to_string(mode) + ")");
  return std::make_unique<FakeBridge>(steps, *record, refuse);
}

}  // namespace qm::testing
