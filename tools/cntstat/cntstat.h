// cntstat: prints the total number of words and the number of different
// words of a count file.  Usage: cntstat WORDS.CNT
#pragma once

#include <string_view>

namespace qm {

// Prints the totals of the count file named by the first word of
// `command_tail`; returns the exit status.  Check lines and failures end the
// program (RunMain, run/runmain.h, reports them).
int RunCntstat(std::string_view command_tail);

}  // namespace qm
