// The exit question.

#include "shell/exitquestion.h"

#include "files/linefiles.h"

namespace qm {

void AskToEnd(Bridge& bridge, ShellState& state) {
  // The box waits for an answer, so pending console output must appear before it.
  FlushConsole();
  const int16_t button = bridge.MessageBox(0, "Do you really want to end Quillmere?",
                                           "Goodbye Message", MB_TASKMODAL + MB_YESNO);
  // Nothing ends here; only the flag changes.
  if (button == IDYES) state.running = false;
}

}  // namespace qm
