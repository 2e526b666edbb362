// The check lines that end a program early ("No Input Files Found.", "File
// has less than two lines.", ...).
#pragma once

#include <string_view>

namespace qm {

// Prints a check line on the console (the message and the line end) and
// ends the program with status kStatusCheckLine.
[[noreturn]] void EndWithCheckLine(std::string_view message);

}  // namespace qm
