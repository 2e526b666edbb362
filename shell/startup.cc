// Start-up of quillmere.

#include "shell/startup.h"

#include "core/errors.h"

namespace qm {

// The opener is passed in, so the connection can be replaced without touching this code. Its
// result is used at once, so it must return a bridge object even when the connection fails; the
// failure is read from the status.
std::unique_ptr<Bridge> ConnectBridge(const BridgeOpener& open) {
  std::unique_ptr<Bridge> bridge = open("QLM", 1);
  if (bridge->BridgeStatus() > 0) EndProgram(kStatusNoConnection);
  return bridge;
}

void StartUp(Bridge& bridge, ShellState& state) {
  state.main_window = bridge.CreateWindow("Quillmere", 0, 0, 639, 479);

  // The script is opened first because its handle is what the menu is loaded from.
  state.menu_script = bridge.OpenResourceScript(kMenuScriptName);
  state.menu = bridge.LoadMenuFromScript(state.menu_script, 0, "MainMenu");
  bridge.SetMenu(state.menu);

  state.dialog_script = bridge.OpenResourceScript(kDialogScriptName);
  state.dialog = bridge.CreateDialogFromScript(state.dialog_script, "MAINDLG");
  // The user works with the dialog only during the merge selection.
  bridge.SetDialogAvailable(state.dialog, 0);

  // The look-ups need the dialog's handle, so they follow its creation.
  WorkDialogControls& c = state.controls;
  c.pattern = bridge.GetDlgItem(state.dialog, IDC_PATTERN);
  c.files = bridge.GetDlgItem(state.dialog, IDC_FILES);
  c.merge = bridge.GetDlgItem(state.dialog, IDC_MERGE);
  c.close = bridge.GetDlgItem(state.dialog, IDC_CLOSE);
  c.output = bridge.GetDlgItem(state.dialog, IDC_OUTPUT);
  c.selected = bridge.GetDlgItem(state.dialog, IDC_SELECTED);
  c.list = bridge.GetDlgItem(state.dialog, IDC_LIST);

  // The flag is set last, when the handles are already in place.
  state.running = true;
}

}  // namespace qm
