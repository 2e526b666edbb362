// The window counterpart of the bridge: the program's windows and boxes on
// the desktop.  Built when the build option QM_WINDOW_BRIDGE is on; BridgeOpen
// chooses it when no script is given and a display is available.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

#include "shell/bridge.h"

namespace qm {

// Opens the window counterpart; when the desktop cannot be reached it returns
// a refused connection after one line on `errors`.
std::unique_ptr<Bridge> OpenWindowBridge(std::string_view name, int16_t mode, std::ostream& errors);

}  // namespace qm
