// The host that the command-line tools give the engine's procedures: the
// tools' variant (command-line names, no display) with ToolErrorHandler as
// the handler to put in force.
#pragma once

#include "engine/host.h"

namespace qm {

class ToolHost : public EngineHost {
 public:
  ToolHost();
};

}  // namespace qm
