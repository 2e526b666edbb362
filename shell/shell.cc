// The run of quillmere: start-up, the main loop and the end.

#include "shell/shell.h"

#include <memory>
#include <new>

#include "core/errors.h"
#include "run/errorhandler.h"
#include "run/runmain.h"
#include "shell/errorbox.h"
#include "shell/mainloop.h"
#include "shell/shellhost.h"
#include "shell/shellstate.h"

namespace qm {

int RunShell(const BridgeOpener& open) {
  const std::unique_ptr<Bridge> bridge = ConnectBridge(open);
  ShellErrorHandler handler(*bridge);
  // The shared handler lives on this stack: it must be removed with it.
  const ErrorHandlerScope scope;
  ShellState state;
  try {
    try {
      StartUp(*bridge, state);
      ShellHost host(*bridge, handler, state.controls.pattern);
      RunMainLoop(state, host);
    } catch (const std::bad_alloc&) {
      // Running out of memory is a numbered error like any other.
      throw NumberedError(kOutOfMemory);
    }
  } catch (const NumberedError& error) {
    // No BridgeClose on this path: the report is the program's last word.
    return ReportError(error);
  }
  bridge->BridgeClose();
  return kStatusSuccess;
}

int RunQuillmere(const BridgeOpener& open) {
  return RunToEnd("quillmere", [&] { return RunShell(open); });
}

}  // namespace qm
