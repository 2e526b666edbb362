// cntmerge: merges one to five count files into one, adding the counts of
// identical words.  Usage: cntmerge A.CNT B.CNT /C.CNT
#pragma once

#include <string_view>

namespace qm {

// Merges the inputs named before the first "/" of `command_tail` into the
// file named after it; returns the exit status.  Check lines and failures
// end the program (RunMain, run/runmain.h, reports them).
int RunCntmerge(std::string_view command_tail);

}  // namespace qm
