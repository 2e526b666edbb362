// The totals of a count file: the sum of its counts and its number of entries.
#pragma once

#include <string_view>

#include "engine/host.h"

namespace qm {

// Prints the totals of the count file named by the first word of
// `command_text` (the interactive variant also shows them in a box).
void CountFileTotals(std::string_view command_text, EngineHost& host);

}  // namespace qm
