// The text that quillmere prints for --help.
#pragma once

#include <string_view>

namespace qm {

// quillmere's usage text: its command lines, the environment it reads and
// its exit statuses, every line ending "\n" (it goes to a terminal).
std::string_view QuillmereUsage();

}  // namespace qm
