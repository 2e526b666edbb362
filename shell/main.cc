// quillmere: the interactive program.

#include "shell/bridge.h"
#include "shell/shell.h"

int main() {
  return qm::RunQuillmere(qm::BridgeOpen);
}
