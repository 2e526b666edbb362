// Splitting a request text into a file name and an option.
#pragma once

#include <string>
#include <string_view>

namespace qm {

struct FileAndOption {
  std::string file;    // the text before the first blank (the whole request
                       // when that is empty)
  std::string option;  // the request from its first "/" to its end
};

FileAndOption SplitFileAndOption(std::string_view request);

}  // namespace qm
