// Where the bridge finds the resource scripts of a program: the current
// directory first, then the installed data directory (beside the program's
// own folder, then the one the build was configured with), then, for a run
// from the build tree, the source tree's resources folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The folders searched, in order, without repeats; "." is the current
// directory.
std::vector<std::string> ResourceSearchPath();

// The path of the script `name` (matched without regard to case) in the
// first of `folders` that holds it; empty when none does.
std::string FindResourceScript(std::string_view name, const std::vector<std::string>& folders);

}  // namespace qm
