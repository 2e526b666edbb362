// The main loop of quillmere: polls for window messages, yields while
// nothing is pending, runs the menu commands and asks the exit question
// after a close request.
#pragma once

#include "shell/shellhost.h"
#include "shell/shellstate.h"

namespace qm {

// Runs while the running flag is set.
void RunMainLoop(ShellState& state, ShellHost& host);

}  // namespace qm
