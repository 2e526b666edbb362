// The command tail: a program's command line as one request text.
#pragma once

#include <string>

namespace qm {

// The program's arguments joined with single blanks, leading blanks removed.
std::string CommandTail(int argc, const char* const* argv);

}  // namespace qm
