#include "tools/common/toolhost.h"

#include "text/errors.h"
#include "tools/common/conventions.h"

namespace qm {

void ToolHost::InstallErrorHandler() {
  // It stays in force until the program ends, after any host has gone.
  static ToolErrorHandler handler;
  qm::InstallErrorHandler(&handler);
}

}  // namespace qm
