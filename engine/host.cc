/*
 * Builds the two variants that steer the merge through its host, and words the count box for a
 * display.
 */
#include "engine/host.h"

#include <string>

#include "core/strings.h"
#include "run/errorhandler.h"

namespace qm {

ProcedureVariant ToolVariant(ErrorHandler* handler) {
  // Members not named keep their defaults, so display stays null and the merge skips its boxes and
  // line marks.
  return {.handler = handler};
}

ProcedureVariant InteractiveVariant(ErrorHandler* handler, ProcedureDisplay* display) {
  return {.handler = handler,
          .handler_before_request = true,
          .display = display,
          .names = NameSource::WorkDialog,
          .merge_table_bound = MergeTableBound};
}

void EngineHost::InstallErrorHandler() {
  // Without qm:: the name would find this member function, which takes no argument.
  qm::InstallErrorHandler(variant_.handler);
}

void ShowWordCountBox(ProcedureDisplay& display, int16_t total, int16_t distinct) {
  std::string text = "Total Number of Words= ";
  AppendNumberText(text, total);
  text += '\r';  // a CR alone breaks the box's text into two lines
  text += "Number of Distinct Words= ";
  AppendNumberText(text, distinct);
  display.ShowMessageBox(text, "Word Count", kBoxOkTaskModal);
}

}  // namespace qm
