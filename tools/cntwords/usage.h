// cntwords's option table and the text it prints for --help.
#pragma once

#include <string>

#include "core/optiontable.h"

namespace qm::words {

// cntwords's option table: its command lines, its options, the files it
// reads and its exit statuses.  ParseOptions reads the options it lists.
const OptionTable& CntwordsTable();

// cntwords's usage text, made from its table, every line ending "\n".
std::string CntwordsUsage();

}  // namespace qm::words
