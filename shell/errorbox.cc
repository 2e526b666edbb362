// The shell's shared error handler and the line mark.

#include "shell/errorbox.h"

#include <string>

#include "core/strings.h"
#include "files/linefiles.h"

namespace qm {

int ShellErrorHandler::Report(const NumberedError& error) {
  const auto number = static_cast<int16_t>(error.number());
  PrintText(Console, "Error");
  PrintNumber(Console, number);
  PrintText(Console, " Occurred");
  EndPrintLine(Console);
  // The box waits for the user: let the console line out first.
  FlushConsole();

  std::string text = "Error=";
  text += NumberToText(number);
  text += " Occurred at Line ";
  text += NumberToText(static_cast<double>(line_mark_), 15);
  bridge_.MessageBox(0, text, "Error Box", MB_TASKMODAL + MB_YESNO);
  return kStatusError;
}

}  // namespace qm
