// The main loop and the dispatch of menu commands.

#include "shell/mainloop.h"

#include "files/linefiles.h"
#include "shell/exitquestion.h"
#include "shell/filecommands.h"
#include "shell/mergedialog.h"

namespace qm {

void RunMainLoop(ShellState& state, ShellHost& host) {
  Bridge& bridge = host.bridge();
  BridgeMessage message;  // the main loop's own record
  while (state.running) {
    bridge.BridgePeekMessage(message);
    if (message.message == 0) {
      FlushConsole();
      bridge.BridgeYield();
      continue;
    }
    if (message.message == WM_COMMAND) {
      if (message.id == IDM_COUNT) CountCommand(state, host);
      if (message.id == IDM_SORT) SortCommand(state, host);
      if (message.id == IDM_TOTALS) TotalsCommand(state, host);
      if (message.id == IDM_MERGE) MergeSelection(state, host);
      if (message.id == IDM_EXIT) {
        // The exit command is a close request.
        message.message = WM_SYSCOMMAND;
        message.id = SC_CLOSE;
      }
      if (message.id == IDM_VIEW) ViewCommand(state, host);
    }
    if (message.message == WM_SYSCOMMAND && message.id == SC_CLOSE) AskToEnd(bridge, state);
  }
}

}  // namespace qm
