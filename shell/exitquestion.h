// The question that follows a close request (the exit command or closing
// the main window).
#pragma once

#include "shell/bridge.h"
#include "shell/shellstate.h"

namespace qm {

// Asks whether to end quillmere; Yes clears the running flag, any other
// answer changes nothing.
void AskToEnd(Bridge& bridge, ShellState& state);

}  // namespace qm
