// The option tables of the suite's programs, for the tests that hold the
// manual pages and the bash completion to them.
#pragma once

#include <vector>

#include "core/optiontable.h"

namespace qm::testing {

// The tables of cntmerge, cntstat, cntsort, cntcount, cntwords and
// quillmere, in that order.
std::vector<OptionTable> SuiteOptionTables();

}  // namespace qm::testing
