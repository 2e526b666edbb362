// The count list as it is written: its order, its formats, its total line,
// and the limits of the legacy tools that a list may go beyond.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/cntwords/wordcounts.h"

namespace qm::words {

enum class Format { kCnt, kTsv, kJson, kJsonl };
enum class Order { kAlpha, kFreq };

// kAlpha: by the bytes of the words (the code points of UTF-8); kFreq: the
// largest count first, equal counts in kAlpha order.  Sorts on `threads`
// threads.
void SortEntries(std::vector<Entry>& entries, Order order, size_t threads = 1);

// The entries in `format`:
//   kCnt   "WORD, COUNT" and CR LF, as count files hold them;
//   kTsv   "WORD<TAB>COUNT" and LF, the partial counts that --merge reads;
//   kJson  one array of [word, count] pairs;
//   kJsonl one JSON object a line, {"word": "THE", "count": 12}, and LF.
// With `total`, the sum of the counts and the number of entries follow, in
// a form that no reader of the format takes for an entry:
//   kCnt   a last comment line, "' total 12, distinct 5" and CR LF;
//   kJson  one object instead of the array:
//          {"entries": [...], "total": 12, "distinct": 5};
//   kJsonl a last object, {"total": 12, "distinct": 5};
//   kTsv   none: partial counts hold entries alone.
std::string FormatEntries(const std::vector<Entry>& entries, Format format, bool total = false);

// One line for each limit of the legacy tools that `entries` go beyond
// (more than 20001 entries, a count above 32767, a word of 32747 bytes or
// more), each naming the limit; none when they can read the list.
std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries);

}  // namespace qm::words
