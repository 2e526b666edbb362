// cntwords's option table, which its --help text is made from.
#pragma once

#include "core/optiontable.h"

namespace qm::words {

// cntwords's option table: its command lines, its options, the files it
// reads and its exit statuses.  ParseOptions reads the options it lists.
const OptionTable& CntwordsTable();

}  // namespace qm::words
