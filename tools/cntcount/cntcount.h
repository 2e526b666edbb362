// cntcount: counts the words of a text file into a count file, as the
// interactive program's count command does.  Usage: cntcount NOTES.TXT
#pragma once

#include <string_view>

namespace qm {

// Counts the words of the text file named by the first word of
// `command_tail` into its count file, beside it; returns the exit status.
// Check lines and failures end the program (RunMain, run/runmain.h,
// reports them).
int RunCntcount(std::string_view command_tail);

}  // namespace qm
