/*
 * Hands the command tail unparsed to the merge engine; returning at all means success.
 */
#include "tools/cntmerge/cntmerge.h"

#include "core/errors.h"
#include "engine/merge.h"
#include "tools/common/toolhost.h"

namespace qm {

int RunCntmerge(std::string_view command_tail) {
  ToolHost host;
  MergeCountFiles(command_tail, host);
  return kStatusSuccess;
}

}  // namespace qm
