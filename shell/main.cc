// quillmere: the interactive program.

#include <string>

#include "shell/bridge.h"
#include "shell/shell.h"
#include "text/commandtail.h"
#include "text/errors.h"
#include "text/linefiles.h"
#include "text/process.h"
#include "text/usage.h"

int main(int argc, char** argv) {
  if (!qm::PrepareProcess()) return qm::ReportNoMemoryAtStart();
  // "--help" or "--version" as the whole command line answers without a window.
  const std::string request = qm::CommandTail(argc, argv);
  if (request == "--help" || request == "--version") {
    qm::PrintText(qm::Console,
                  request == "--help" ? qm::UsageText("quillmere") : qm::VersionText("quillmere"));
    try {
      qm::CloseAllFiles();
    } catch (const qm::ConsoleWriteError& failure) {
      return qm::ReportConsoleWriteError("quillmere", failure);
    }
    return 0;
  }
  return qm::RunQuillmere(qm::BridgeOpen);
}
