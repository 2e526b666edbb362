// Failures and the program end.

#include "core/errors.h"

#include <string>

namespace qm {

NumberedError::NumberedError(int number)
    : number_(number), what_("error " + std::to_string(number)) {}

void RaiseError(int number) {
  throw NumberedError(number);
}

void EndProgram(int status) {
  throw ProgramEnd(status);
}

}  // namespace qm
