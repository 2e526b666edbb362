// The run of quillmere: start-up, the main loop and the end.

#include "shell/shell.h"

#include <memory>
#include <new>

#include "shell/errorbox.h"
#include "shell/mainloop.h"
#include "shell/shellhost.h"
#include "shell/shellstate.h"
#include "text/errors.h"
#include "text/linefiles.h"

namespace qm {

namespace {

// The shared handler lives on RunShell's stack: it must leave office with it.
class HandlerInForceGuard {
 public:
  HandlerInForceGuard() = default;
  HandlerInForceGuard(const HandlerInForceGuard&) = delete;
  HandlerInForceGuard& operator=(const HandlerInForceGuard&) = delete;
  ~HandlerInForceGuard() { InstallErrorHandler(nullptr); }
};

}  // namespace

int RunShell(const BridgeOpener& open) {
  const std::unique_ptr<Bridge> bridge = ConnectBridge(open);
  ShellErrorHandler handler(*bridge);
  const HandlerInForceGuard guard;
  ShellHost host(*bridge, handler);
  ShellState state;
  try {
    try {
      StartUp(*bridge, state);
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
  int status;
  try {
    try {
      status = RunShell(open);
    } catch (const ProgramEnd& end) {
      status = end.status();
    }
    CloseAllFiles();
  } catch (const ConsoleWriteError& failure) {
    // The unfinished files go as at any other end; the console now drops
    // its output.
    CloseAllFiles();
    status = ReportConsoleWriteError("quillmere", failure);
  }
  return status;
}

}  // namespace qm
