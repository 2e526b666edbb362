// quillmere: the interactive program.

#include <string>

#include "shell/bridge.h"
#include "shell/shell.h"
#include "text/linefiles.h"
#include "text/usage.h"

int main(int argc, char** argv) {
  // "--help" or "--version" as the whole command line answers without a window.
  const std::string request = qm::CommandTail(argc, argv);
  if (request == "--help" || request == "--version") {
    qm::PrintText(qm::Console,
                  request == "--help" ? qm::UsageText("quillmere") : qm::VersionText("quillmere"));
    qm::CloseAllFiles();
    return 0;
  }
  return qm::RunQuillmere(qm::BridgeOpen);
}
