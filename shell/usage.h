// quillmere's option table, which its --help text is made from.
#pragma once

#include "core/optiontable.h"

namespace qm {

// quillmere's option table: its command lines, --help and --version, the
// environment it reads and its exit statuses.
const OptionTable& QuillmereTable();

}  // namespace qm
