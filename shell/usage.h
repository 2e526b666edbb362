// quillmere's option table and the text it prints for --help.
#pragma once

#include <string>

#include "core/optiontable.h"

namespace qm {

// quillmere's option table: its command lines, --help and --version, the
// environment it reads and its exit statuses.
const OptionTable& QuillmereTable();

// quillmere's usage text, made from its table, every line ending "\n" (it
// goes to a terminal).
std::string QuillmereUsage();

}  // namespace qm
