// The merge selection: the work dialog becomes a small file picker with its
// own message loop, in which the user collects up to five count files,
// names an output file and merges them.
#pragma once

#include "shell/shellhost.h"
#include "shell/shellstate.h"

namespace qm {

// Runs the selection until its close button; menu commands and close
// requests that arrive meanwhile are dropped.
void MergeSelection(ShellState& state, ShellHost& host);

}  // namespace qm
