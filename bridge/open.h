// The choice of the counterpart at BridgeOpen, from the environment: the
// script counterpart when QLM_SCRIPT names a script (QLM_TRANSCRIPT, when set,
// names its transcript); otherwise the window counterpart when a display is
// available (QT_QPA_PLATFORM, DISPLAY or WAYLAND_DISPLAY set); otherwise a
// refused connection.  Variables set to an empty text count as unset.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "bridge/errorstream.h"
#include "shell/bridge.h"

namespace qm {

// The value of an environment variable; empty when unset.
using Environment = std::function<std::string(const char* name)>;

std::unique_ptr<Bridge> OpenBridgeFrom(const Environment& environment, ErrorStream errors,
                                       std::string_view name, int16_t mode);

}  // namespace qm
