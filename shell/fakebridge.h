// A bridge for the shell's tests.  It plays a list of user steps, keeps the
// text of the work dialog's edit controls and the items of its list boxes,
// and records every call in call order, one line a call:
//   MessageBox(0, "Only 5 files can be merged at a time!", "Informative Message", 8192) -> 1
// Handles: the main window 1, the scripts, menu and dialog 2 to 5, and a
// control 1000 + its identifier.  A call that waits for the user when the
// next step is not its answer, or a poll when the steps are used up, ends
// the run with kFakeScriptFault (and a test failure).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/bridge.h"

namespace qm::testing {

inline constexpr int kFakeScriptFault = 99;

struct FakeStep {
  enum Kind { Message, DblClick, Type, Remove, Idle, Yes, No, Ok, File, Cancel };
  Kind kind = Message;
  int16_t message = 0;
  int16_t id = 0;
  int16_t code = 0;
  std::string text;
  bool to_dialog = false;  // aimed at a control of the work dialog
};

// Event steps, taken by BridgePeekMessage.
FakeStep Menu(int16_t id);
FakeStep CloseWindow();
FakeStep Click(int16_t id);
FakeStep DblClick(int16_t id, std::string text);  // the first item with that text
FakeStep Post(int16_t message, int16_t id, int16_t code = 0);
FakeStep Type(int16_t id, std::string text);  // sets an edit's text; no message
FakeStep Remove(std::string name);            // deletes a file; no message
FakeStep Idle(int n);                         // n polls find nothing
// Answer steps, taken by MessageBox and GetOpenFileName.
FakeStep Yes();
FakeStep No();
FakeStep Ok();
FakeStep ChooseFile(std::string name);
FakeStep CancelDialog();

// What a run leaves for the test to look at.
struct FakeRecord {
  std::vector<std::string> calls;
  int yields = 0;
  size_t unused_steps = 0;
  // The state of the work dialog's lists and edits when the bridge went.
  std::map<int16_t, std::vector<std::string>> lists;
  std::map<int16_t, std::string> edits;
};

class FakeBridge : public Bridge {
 public:
  FakeBridge(std::deque<FakeStep> steps, FakeRecord& record, bool refuse);
  ~FakeBridge() override;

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
  struct Control {
    std::string text;                // an edit's text
    std::vector<std::string> items;  // a list box's items
    int16_t selected = -1;
    int16_t selection_end = 0;  // an edit's selection is 0 to this
  };

  void Record(std::string line);
  [[noreturn]] void Fault(const std::string& what);
  Control& ControlOf(Handle handle);

  std::deque<FakeStep> steps_;
  FakeRecord& record_;
  int16_t status_ = 0;
  bool dialog_available_ = true;
  int idle_ = 0;
  Handle next_handle_ = 1;
  std::map<Handle, Control> controls_;
};

// An opener that records BridgeOpen and hands out a FakeBridge.
struct FakeOpener {
  std::deque<FakeStep> steps;
  FakeRecord* record;
  bool refuse = false;
  std::unique_ptr<Bridge> operator()(std::string_view name, int16_t mode) const;
};

// A text as the records write it: in double quotes, with \\, \", \r, \n, \t.
std::string Quoted(std::string_view text);

}  // namespace qm::testing
