// The script counterpart of the bridge: it replays a script of user actions
// (scriptsteps.h) against the program's calls and writes every call to a
// transcript (transcript.h), so that quillmere runs unattended, without a
// display.
//
// It behaves as the windows would, keeping the model that the window
// counterpart keeps too (windowmodel.h): the work dialog's edit controls and
// list boxes hold what the program put there; a withdrawn dialog takes no typing
// or clicks (such steps are consumed and do nothing) but its contents stay
// visible; message boxes and file dialogs take their answers from the next
// step.  A step the program cannot take where it stands is a script error:
// one line on the error stream that begins "script line N:" and says what
// the program was doing, then the program ends with kStatusScriptError.
// Steps left unused when the program ends by itself are reported in one line
// at BridgeClose, or when the connection is destroyed.  A transcript that
// cannot be written ends the program with kStatusNoConnection, after one line
// on the error stream naming the reason.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/errorstream.h"
#include "bridge/script/scriptsteps.h"
#include "bridge/script/transcript.h"
#include "bridge/windowmodel.h"
#include "shell/bridge.h"

namespace qm {

class ScriptBridge : public Bridge {
 public:
  // BridgeOpen(name, mode) with `script`, whose first step is not `refuse`
  // (StartScriptBridge).  Resource scripts are looked for in
  // `resource_folders`.
  ScriptBridge(ScriptReader script, std::unique_ptr<Transcript> transcript, ErrorStream errors,
               std::string_view name, int16_t mode, std::vector<std::string> resource_folders);
  ~ScriptBridge() override;

  int16_t BridgeStatus() override;
  void BridgeClose() override;
  void BridgePeekMessage(BridgeMessage& message) override;
  void BridgeYield() override;
  Handle CreateWindow(std::string_view title, int16_t x, int16_t y, int16_t width,
                      int16_t height) override;
  Handle OpenResourceScript(std::string_view file_name) override;
  Handle LoadMenuFromScript(Handle script, int16_t reserved,
                            std::string_view template_name) override;
  void SetMenu(Handle menu) override;
  Handle CreateDialogFromScript(Handle script, std::string_view template_name) override;
  void SetDialogAvailable(Handle dialog, int16_t available) override;
  void RefreshWindow(Handle window) override;
  Handle GetDlgItem(Handle dialog, int16_t identifier) override;
  void SetWindowText(Handle control, std::string_view text) override;
  std::string GetWindowText(Handle control) override;
  void EditSetSel(Handle edit, int16_t start, int16_t end) override;
  void EditReplaceSel(Handle edit, std::string_view text) override;
  int16_t ListBoxAddString(Handle list, std::string_view text) override;
  void ListBoxDeleteString(Handle list, int16_t index) override;
  void ListBoxResetContent(Handle list) override;
  std::string ListBoxGetText(Handle list, int16_t index) override;
  void ListBoxDir(Handle list, std::string_view pattern, int16_t attributes) override;
  ListBoxInfoValues ListBoxInfo(Handle list) override;
  int16_t MessageBox(Handle owner, std::string_view text, std::string_view caption,
                     int16_t style) override;
  void GetOpenFileName(OpenFileNameRequest& request) override;

 private:
  const ScriptStep* NextStep();
  // Takes the next step and writes it to the transcript.
  void Consume(const ScriptStep& step);
  [[noreturn]] void Fail(int line, const std::string& problem, const std::string& doing);
  // Writes the call line of a call that waits for the user, then fails.
  [[noreturn]] void FailWaiting(const CallLine& call, int line, const std::string& problem,
                                const std::string& doing);
  // The line of a call, built only when the transcript keeps it: most runs
  // write none, and the file list alone takes a line for each of its items.
  CallLine Call(std::string_view operation) const {
    return CallLine(operation, !transcript_->discards());
  }
  void Write(const CallLine& call) {
    if (call.recorded()) Record(call.str());
  }
  // Writes `line` to the transcript; a transcript that cannot be written
  // ends the program.
  void Record(std::string_view line);
  void Deliver(BridgeMessage& message, Handle window, int16_t number, int16_t id, int16_t code);

  // The event steps, as BridgePeekMessage takes them.  Each takes the step
  // `s` (or fails the script, saying what the program was `doing`) and
  // returns true when it delivered `message` or began an idle spell, false
  // when the next step is to be taken at once.
  bool TakeEvent(const ScriptStep& s, BridgeMessage& message, const std::string& doing);
  bool Click(const ScriptStep& s, BridgeMessage& message);
  bool DoubleClick(const ScriptStep& s, BridgeMessage& message, const std::string& doing);
  // Types into an edit control; a typing step delivers no message.
  void TypeText(const ScriptStep& s, const std::string& doing);
  // The index of the item of `list` that the dblclick step `s` names; fails
  // the script when the list holds no such item.
  int16_t ItemToDoubleClick(const ScriptStep& s, const Window& list, const std::string& doing);

  // The control of the work dialog that a step names (null when there is
  // none), and whether it takes no input now.
  struct StepTarget {
    Handle dialog = 0;
    Window* control = nullptr;
    bool unreachable = false;
  };
  StepTarget TargetOf(const ScriptStep& s);

  void Dump();
  void RemoveFile(const ScriptStep& step, const std::string& doing);
  void ReportUnusedSteps();

  ScriptReader script_;
  std::unique_ptr<Transcript> transcript_;
  ErrorStream errors_;
  WindowModel model_;
  int idle_left_ = 0;
  bool failed_ = false;    // a script error ended the program
  bool reported_ = false;  // unused steps have been reported
};

// The script counterpart for `script`: a ScriptBridge, or, when the first
// step is `refuse`, a refused connection (after one line on `errors`) that
// still writes its calls to the transcript.
std::unique_ptr<Bridge> StartScriptBridge(ScriptReader script,
                                          std::unique_ptr<Transcript> transcript,
                                          ErrorStream errors, std::string_view name, int16_t mode,
                                          std::vector<std::string> resource_folders);

// The script counterpart for the script file `script_path` and, when
// `transcript_path` is not empty, the transcript file there.  The connection
// is refused, after one line on `errors` saying why, when the script is not
// a regular file that can be read, when the transcript cannot be written, or
// when the transcript would replace the script or one of the resource
// scripts `resource_names` the program reads.
std::unique_ptr<Bridge> OpenScriptBridge(const std::string& script_path,
                                         const std::string& transcript_path, std::string_view name,
                                         int16_t mode, ErrorStream errors,
                                         const std::vector<std::string>& resource_names);

}  // namespace qm
