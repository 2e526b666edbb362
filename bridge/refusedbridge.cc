/*
 * Flushes the reason, then returns an inert bridge, never a null pointer.
 */
#include "bridge/refusedbridge.h"

namespace qm {

std::unique_ptr<Bridge> RefuseConnection(ErrorStream errors, std::string_view reason) {
  errors << reason << '\n';
  errors.flush();
  return std::make_unique<RefusedBridge>();
}

}  // namespace qm
