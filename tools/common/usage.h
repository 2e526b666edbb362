// The option tables of the four tools, which their --help texts are made
// from.
#pragma once

#include <string_view>

#include "core/optiontable.h"

namespace qm {

// The option table of `tool` ("cntmerge", "cntstat", "cntsort" or
// "cntcount"); null for any other name.
const OptionTable* ToolTable(std::string_view tool);

}  // namespace qm
