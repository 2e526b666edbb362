// The version text.  The programs' usage texts are their own (beside each
// program); the version and its copyright and licence are the suite's.

#include "core/version.h"

// The build may pass the project's version; this is the release it names.
#ifndef QM_VERSION
#define QM_VERSION "1.0.0"
#endif

namespace qm {

std::string VersionText(std::string_view program) {
  // As GNU programs print it: the version, then the copyright and licence.
  return std::string(program) +
         " (Quillmere) " QM_VERSION
         "\n"
         "Copyright (C) 2026 the Quillmere developers.\n"
         "License MIT: <https://opensource.org/license/mit>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace qm
