// Sorting a count file alphabetically or by frequency, keeping a ".BNT" copy.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/host.h"

namespace qm {

// Sorts the file named by `request` ("WORDS.CNT /A"; no option: by
// frequency) into base name + ".CNT" and returns the number of entries
// written.  Check lines end the program.
int16_t SortCountFile(std::string_view request, EngineHost& host);

}  // namespace qm
