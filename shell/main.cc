// quillmere: the interactive program.

#include <string_view>

#include "run/runmain.h"
#include "shell/bridge.h"
#include "shell/shell.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
  // "--help" or "--version" as the whole command line answers without a window.
  return qm::RunMain(qm::QuillmereTable(), argc, argv,
                     [](std::string_view) { return qm::RunShell(qm::BridgeOpen); });
}
