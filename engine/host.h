// What an engine procedure asks of the program it runs in.
//
// Each count-file procedure is one implementation with two variants: the
// command-line tool's and the interactive program's.  The differences that
// are data (table bound, trimming) follow from interactive(); what the
// interactive variant needs from its program (message boxes, the line mark,
// the window that shows a file name, installing the shared error handler)
// comes through this interface, which the tools implement with nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// The message box styles the procedures ask for: an OK button, or Yes and
// No buttons, both task-modal (the window system's values).
inline constexpr int16_t kBoxOkTaskModal = 0x2000;
inline constexpr int16_t kBoxYesNoTaskModal = 0x2004;

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // True for the interactive program, false for a command-line tool.
  virtual bool interactive() const = 0;

  // Puts the program's error handler in force (the tools': ToolErrorHandler;
  // the interactive program's: its shared handler, which stays in force).
  virtual void InstallErrorHandler() = 0;

  // Stores the line mark the interactive error box reports.
  virtual void SetLineMark(int16_t /*mark*/) {}

  // Shows a task-modal message box with no owner; returns the button.
  virtual int16_t ShowMessageBox(std::string_view /*text*/, std::string_view /*caption*/,
                                 int16_t /*style*/) {
    return 0;
  }

  // Shows `text` in the control `control` (the name of a new count file).
  virtual void ShowText(int16_t /*control*/, std::string_view /*text*/) {}
};

// The "Word Count" box of counting and of the totals: the total and the
// number of distinct words, on two lines.
void ShowWordCountBox(EngineHost& host, int16_t total, int16_t distinct);

}  // namespace qm
