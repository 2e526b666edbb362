// The shell's shared error handler: once an engine procedure has put it in
// force, any numbered error ends quillmere after a console line and the
// "Error Box".  It also keeps the line mark, the one number of the program
// that tells how far the last merge got; the box reports it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "run/errorhandler.h"
#include "shell/bridge.h"

namespace qm {

class ShellErrorHandler : public ErrorHandler {
 public:
  explicit ShellErrorHandler(Bridge& bridge) : bridge_(bridge) {}

  // Writes "Error", the number and " Occurred" on the console, shows the
  // box with the number and the line mark, and gives the exit status: the
  // program ends whichever button is pressed.
  int Report(const NumberedError& error) override;

  void SetLineMark(int16_t mark) { line_mark_ = mark; }
  int16_t line_mark() const { return line_mark_; }

 private:
  Bridge& bridge_;
  int16_t line_mark_ = 0;
};

}  // namespace qm
