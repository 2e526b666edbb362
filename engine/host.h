// What an engine procedure asks of the program it runs in.
//
// Each count-file procedure is one implementation with two variants: the
// command-line tool's and the interactive program's.  The program's host
// describes its variant (ProcedureVariant: which handler, what to show,
// which marks, how names are read, the merge's table), and carries out what
// the interactive variant needs from its program: message boxes, the line
// mark, the field that shows a new count file's name.  The tools' host
// carries them out with nothing.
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

// How one program runs the procedures.
struct ProcedureVariant {
  // The handler each procedure puts in force at its own point of the work;
  // the merge puts it in force before reading its request when
  // `handler_before_request` (quillmere's shared handler is in force from
  // its first procedure on), otherwise after the request's checks.
  ErrorHandler* handler = nullptr;
  bool handler_before_request = false;
  // What to show: the "Word Count" box of counting and totals, the merge's
  // "Interesting FileName=" boxes and a new count file's name.
  bool shows = false;
  // Which marks: the merge reports the steps it reaches as line marks.
  bool marks = false;
  NameSource names = NameSource::CommandLine;
  // The last index of the merge's word and count tables.
  int merge_table_bound = WordTableBound;
};

// The two variants: a command-line tool's, and quillmere's, whose requests
// come from its dialogs, which shows boxes and marks the merge's steps, and
// whose merge holds 10001 entries.
ProcedureVariant ToolVariant(ErrorHandler* handler);
ProcedureVariant InteractiveVariant(ErrorHandler* handler);

class EngineHost {
 public:
  explicit EngineHost(const ProcedureVariant& variant) : variant_(variant) {}
  virtual ~EngineHost() = default;

  const ProcedureVariant& variant() const { return variant_; }

  // Puts variant().handler in force.
  virtual void InstallErrorHandler();

  // Stores the line mark the interactive error box reports.
  virtual void SetLineMark(int16_t /*mark*/) {}

  // Shows a task-modal message box with no owner; returns the button.
  virtual int16_t ShowMessageBox(std::string_view /*text*/, std::string_view /*caption*/,
                                 int16_t /*style*/) {
    return 0;
  }

  // Shows the name of a new count file in the program's name field.
  virtual void ShowCountFileName(std::string_view /*name*/) {}

 private:
  ProcedureVariant variant_;
};

// The "Word Count" box of counting and of the totals: the total and the
// number of distinct words, on two lines.
void ShowWordCountBox(EngineHost& host, int16_t total, int16_t distinct);

}  // namespace qm
