// A connection that could not be opened.  BridgeOpen hands it out after it
// has told the user why, in one line on standard error: BridgeStatus() is 1
// and every other operation does nothing.
#pragma once

#include <memory>
#include <string_view>

#include "bridge/errorstream.h"
#include "shell/bridge.h"

namespace qm {

class RefusedBridge : public Bridge {
 public:
  int16_t BridgeStatus() override { return 1; }
  void BridgeClose() override {}
  void BridgePeekMessage(BridgeMessage& message) override { message = BridgeMessage{}; }
  void BridgeYield() override {}
  Handle CreateWindow(std::string_view, int16_t, int16_t, int16_t, int16_t) override { return 0; }
  Handle OpenResourceScript(std::string_view) override { return 0; }
  Handle LoadMenuFromScript(Handle, int16_t, std::string_view) override { return 0; }
  void SetMenu(Handle) override {}
  Handle CreateDialogFromScript(Handle, std::string_view) override { return 0; }
  void SetDialogAvailable(Handle, int16_t) override {}
  void RefreshWindow(Handle) override {}
  Handle GetDlgItem(Handle, int16_t) override { return 0; }
  void SetWindowText(Handle, std::string_view) override {}
  std::string GetWindowText(Handle) override { return ""; }
  void EditSetSel(Handle, int16_t, int16_t) override {}
  void EditReplaceSel(Handle, std::string_view) override {}
  int16_t ListBoxAddString(Handle, std::string_view) override { return -1; }
  void ListBoxDeleteString(Handle, int16_t) override {}
  void ListBoxResetContent(Handle) override {}
  std::string ListBoxGetText(Handle, int16_t) override { return ""; }
  void ListBoxDir(Handle, std::string_view, int16_t) override {}
  ListBoxInfoValues ListBoxInfo(Handle) override { return {}; }
  int16_t MessageBox(Handle, std::string_view, std::string_view, int16_t) override { return 0; }
  void GetOpenFileName(OpenFileNameRequest&) override {}
};

// Writes `reason` and a line end to `errors`, and returns a refused
// connection.
std::unique_ptr<Bridge> RefuseConnection(ErrorStream errors, std::string_view reason);

}  // namespace qm
