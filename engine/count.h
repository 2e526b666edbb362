// Counting the words of a text file into a count file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/host.h"

namespace qm {

struct WordCount {
  std::string count_name;  // base name of the text file + ".CNT"
  int16_t distinct_words;  // entries written to the count file
};

// Counts the words of the text file `text_name`, writes the count file, shows
// its name (on the program's display) and reports the totals.  "No Words
// Found" ends the program.
WordCount CountWords(std::string_view text_name, EngineHost& host);

}  // namespace qm
