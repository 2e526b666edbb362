// What the engine procedures get from quillmere: the interactive variant,
// the shared error handler, the line mark, message boxes and the field that
// shows a new count file's name, all through the bridge.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/host.h"
#include "shell/bridge.h"
#include "shell/errorbox.h"

namespace qm {

// The host is its own display; the display comes first, so that it is made
// before the host's variant points to it.
class ShellHost : public ProcedureDisplay, public EngineHost {
 public:
  // The shared handler stays in force from the first engine procedure on;
  // a new count file's name is shown in the window `name_field`.
  ShellHost(Bridge& bridge, ShellErrorHandler& handler, int16_t name_field);

  void SetLineMark(int16_t mark) override { handler_.SetLineMark(mark); }
  int16_t ShowMessageBox(std::string_view text, std::string_view caption, int16_t style) override;
  void ShowCountFileName(std::string_view name) override;

  Bridge& bridge() { return bridge_; }

 private:
  Bridge& bridge_;
  ShellErrorHandler& handler_;
  int16_t name_field_;
};

}  // namespace qm
