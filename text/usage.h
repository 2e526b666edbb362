// The texts that --help and --version print for each program of the suite.
#pragma once

#include <string_view>

namespace qm {

// The usage text of `program` ("cntmerge", "cntstat", "cntsort", "cntcount"
// or "quillmere"): its command line, options, what it writes and its exit
// statuses, every line ending "\n" (it goes to a terminal).  Empty for any
// other name.
std::string_view UsageText(std::string_view program);

// "<program> (Quillmere) <version>\n", then the copyright line and the
// licence lines, for the same five names; empty for any other name.
std::string_view VersionText(std::string_view program);

}  // namespace qm
