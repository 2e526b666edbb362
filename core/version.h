// The version text that every program of the suite prints for --version.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// "<program> (Quillmere) <version>\n", then the suite's copyright line and
// licence lines, each ending "\n" (it goes to a terminal).
std::string VersionText(std::string_view program);

}  // namespace qm
