// The whole text of a small file the bridge kit reads (a resource script, the
// build tree's file), read straight from the file: the stream library would
// set up its locale first, which costs a run from a script more than the
// reading.
#pragma once

#include <string>

namespace qm {

// Puts the bytes of the file `path` into `text`; false with errno set when
// the file cannot be opened or read.
bool ReadFileText(const std::string& path, std::string& text);

}  // namespace qm
