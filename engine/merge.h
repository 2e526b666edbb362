// Merging up to five count files into one, adding the counts of equal words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/host.h"

namespace qm {

inline constexpr int MergeFileLimit = 5;

struct MergeRequest {
  std::vector<std::string> inputs;  // in request order
  std::string output;
};

// Splits "A.CNT B.CNT /C.CNT" into its input names and output name.  Ends the
// program with "No Input Files Found." or "Too Many Input Files:" N.
MergeRequest SplitMergeRequest(std::string_view request, EngineHost& host);

// Merges the inputs of `request` into its output.  Returns when the output
// has been written and closed; check lines end the program.
void MergeCountFiles(std::string_view request, EngineHost& host);

}  // namespace qm
