// What an engine procedure asks of the program it runs in.
//
// Each count-file procedure is one implementation with two variants: the
// command-line tool's and the interactive program's.  The program's host
// describes its variant (ProcedureVariant: which handler, where the work is
// shown, how names are read, the merge's table) and puts its handler in
// force.  Only the interactive program shows the work (ProcedureDisplay:
// message boxes, the line mark, the field that shows a new count file's
// name); a tool has no display, and the procedures then skip what they would
// show, building none of its texts.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/errors.h"
#include "engine/countfile.h"
#include "run/errorhandler.h"

namespace qm {

// The message box styles the procedures ask for: an OK button, or Yes and
// No buttons, both task-modal (the window system's values).
inline constexpr int16_t kBoxOkTaskModal = 0x2000;
inline constexpr int16_t kBoxYesNoTaskModal = 0x2004;

// Where a program's requests come from, which decides how their names read.
enum class NameSource {
  // A tool's command tail: names as typed; a text file may be given as a
  // path, and its count file is written beside it.
  CommandLine,
  // quillmere's dialogs: the work dialog puts a blank before every merge
  // input and may leave trailing blanks after the output name; the file
  // dialog gives a bare name, its folder made current.
  WorkDialog,
};

// Where a program shows a procedure's work: quillmere's window and error box.
class ProcedureDisplay {
 public:
  virtual ~ProcedureDisplay() = default;

  // Stores the line mark the interactive error box reports.
  virtual void SetLineMark(int16_t mark) = 0;

  // Shows a task-modal message box with no owner; returns the button.
  virtual int16_t ShowMessageBox(std::string_view text, std::string_view caption,
                                 int16_t style) = 0;

  // Shows the name of a new count file in the program's name field.
  virtual void ShowCountFileName(std::string_view name) = 0;
};

// How one program runs the procedures.
struct ProcedureVariant {
  // The handler each procedure puts in force at its own point of the work;
  // the merge puts it in force before reading its request when
  // `handler_before_request` (quillmere's shared handler is in force from
  // its first procedure on), otherwise after the request's checks.
  ErrorHandler* handler = nullptr;
  bool handler_before_request = false;
  // Where the work is shown, none for a tool: the "Word Count" box of
  // counting and totals, a new count file's name, the merge's "Interesting
  // FileName=" boxes and the steps it reaches as line marks.
  ProcedureDisplay* display = nullptr;
  NameSource names = NameSource::CommandLine;
  // The last index of the merge's word and count tables.
  int merge_table_bound = WordTableBound;
};

// The two variants: a command-line tool's, and quillmere's, whose requests
// come from its dialogs, which shows the work on `display`, and whose merge
// holds 10001 entries.
ProcedureVariant ToolVariant(ErrorHandler* handler);
ProcedureVariant InteractiveVariant(ErrorHandler* handler, ProcedureDisplay* display);

class EngineHost {
 public:
  explicit EngineHost(const ProcedureVariant& variant) : variant_(variant) {}
  virtual ~EngineHost() = default;

  const ProcedureVariant& variant() const { return variant_; }

  // Puts variant().handler in force.
  virtual void InstallErrorHandler();

 private:
  ProcedureVariant variant_;
};

// The "Word Count" box of counting and of the totals: the total and the
// number of distinct words, on two lines.
void ShowWordCountBox(ProcedureDisplay& display, int16_t total, int16_t distinct);

}  // namespace qm
