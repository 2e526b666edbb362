// The filters of the final entries: --min-count and --stop-words.  They
// apply to the entries of the whole run, after every part has been counted
// or merged, and to each entry alone, so a word's fate does not depend on
// how its count was made.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/cntwords/stopwords.h"
#include "tools/cntwords/wordcounts.h"

namespace qm::words {

// Drops the entries counted fewer than `min_count` times and those that
// hold a stop word (HoldsStopWord); the others keep their order.
void FilterEntries(std::vector<Entry>& entries, uint64_t min_count, const StopWords& stop_words);

}  // namespace qm::words
