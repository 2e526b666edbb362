// The engine's view of quillmere.

#include "shell/shellhost.h"

#include "text/errors.h"
#include "text/linefiles.h"

namespace qm {

void ShellHost::InstallErrorHandler() {
  qm::InstallErrorHandler(&handler_);
}

int16_t ShellHost::ShowMessageBox(std::string_view text, std::string_view caption, int16_t style) {
  // A box waits for the user: what the console holds goes out first.
  FlushConsole();
  return bridge_.MessageBox(0, text, caption, style);
}

void ShellHost::ShowText(int16_t control, std::string_view text) {
  bridge_.SetWindowText(control, text);
}

}  // namespace qm
