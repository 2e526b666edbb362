/*
 * Runs a program against a script instead of a person: bridge calls act on a window model, and a
 * transcript notes the calls with their results and the script steps used. Opening checks the
 * script and transcript files first, then yields either a working bridge or one that refuses. From
 * then on the program drives everything. Its peeks for a message, its message boxes and its file
 * dialogs pull the next step, which is looked at, checked, and taken only when it fits. A step
 * that does not fit, or a transcript that cannot be written, ends the program by throwing
 * ProgramEnd.
 */
#include "bridge/script/scriptbridge.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "bridge/filenames.h"
#include "bridge/refusedbridge.h"
#include "bridge/resourcefiles.h"
#include "core/errors.h"
#include "core/paths.h"

namespace qm {

namespace {

using Kind = ScriptStep::Kind;

// Writes `line` to `transcript`; when it cannot be written, tells the user
// on `errors` and returns false.
bool Record(Transcript& transcript, ErrorStream errors, std::string_view line) {
  if (transcript.Write(line)) return true;
  errors << "quillmere: cannot write the transcript " << QuoteText(transcript.name()) << ": "
         << transcript.failure() << '\n';
  // Flushed at once because callers usually throw ProgramEnd next.
  errors.flush();
  return false;
}

// Closes `transcript`; when that fails, tells the user on `errors` and
// returns false.
bool CloseTranscript(Transcript& transcript, ErrorStream errors) {
  if (transcript.Close()) return true;
  errors << "quillmere: cannot write the transcript " << QuoteText(transcript.name()) << ": "
         << transcript.failure() << '\n';
  errors.flush();
  return false;
}

// A connection the script refused with its first step: it does nothing, but
// the transcript still shows what the program asked of it.
class RefusedScriptBridge : public RefusedBridge {
 public:
  RefusedScriptBridge(std::unique_ptr<Transcript> transcript, ErrorStream errors)
      : transcript_(std::move(transcript)), errors_(errors) {}
  ~RefusedScriptBridge() override {
    // Nothing may leave a destructor, not even a failed allocation.
    try {
      // After a failed Write the user has already been told, so closing here would print the same
      // complaint a second time.
      if (!failed_) CloseTranscript(*transcript_, errors_);
    } catch (...) {
    }
  }

  // The answer is fixed at 1, since this bridge has no model whose status could change.
  int16_t BridgeStatus() override {
    Write(CallLine("BridgeStatus").Returns().Number(1));
    return 1;
  }
  void Write(std::string_view line) {
    if (Record(*transcript_, errors_, line)) return;
    // Set before the throw, because unwinding may destroy this object and its destructor looks at
    // the flag.
    failed_ = true;
    throw ProgramEnd(kStatusNoConnection);
  }
  void Write(const CallLine& call) { Write(call.str()); }

 private:
  std::unique_ptr<Transcript> transcript_;
  ErrorStream errors_;
  bool failed_ = false;
};

}  // namespace

// Looks at the first step without taking it. Only a refuse step in that place gives a refusing
// bridge; any other beginning, an empty script included, leaves the step in the reader for
// ScriptBridge to meet later.
std::unique_ptr<Bridge> StartScriptBridge(ScriptReader script,
                                          std::unique_ptr<Transcript> transcript,
                                          ErrorStream errors, std::string_view name, int16_t mode,
                                          std::vector<std::string> resource_folders) {
  // A null transcript becomes a default one, so the code below can dereference it without a test.
  if (!transcript) transcript = std::make_unique<Transcript>();
  const ScriptStep* first = script.Next();
  if (first == nullptr || first->kind != Kind::kRefuse) {
    // The BridgeOpen line is not written here, because the ScriptBridge constructor writes it.
    return std::make_unique<ScriptBridge>(std::move(script), std::move(transcript), errors, name,
                                          mode, std::move(resource_folders));
  }
  const int line = first->line;
  auto refused = std::make_unique<RefusedScriptBridge>(std::move(transcript), errors);
  refused->Write("# " + std::to_string(line) + ": " + first->source);
  script.Take();
  errors << "quillmere: the script refuses the connection (script line " << line << ": refuse)\n";
  errors.flush();
  // Comes after the "# LINE: SOURCE" line of the refuse step, so the transcript shows the step
  // before the call it answered, as it does for message boxes and file dialogs.
  refused->Write(CallLine("BridgeOpen").Text(name).Number(mode));
  return refused;
}

ScriptBridge::ScriptBridge(ScriptReader script, std::unique_ptr<Transcript> transcript,
                           ErrorStream errors, std::string_view name, int16_t mode,
                           std::vector<std::string> resource_folders)
    : script_(std::move(script)),
      transcript_(transcript ? std::move(transcript) : std::make_unique<Transcript>()),
      errors_(errors),
      model_(std::move(resource_folders), errors) {
  // If this throws, the constructor has not finished and ~ScriptBridge does not run, so no report
  // of unused steps follows the transcript error.
  Write(Call("BridgeOpen").Text(name).Number(mode));
}

ScriptBridge::~ScriptBridge() {
  // Nothing may leave a destructor, not even a failed allocation.
  try {
    // Does nothing when BridgeClose has already reported. This call covers a program that ends
    // without closing the bridge.
    ReportUnusedSteps();
    if (!failed_) CloseTranscript(*transcript_, errors_);
  } catch (...) {
  }
}

// Peeks only: the same step comes back until Consume takes it, which lets callers check a step and
// reject it without using it up.
const ScriptStep* ScriptBridge::NextStep() {
  return script_.Next();
}

// Marks a step as used, noting it in the transcript first; if that write fails, the step is not
// taken. Callers go on reading `step` after this returns, for example its id for Deliver, so the
// reader must keep a taken step intact until the next one is asked for.
void ScriptBridge::Consume(const ScriptStep& step) {
  if (!transcript_->discards()) Record("# " + std::to_string(step.line) + ": " + step.source);
  script_.Take();
}

void ScriptBridge::Record(std::string_view line) {
  if (qm::Record(*transcript_, errors_, line)) return;
  // Keeps the destructor from closing the transcript and reporting the same failure again.
  failed_ = true;
  throw ProgramEnd(kStatusNoConnection);
}

// Never returns. Setting failed_ also silences the unused steps report, which would only distract
// from the real error. Callers rely on the throw: code after a Fail assumes that the checked
// condition holds.
void ScriptBridge::Fail(int line, const std::string& problem, const std::string& doing) {
  failed_ = true;
  errors_ << "script line " << line << ": " << problem << "; the program was " << doing << '\n';
  errors_.flush();
  throw ProgramEnd(kStatusScriptError);
}

// For calls that wait on the user. Their transcript line is normally written once the answer is
// known, so on failure it is written here without results, to show what the program was asking.
void ScriptBridge::FailWaiting(const CallLine& call, int line, const std::string& problem,
                               const std::string& doing) {
  Write(call);
  Fail(line, problem, doing);
}

// Reached from both BridgeClose and the destructor; reported_ keeps the message to one appearance.
// The line named is that of the first unused step.
void ScriptBridge::ReportUnusedSteps() {
  if (reported_ || failed_) return;
  reported_ = true;
  const ScriptStep* next = script_.Next();
  if (next == nullptr) return;
  // Copied before CountLeft, which works on the same reader that `next` points into.
  const int line = next->line;
  const size_t left = script_.CountLeft();
  errors_ << "script line " << line << ": " << left << (left == 1 ? " step" : " steps")
          << " left unused when the program ended\n";
  errors_.flush();
}

int16_t ScriptBridge::BridgeStatus() {
  // The status is read twice, so reading it must not change it, or the program and the transcript
  // would see different values.
  Write(Call("BridgeStatus").Returns().Number(model_.status()));
  return model_.status();
}

// The order matters: the call's own line must be written before the transcript closes. A failed
// close sets failed_, so the destructor does not report it again.
void ScriptBridge::BridgeClose() {
  model_.Succeed();
  Write(Call("BridgeClose"));
  ReportUnusedSteps();
  if (!CloseTranscript(*transcript_, errors_)) {
    failed_ = true;
    throw ProgramEnd(kStatusNoConnection);
  }
}

// Fills in the message and writes the BridgePeekMessage line. Peeks that find nothing write no
// such line, so idle polling does not fill the transcript.
void ScriptBridge::Deliver(BridgeMessage& message, Handle window, int16_t number, int16_t id,
                           int16_t code) {
  message.window = window;
  message.message = number;
  message.id = id;
  message.extra[1] = code;
  Write(Call("BridgePeekMessage").Returns().Number(number).Number(id).Number(code));
}

void ScriptBridge::BridgePeekMessage(BridgeMessage& message) {
  // Cleared first, so a peek answered by idling hands back an empty message and not the remains of
  // the previous one.
  message = BridgeMessage{};
  model_.Succeed();
  if (idle_left_ > 0) {
    --idle_left_;
    return;
  }
  const std::string doing = "waiting for a message";
  // One peek may run through several steps: those that only act, such as typing, removing a file
  // or dumping, leave the loop going until a step answers the peek. Running out of steps here is
  // an error, since the program would otherwise wait forever.
  for (;;) {
    const ScriptStep* step = NextStep();
    if (step == nullptr) Fail(script_.end_line(), "the script has ended", doing);
    if (TakeEvent(*step, message, doing)) return;
  }
}

// Returns true when the step answers the current peek, with a message or with idling, and false
// when the step is done but the peek still needs an answer.
bool ScriptBridge::TakeEvent(const ScriptStep& s, BridgeMessage& message,
                             const std::string& doing) {
  switch (s.kind) {
    // Fail throws, so neither this case nor the next ones fall through.
    case Kind::kMalformed:
      Fail(s.line, s.problem, doing);
    case Kind::kRefuse:
      Fail(s.line, "refuse can only be the first step", doing);
    // Answers are taken only inside MessageBox and GetOpenFileName. Meeting one here means that
    // the program is polling for messages while the script expects a box or dialog.
    case Kind::kYes:
    case Kind::kNo:
    case Kind::kOk:
    case Kind::kFile:
    case Kind::kCancel:
      Fail(s.line,
           QuoteText(Excerpt(s.source)) +
               " answers a message box or a file dialog, but none is shown",
           doing);
    // Goes to the main window whatever the state of the work dialog; TargetOf is not consulted.
    case Kind::kMenu:
      Consume(s);
      Deliver(message, model_.main_window(), WM_COMMAND, s.id, 0);
      return true;
    case Kind::kClose:
      Consume(s);
      Deliver(message, model_.main_window(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case Kind::kPost:
      Consume(s);
      Deliver(message, model_.main_window(), s.message, s.id, s.code);
      return true;
    case Kind::kClick:
      return Click(s, message);
    case Kind::kDblClick:
      return DoubleClick(s, message, doing);
    case Kind::kType:
      TypeText(s, doing);
      return false;
    case Kind::kRemove:
      RemoveFile(s, doing);
      return false;
    case Kind::kIdle:
      Consume(s);
      if (s.count == 0) return false;
      // This peek counts as the first idle one. With a count of 3, it returns empty and leaves 2,
      // so the next two peeks return empty without looking at the script. A count of 0 was passed
      // over above.
      idle_left_ = s.count - 1;
      return true;
    case Kind::kDump:
      Consume(s);
      Dump();
      return false;
  }
  return false;
}

// Finds the control a step aims at. A control that does not exist is not "unreachable": control
// stays null, and each caller decides whether that is an error. The dialog is dereferenced only
// when a control was found in it.
ScriptBridge::StepTarget ScriptBridge::TargetOf(const ScriptStep& s) {
  StepTarget target;
  target.dialog = model_.work_dialog();
  target.control = model_.FindControl(target.dialog, s.id);
  // A withdrawn dialog (or a disabled control) takes no input.
  target.unreachable =
      target.control != nullptr && !target.control->TakesInput(*model_.Find(target.dialog));
  return target;
}

// Unlike DoubleClick and TypeText, this accepts an id the dialog has no control for, and sends
// WM_COMMAND with that id all the same. A control that takes no input uses up the step without a
// message.
bool ScriptBridge::Click(const ScriptStep& s, BridgeMessage& message) {
  const StepTarget target = TargetOf(s);
  Consume(s);
  if (target.unreachable) return false;
  Deliver(message, target.dialog, WM_COMMAND, s.id, 0);
  return true;
}

// Every check comes before Consume, so a step that fails is not noted in the transcript as done.
bool ScriptBridge::DoubleClick(const ScriptStep& s, BridgeMessage& message,
                               const std::string& doing) {
  const StepTarget target = TargetOf(s);
  if (target.unreachable) {
    Consume(s);
    return false;
  }
  Window* list = target.control;
  if (list == nullptr || !list->IsListBox()) {
    Fail(s.line, "the work dialog has no list box " + Unsigned16(s.id), doing);
  }
  const int16_t index = ItemToDoubleClick(s, *list, doing);
  Consume(s);
  list->selected = index;
  // The selection made above stays even when the list sends no double-click message; the peek then
  // goes on to the next step.
  if (!list->ReportsDoubleClicks()) return false;
  Deliver(message, target.dialog, WM_COMMAND, s.id, LBN_DBLCLK);
  return true;
}

// Returns a zero-based index into the list, or does not return at all. In a list of 3 items, index
// 2 is accepted while index 3 fails with "(it holds 3 items)".
int16_t ScriptBridge::ItemToDoubleClick(const ScriptStep& s, const Window& list,
                                        const std::string& doing) {
  int16_t index = -1;
  if (s.by_index) {
    // The cast lets one comparison cover both ends, as a negative index would become a huge
    // size_t.
    if (static_cast<size_t>(s.index) < list.items.size()) index = s.index;
  } else {
    index = FindItem(list, s.text);
  }
  if (index < 0) {
    Fail(s.line,
         "list box " + Unsigned16(s.id) + " has no item " +
             (s.by_index ? std::to_string(s.index) : QuoteText(Excerpt(s.text))) +
             " to double-click (it holds " + std::to_string(list.items.size()) +
             (list.items.size() == 1 ? " item)" : " items)"),
         doing);
  }
  return index;
}

// Sends the program no message: the text is simply there when the program next reads the control.
void ScriptBridge::TypeText(const ScriptStep& s, const std::string& doing) {
  const StepTarget target = TargetOf(s);
  if (target.unreachable) {
    Consume(s);
    return;
  }
  if (target.control == nullptr || !target.control->IsEdit()) {
    Fail(s.line, "the work dialog has no edit control " + Unsigned16(s.id), doing);
  }
  Consume(s);
  SetText(*target.control, s.text);
}

void ScriptBridge::RemoveFile(const ScriptStep& s, const std::string& doing) {
  // The path found may be spelled differently from the name in the script, so removal uses the
  // path and not s.text.
  const std::string path = FindFileNoCase(DirectoryOf(s.text), EntryOf(s.text));
  if (path.empty())
    Fail(s.line, "there is no file " + QuoteText(Excerpt(s.text)) + " to remove", doing);
  std::error_code ec;
  // With an error_code, remove does not throw, and a file that has vanished since the lookup is no
  // error.
  std::filesystem::remove(path, ec);
  if (ec) Fail(s.line, "cannot remove " + QuoteText(Excerpt(path)) + ": " + ec.message(), doing);
  // Taken only after the removal worked, so the transcript never shows a failed remove as done.
  Consume(s);
}

// Writes the contents of the work dialog's edit controls and list boxes. Other kinds of control
// are left out, and without a work dialog nothing is written beyond the step itself.
void ScriptBridge::Dump() {
  Window* dialog = model_.Find(model_.work_dialog());
  if (dialog == nullptr) return;
  std::vector<const Window*> shown;
  for (Handle h : dialog->controls) {
    const Window* c = model_.Find(h);
    if (c->IsEdit() || c->IsListBox()) shown.push_back(c);
  }
  // Ids compare as unsigned, matching how they are printed: an id of -1 counts as 65535 and sorts
  // after 100. The stable sort keeps controls that share an id in dialog order.
  std::stable_sort(shown.begin(), shown.end(), [](const Window* a, const Window* b) {
    return static_cast<uint16_t>(a->id) < static_cast<uint16_t>(b->id);
  });
  for (const Window* c : shown) {
    std::string line = "Control(" + Unsigned16(c->id) + ") = ";
    if (c->IsEdit()) {
      line += QuoteText(c->text);
    } else {
      // Items are listed in order between brackets, so an empty list shows as [].
      line += '[';
      for (size_t i = 0; i < c->items.size(); ++i) {
        if (i > 0) line += ", ";
        line += QuoteText(c->items[i]);
      }
      line += ']';
    }
    Record(line);
  }
}

void ScriptBridge::BridgeYield() {
  // Leaves no transcript line, unlike the calls below.
  model_.Succeed();
}

// Like most calls below, this acts on the model first, so that the result can go on the transcript
// line. The position and size are only recorded; the model is given just the title.
Handle ScriptBridge::CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                                  int16_t height) {
  const Handle h = model_.CreateWindow(title);
  Write(Call("CreateWindow")
            .Text(title)
            .Number(x)
            .Number(y)
            .Number(width)
            .Number(height)
            .Returns()
            .Number(h));
  return h;
}

Handle ScriptBridge::OpenResourceScript(std::string_view file_name) {
  const Handle h = model_.OpenResourceScript(file_name);
  Write(Call("OpenResourceScript").Text(file_name).Returns().Number(h));
  return h;
}

// `reserved` appears in the transcript but is not passed to the model.
Handle ScriptBridge::LoadMenuFromScript(Handle script, int16_t reserved,
                                        std::string_view template_name) {
  const Handle h = model_.LoadMenuFromScript(script, template_name);
  Write(Call("LoadMenuFromScript")
            .Number(script)
            .Number(reserved)
            .Text(template_name)
            .Returns()
            .Number(h));
  return h;
}

void ScriptBridge::SetMenu(Handle menu) {
  model_.SetMenu(menu);
  Write(Call("SetMenu").Number(menu));
}

Handle ScriptBridge::CreateDialogFromScript(Handle script, std::string_view template_name) {
  const Handle h = model_.CreateDialogFromScript(script, template_name);
  Write(Call("CreateDialogFromScript").Number(script).Text(template_name).Returns().Number(h));
  return h;
}

void ScriptBridge::SetDialogAvailable(Handle dialog, int16_t available) {
  model_.SetDialogAvailable(dialog, available);
  Write(Call("SetDialogAvailable").Number(dialog).Number(available));
}

void ScriptBridge::RefreshWindow(Handle window) {
  model_.RefreshWindow(window);
  Write(Call("RefreshWindow").Number(window));
}

Handle ScriptBridge::GetDlgItem(Handle dialog, int16_t identifier) {
  const Handle h = model_.GetDlgItem(dialog, identifier);
  Write(Call("GetDlgItem").Number(dialog).Number(identifier).Returns().Number(h));
  return h;
}

void ScriptBridge::SetWindowText(Handle control, std::string_view text) {
  model_.SetWindowText(control, text);
  Write(Call("SetWindowText").Number(control).Text(text));
}

std::string ScriptBridge::GetWindowText(Handle control) {
  std::string text = model_.GetWindowText(control);
  // The transcript shows the text and then its length as two separate results.
  Write(Call("GetWindowText")
            .Number(control)
            .Returns()
            .Text(text)
            .Number(static_cast<int16_t>(text.size())));
  return text;
}

void ScriptBridge::EditSetSel(Handle edit, int16_t start, int16_t end) {
  model_.EditSetSel(edit, start, end);
  Write(Call("EditSetSel").Number(edit).Number(start).Number(end));
}

void ScriptBridge::EditReplaceSel(Handle edit, std::string_view text) {
  model_.EditReplaceSel(edit, text);
  Write(Call("EditReplaceSel").Number(edit).Text(text));
}

int16_t ScriptBridge::ListBoxAddString(Handle list, std::string_view text) {
  const int16_t index = model_.ListBoxAddString(list, text);
  Write(Call("ListBoxAddString").Number(list).Text(text).Returns().Number(index));
  return index;
}

void ScriptBridge::ListBoxDeleteString(Handle list, int16_t index) {
  model_.ListBoxDeleteString(list, index);
  Write(Call("ListBoxDeleteString").Number(list).Number(index));
}

void ScriptBridge::ListBoxResetContent(Handle list) {
  model_.ListBoxResetContent(list);
  Write(Call("ListBoxResetContent").Number(list));
}

std::string ScriptBridge::ListBoxGetText(Handle list, int16_t index) {
  std::string text = model_.ListBoxGetText(list, index);
  Write(Call("ListBoxGetText")
            .Number(list)
            .Number(index)
            .Returns()
            .Text(text)
            .Number(static_cast<int16_t>(text.size())));
  return text;
}

void ScriptBridge::ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) {
  // Written before the model acts, so the line is there even if the model's work ends in an
  // exception.
  Write(Call("ListBoxDir").Number(list).Text(pattern).Number(attributes));
  model_.ListBoxDir(list, pattern, attributes);
}

ListBoxInfoValues ScriptBridge::ListBoxInfo(Handle list) {
  const ListBoxInfoValues info = model_.ListBoxInfo(list);
  CallLine call = Call("ListBoxInfo");
  call.Number(list).Returns();
  // The values become separate results on one line, in the order in which the model holds them.
  for (int16_t v : info.values) call.Number(v);
  Write(call);
  return info;
}

// Answers the box from the next step. The checks run from the general to the particular: a step
// exists, it is well formed, the box is of a kind that scripts can answer, the step is an answer,
// and the box offers that answer.
int16_t ScriptBridge::MessageBox(Handle owner, std::string_view text, std::string_view caption,
                                 int16_t style) {
  CallLine call = Call("MessageBox");
  call.Number(owner).Text(text).Text(caption).Number(style);
  const std::string doing =
      "showing the message box " + QuoteText(caption) + " with the text " + QuoteText(text);
  // The low four bits select the buttons; icon and other bits are dropped. A style of 0x24 gives
  // 4, which is MB_YESNO.
  int buttons = style & 0xF;
  const char* offered = buttons == MB_OK ? "ok" : buttons == MB_YESNO ? "yes or no" : nullptr;
  const ScriptStep* step = NextStep();
  if (step == nullptr) FailWaiting(call, script_.end_line(), "the script has ended", doing);
  const ScriptStep& s = *step;
  if (s.kind == Kind::kMalformed) FailWaiting(call, s.line, s.problem, doing);
  // Must come before the checks below, which join `offered` into a string and cannot do that with
  // a null pointer.
  if (offered == nullptr) {
    FailWaiting(
        call, s.line,
        "a script can answer only OK and Yes/No boxes, and this box has style " + Unsigned16(style),
        doing);
  }
  if (s.kind != Kind::kYes && s.kind != Kind::kNo && s.kind != Kind::kOk) {
    FailWaiting(call, s.line,
                std::string("expected ") + offered + " to answer the box, found " +
                    QuoteText(Excerpt(s.source)),
                doing);
  }
  // Compares two yes-or-no facts. "yes" to an OK box gives true against false and fails, as "ok"
  // to a Yes/No box gives false against true; "no" to a Yes/No box gives false on both sides and
  // passes.
  if ((buttons == MB_OK) != (s.kind == Kind::kOk)) {
    FailWaiting(call, s.line,
                QuoteText(Excerpt(s.source)) + " is not an answer the box offers (it takes " +
                    offered + ")",
                doing);
  }
  Consume(s);
  // Only kNo can remain for the last branch, since other kinds were rejected above.
  const int16_t result = model_.MessageBoxAnswered(s.kind == Kind::kOk    ? IDOK
                                                   : s.kind == Kind::kYes ? IDYES
                                                                          : IDNO);
  Write(call.Returns().Number(result));
  return result;
}

void ScriptBridge::GetOpenFileName(OpenFileNameRequest& request) {
  CallLine call = Call("GetOpenFileName");
  // The request carries both input and output, so its fields go on the line before the model
  // changes any of them.
  call.Number(request.owner)
      .Text(request.filter)
      .Text(request.custom_filter)
      .Number(request.filter_index)
      .Text(request.file)
      .Number(request.max_file)
      .Text(request.file_title)
      .Text(request.initial_dir)
      .Text(request.title)
      .Number(request.flags)
      .Text(request.default_extension);
  const std::string doing = "showing the file dialog " + QuoteText(request.title);
  const ScriptStep* step = NextStep();
  if (step == nullptr) FailWaiting(call, script_.end_line(), "the script has ended", doing);
  const ScriptStep& s = *step;
  if (s.kind == Kind::kMalformed) FailWaiting(call, s.line, s.problem, doing);
  if (s.kind != Kind::kFile && s.kind != Kind::kCancel) {
    FailWaiting(
        call, s.line,
        "expected file NAME or cancel to answer the dialog, found " + QuoteText(Excerpt(s.source)),
        doing);
  }
  if (s.kind == Kind::kCancel) {
    Consume(s);
    model_.FileNotChosen(request);
    // The zeros stand where a chosen file would give its two offsets and last_out.
    Write(call.Returns().Text(request.file).Number(0).Number(0).Number(0));
    return;
  }

  // For DATA/A.TXT, the folder part is used to change directory and only A.TXT reaches the model.
  const std::string folder = DirectoryOf(s.text);
  const std::string name(EntryOf(s.text));
  if (name.empty()) FailWaiting(call, s.line, QuoteText(Excerpt(s.text)) + " names no file", doing);
  std::error_code ec;
  // Checked before Consume, so a wrong folder leaves the step unused. With an error_code,
  // is_directory returns false on failure, so a folder that cannot be examined is reported in the
  // same way.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    FailWaiting(call, s.line, "there is no directory " + QuoteText(Excerpt(folder)), doing);
  }
  Consume(s);
  if (!folder.empty()) {
    // The dialog's directory becomes the current directory.
    std::filesystem::current_path(folder, ec);
    if (ec) {
      FailWaiting(
          call, s.line,
          "cannot change to the directory " + QuoteText(Excerpt(folder)) + ": " + ec.message(),
          doing);
    }
  }
  // The bare name is enough because its folder is now the current directory. The change lasts for
  // the whole process, so relative names in later script steps start from there too.
  model_.FileChosen(request, name);
  Write(call.Returns()
            .Text(request.file)
            .Number(request.file_offset)
            .Number(request.extension_offset)
            .Number(request.last_out));
}

namespace {

// Device and inode together identify a file, so links and different spellings of a path still
// compare equal.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `path` without waiting for the other end of a FIFO.
int OpenNow(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  // Retried when a signal interrupts the open. O_CLOEXEC keeps the descriptor out of programs
  // started later.
  do fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  // O_NONBLOCK was wanted only for the open; clearing it gives later reads and writes their
  // ordinary blocking behaviour.
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Whether the existing file of `status`, named `path`, was planted by another
// user: it belongs to neither the caller nor the owner of its folder, a
// sticky folder that everyone may write.  The transcript would hand the
// session to the planter.
bool PlantedByAnother(const std::string& path, const struct stat& status) {
  const std::string folder = DirectoryOf(path);
  struct stat folder_status;
  if (::stat(folder.empty() ? "." : folder.c_str(), &folder_status) != 0) return false;
  const bool shared =
      (folder_status.st_mode & S_ISVTX) != 0 && (folder_status.st_mode & S_IWOTH) != 0;
  // In a folder of mode 1777 owned by root, user 1000 is refused a file owned by user 1001, while
  // one owned by root or by user 1000 itself passes.
  return shared && status.st_uid != ::geteuid() && status.st_uid != folder_status.st_uid;
}

// Enough of a file to see whether it begins as a transcript: the line of a
// refusing step and the line of BridgeOpen.
constexpr size_t kTranscriptStart = 4096;

// Why a new transcript may not replace `path`, a regular file that is not
// empty and whose status is `status`; "" when it is an earlier transcript.
// It is read through a descriptor of its own, for the transcript's is open
// for writing alone.
std::string WhyNotReplaced(const std::string& path, const struct stat& status) {
  const int fd = OpenNow(path, O_RDONLY);
  if (fd < 0) {
    return std::string("it cannot be read to see whether it is a transcript: ") +
           std::strerror(errno);
  }
  char start[kTranscriptStart];
  ssize_t n = -1;
  struct stat read_status;
  // The path is opened a second time and might by now lead elsewhere, so the contents count only
  // if this is the very file of `status`. Otherwise n stays -1 and the file is refused.
  if (::fstat(fd, &read_status) == 0 && SameFile(read_status, status)) {
    do n = ::pread(fd, start, sizeof start, 0);
    while (n < 0 && errno == EINTR);
  }
  ::close(fd);
  if (n > 0 && BeginsAsTranscript(std::string_view(start, static_cast<size_t>(n)))) return "";
  return "it is neither empty nor a transcript, and is left as it was";
}

}  // namespace

// Opens both files, makes sure that writing the transcript destroys nothing the program needs, and
// starts the bridge. Problems with either file come back as a refused connection and not as an
// exception. Nothing is emptied until all the checks have passed.
std::unique_ptr<Bridge> OpenScriptBridge(const std::string& script_path,
                                         const std::string& transcript_path, std::string_view name,
                                         int16_t mode, ErrorStream errors,
                                         const std::vector<std::string>& resource_names) {
  auto refuse_script = [&](const char* reason) {
    return RefuseConnection(errors, "quillmere: cannot read the script \"" + script_path +
                                        "\" named by QLM_SCRIPT: " + reason);
  };
  const int script_fd = OpenNow(script_path, O_RDONLY);
  if (script_fd < 0) return refuse_script(std::strerror(errno));
  // The reader takes the descriptor here, before the checks, so the early returns below need not
  // close it.
  ScriptReader script(script_fd);
  struct stat script_status;
  if (::fstat(script_fd, &script_status) != 0) return refuse_script(std::strerror(errno));
  // Only a regular file has an end: a device or a FIFO could feed steps
  // without end.
  if (S_ISDIR(script_status.st_mode)) return refuse_script(std::strerror(EISDIR));
  if (!S_ISREG(script_status.st_mode)) return refuse_script("not a regular file");

  const std::vector<std::string> folders = ResourceSearchPath();
  std::unique_ptr<Transcript> transcript = std::make_unique<Transcript>();
  if (!transcript_path.empty()) {
    auto refuse_transcript = [&](const std::string& reason) {
      return RefuseConnection(errors, "quillmere: cannot write the transcript \"" +
                                          transcript_path +
                                          "\" named by QLM_TRANSCRIPT: " + reason);
    };
    // Opened without emptying it: it is emptied only once it is known to be
    // none of the files the program reads.
    bool created = false;
    // Opening an existing file and creating a new one are separate attempts, so that `created` is
    // true only when this call made the file. If someone else creates it in between, O_EXCL makes
    // the second open fail and the connection is refused.
    int fd = OpenNow(transcript_path, O_WRONLY);
    if (fd < 0 && errno == ENOENT) {
      fd = OpenNow(transcript_path, O_WRONLY | O_CREAT | O_EXCL, 0666);
      created = fd >= 0;
    }
    if (fd < 0) return refuse_transcript(std::strerror(errno));
    transcript = std::make_unique<Transcript>(fd, transcript_path);
    // The reason arrives as a string already built from errno, so the unlink cannot disturb it.
    auto refuse_as = [&](const std::string& reason) {
      // A file made only to be refused goes again.
      if (created) ::unlink(transcript_path.c_str());
      return refuse_transcript(reason);
    };
    struct stat status;
    if (::fstat(fd, &status) != 0) return refuse_as(std::strerror(errno));
    if (!created && PlantedByAnother(transcript_path, status)) {
      return refuse_as("it belongs to another user, in a folder that everyone may write");
    }
    if (SameFile(status, script_status)) return refuse_as("it is the script");
    // Names are matched without regard to case, so even a new file may be
    // the one found for a resource script.
    for (const std::string& resource : resource_names) {
      const std::string path = FindResourceScript(resource, folders);
      struct stat resource_status;
      // A resource script that is not found, or cannot be examined, is passed over: there is no
      // file to compare with.
      if (!path.empty() && ::stat(path.c_str(), &resource_status) == 0 &&
          SameFile(status, resource_status)) {
        return refuse_as("it is the resource script \"" + path + "\"");
      }
    }
    // Only an empty file or an earlier transcript is replaced.
    if (S_ISREG(status.st_mode) && status.st_size > 0) {
      const std::string reason = WhyNotReplaced(transcript_path, status);
      if (!reason.empty()) return refuse_as(reason);
    }
    // Emptied through the open descriptor, so it is the file just checked that is cut, whatever
    // the path names by now. Devices such as /dev/null skip this, as they cannot be truncated.
    if (S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
      return refuse_as(std::strerror(errno));
    }
  }
  return StartScriptBridge(std::move(script), std::move(transcript), errors, name, mode, folders);
}

}  // namespace qm
