/*
 * Leaves file name and option for the sort engine to parse, then reports success.
 */
#include "tools/cntsort/cntsort.h"

#include "core/errors.h"
#include "engine/sort.h"
#include "tools/common/toolhost.h"

namespace qm {

int RunCntsort(std::string_view command_tail) {
  ToolHost host;
  SortCountFile(command_tail, host);
  return kStatusSuccess;
}

}  // namespace qm
