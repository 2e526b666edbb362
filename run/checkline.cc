// A check line and the program end after it.

#include "run/checkline.h"

#include "core/errors.h"
#include "files/linefiles.h"

namespace qm {

void EndWithCheckLine(std::string_view message) {
  PrintText(Console, message);
  EndPrintLine(Console);
  EndProgram(kStatusCheckLine);
}

}  // namespace qm
