/*
 * Gives the totals engine the raw command tail; a normal return means success.
 */
#include "tools/cntstat/cntstat.h"

#include "core/errors.h"
#include "engine/totals.h"
#include "tools/common/toolhost.h"

namespace qm {

int RunCntstat(std::string_view command_tail) {
  ToolHost host;
  CountFileTotals(command_tail, host);
  return kStatusSuccess;
}

}  // namespace qm
