// The command tail.

#include "core/commandtail.h"

namespace qm {

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  // With only blanks or no arguments the search gives npos, which erases everything.
  tail.erase(0, tail.find_first_not_of(' '));
  return tail;
}

}  // namespace qm
