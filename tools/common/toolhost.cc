#include "tools/common/toolhost.h"

#include "core/errors.h"
#include "run/errorhandler.h"
#include "tools/common/toolerrorhandler.h"

namespace qm {

namespace {

// The tools' handler holds nothing, so one serves every run; it must stay
// until the report, after the host of the failed procedure has gone.
ErrorHandler* ToolsHandler() {
  static ToolErrorHandler handler;
  return &handler;
}

}  // namespace

ToolHost::ToolHost() : EngineHost(ToolVariant(ToolsHandler())) {}

}  // namespace qm
