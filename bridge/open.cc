/*
 * Picks one of three connections from the environment, a script before a window before a refusal,
 * and returns it as a Bridge. BridgeOpen supplies the process's own environment and standard
 * error; OpenBridgeFrom takes both as arguments, so that the choice can be made without touching
 * the process.
 */
#include "bridge/open.h"

#include <cstdlib>

#include "bridge/refusedbridge.h"
#include "bridge/script/scriptbridge.h"
#if QM_HAVE_WINDOW_BRIDGE
#include "bridge/windowmodule.h"
#endif

namespace qm {

std::unique_ptr<Bridge> OpenBridgeFrom(const Environment& environment, ErrorStream errors,
                                       std::string_view name, int16_t mode) {
  std::string script = environment("QLM_SCRIPT");
  if (!script.empty()) {
    return OpenScriptBridge(script, environment("QLM_TRANSCRIPT"), name, mode, errors,
                            {kMenuScriptName, kDialogScriptName});
  }
  // The variables alone decide whether there is a display; no connection to it is tried here.
  bool display = !environment("QT_QPA_PLATFORM").empty() || !environment("DISPLAY").empty() ||
                 !environment("WAYLAND_DISPLAY").empty();
  if (display) {
#if QM_HAVE_WINDOW_BRIDGE
    return LoadWindowBridge(name, mode, errors);
#else
    return RefuseConnection(
        errors, "quillmere: this build has no window counterpart; set QLM_SCRIPT to run a script");
#endif
  }
  return RefuseConnection(errors,
                          "quillmere: no display to open a window on; set DISPLAY (or "
                          "QT_QPA_PLATFORM=offscreen), or QLM_SCRIPT to run a script");
}

std::unique_ptr<Bridge> BridgeOpen(std::string_view name, int16_t mode) {
  auto environment = [](const char* variable) {
    // std::getenv gives null for an unset variable, and no std::string may be made from null.
    const char* value = std::getenv(variable);
    return std::string(value == nullptr ? "" : value);
  };
  return OpenBridgeFrom(environment, ErrorStream(), name, mode);
}

}  // namespace qm
