// The texts that the four tools print for --help.
#pragma once

#include <string_view>

namespace qm {

// The usage text of `tool` ("cntmerge", "cntstat", "cntsort" or
// "cntcount"): its command line, options, what it writes and its exit
// statuses, every line ending "\n" (it goes to a terminal).  Empty for any
// other name.
std::string_view ToolUsage(std::string_view tool);

}  // namespace qm
