// What the engine procedures get from quillmere: the interactive variant,
// the shared error handler, the line mark, message boxes and the window
// that shows a new count file's name, all through the bridge.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/host.h"
#include "shell/bridge.h"
#include "shell/errorbox.h"

namespace qm {

class ShellHost : public EngineHost {
 public:
  ShellHost(Bridge& bridge, ShellErrorHandler& handler) : bridge_(bridge), handler_(handler) {}

  bool interactive() const override { return true; }
  // The shared handler stays in force from the first engine procedure on.
  void InstallErrorHandler() override;
  void SetLineMark(int16_t mark) override { handler_.SetLineMark(mark); }
  int16_t ShowMessageBox(std::string_view text, std::string_view caption, int16_t style) override;
  void ShowText(int16_t control, std::string_view text) override;

  Bridge& bridge() { return bridge_; }

 private:
  Bridge& bridge_;
  ShellErrorHandler& handler_;
};

}  // namespace qm
