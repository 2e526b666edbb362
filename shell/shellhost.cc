// The engine's view of quillmere.

#include "shell/shellhost.h"

#include "core/errors.h"
#include "files/linefiles.h"

namespace qm {

ShellHost::ShellHost(Bridge& bridge, ShellErrorHandler& handler, int16_t name_field)
    : EngineHost(InteractiveVariant(&handler, this)),
      bridge_(bridge),
      handler_(handler),
      name_field_(name_field) {}

int16_t ShellHost::ShowMessageBox(std::string_view text, std::string_view caption, int16_t style) {
  // A box waits for the user: what the console holds goes out first.
  FlushConsole();
  return bridge_.MessageBox(0, text, caption, style);
}

void ShellHost::ShowCountFileName(std::string_view name) {
  bridge_.SetWindowText(name_field_, name);
}

}  // namespace qm
