// The command-line tools' error handler.
#include "tools/common/toolerrorhandler.h"

#include <cstdint>

#include "files/linefiles.h"

namespace qm {

int ToolErrorHandler::Report(const NumberedError& error) {
  const int e = error.number();
  if (e == kFileNotFound) {
    PrintText(Console, "Input File Not Found");
  } else {
    // The number is printed with its sign blank and trailing blank, hence
    // the two blanks before "Ocurred".
    PrintText(Console, "Error");
    PrintNumber(Console, static_cast<int16_t>(e));
    PrintText(Console, " Ocurred");
  }
  EndPrintLine(Console);
  return kStatusError;
}

}  // namespace qm
