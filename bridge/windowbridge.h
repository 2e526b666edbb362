// The window counterpart of the bridge: the program's windows and boxes on
// the desktop.  Built when the build option QM_WINDOW_BRIDGE is on; BridgeOpen
// chooses it when no script is given and a display is available.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "files/console.h"
#include "shell/bridge.h"

namespace qm {

// Sets the program's console observer (null: none).  The window counterpart
// lives in a module of its own, with its own copy of the console; this is
// how it reaches the program's.
using ConsoleWatch = void (*)(console::Observer* observer);

// Opens the window counterpart; when the desktop cannot be reached it returns
// a refused connection after one line on `errors`.  The counterpart shows
// the console lines through `watch_console`.
std::unique_ptr<Bridge> OpenWindowBridge(std::string_view name, int16_t mode, std::ostream& errors,
                                         ConsoleWatch watch_console);

}  // namespace qm
