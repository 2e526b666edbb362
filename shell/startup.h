// The beginning of quillmere: the connection to the user interface, the
// main window with its menu, and the work dialog, withdrawn from the user.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "shell/bridge.h"
#include "shell/shellstate.h"

namespace qm {

// Opens a bridge connection (BridgeOpen in the program; a fake in tests).
using BridgeOpener = std::function<std::unique_ptr<Bridge>(std::string_view name, int16_t mode)>;

// Opens the connection as "QLM" in mode 1.  When the bridge refuses it, the
// program ends at once with status 3, showing nothing of its own (the bridge
// has told the user why).
std::unique_ptr<Bridge> ConnectBridge(const BridgeOpener& open);

// Creates the main window, its menu and the work dialog, withdraws the
// dialog and looks up its controls; sets the running flag.  No status is
// tested: a missing script or template shows as it may.
void StartUp(Bridge& bridge, ShellState& state);

}  // namespace qm
