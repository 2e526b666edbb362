// The host that the command-line tools give the engine's procedures: no
// window, no line mark, and ToolErrorHandler as the handler to put in force.
#pragma once

#include "engine/host.h"

namespace qm {

class ToolHost : public EngineHost {
 public:
  bool interactive() const override { return false; }
  void InstallErrorHandler() override;
};

}  // namespace qm
