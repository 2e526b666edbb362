// cntsort: keeps a ".BNT" copy of a count file and rewrites it as a ".CNT"
// file in alphabetic (/A) or frequency (/F, the default) order.
// Usage: cntsort WORDS.CNT /A
#pragma once

#include <string_view>

namespace qm {

// Sorts the count file named by `command_tail` ("WORDS.CNT /A") as its
// option says; returns the exit status.  Check lines and failures end the
// program (RunMain, run/runmain.h, reports them).
int RunCntsort(std::string_view command_tail);

}  // namespace qm
