// The menu commands that work on one file at a time: count a text file,
// sort the current count file, show its totals, and view a count file.
// Their results show in the work dialog, withdrawn or not.
#pragma once

#include "shell/shellhost.h"
#include "shell/shellstate.h"

namespace qm {

// Lets the user choose a text file, counts its words into a count file,
// which becomes the current one, and lists that file's lines.
void CountCommand(ShellState& state, ShellHost& host);

// Sorts the current count file by frequency and lists the sorted lines.
void SortCommand(ShellState& state, ShellHost& host);

// Writes the current count file's name and shows its totals.
void TotalsCommand(ShellState& state, ShellHost& host);

// Lets the user choose a count file, lists all its lines, makes it the
// current count file and shows its totals.
void ViewCommand(ShellState& state, ShellHost& host);

}  // namespace qm
