// The words of a text as cntwords finds them, the slow way: ICU's own UTF-8
// decoding, character categories and UTF-16 case mapping, with none of the
// splitter's tables.  The splitter's fuzz target and cntwords' tests hold
// cntwords to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm::reference {

// The words of `text`, in order, fully upper-cased: the longest runs of
// letters, marks, apostrophes (' and U+2019) and hyphens, without the
// apostrophes and hyphens at their ends.
std::vector<std::string> CntwordsWords(std::string_view text);

// The runs of `n` words of each line of `text` (LF, CR and CR LF end
// lines), in order, each its words joined by one blank.
std::vector<std::string> CntwordsNgrams(std::string_view text, size_t n);

}  // namespace qm::reference
