// The filters of the final entries: --min-count and --stop-words.  They
// apply to the entries of the whole run, after every part has been counted
// or merged, and to each entry alone, so a word's fate does not depend on
// how its count was made.
#pragma once

#include <cstdint>
#include <memory>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/stopwords.h"

namespace qm::words {

// The entries of `source` (which outlives the result, as `stop_words` do)
// but those counted fewer than `min_count` times and those that hold a stop
// word (HoldsStopWord), in the source's order.  It splits as the source
// does.
std::unique_ptr<EntrySource> FilteredEntries(EntrySource& source, uint64_t min_count,
                                             const StopWords& stop_words);

}  // namespace qm::words
