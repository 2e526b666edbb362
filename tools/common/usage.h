// The option tables of the four tools, and the texts they print for --help.
#pragma once

#include <string>
#include <string_view>

#include "core/optiontable.h"

namespace qm {

// The option table of `tool` ("cntmerge", "cntstat", "cntsort" or
// "cntcount"); null for any other name.
const OptionTable* ToolTable(std::string_view tool);

// The usage text of `tool`, made from its table: its command line, options,
// what it writes and its exit statuses, every line ending "\n" (it goes to
// a terminal).  Empty for any other name.
std::string ToolUsage(std::string_view tool);

}  // namespace qm
