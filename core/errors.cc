// Failures and the program end.

#include "core/errors.h"

#include <string>

namespace qm {

NumberedError::NumberedError(int number, int cause)
    : number_(number), cause_(cause), what_("error " + std::to_string(number)) {}

void RaiseError(int number, int cause) {
  throw NumberedError(number, cause);
}

void EndProgram(int status) {
  throw ProgramEnd(status);
}

}  // namespace qm
