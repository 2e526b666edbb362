// The entries of a count by frequency, sorted within a memory budget: in
// memory while they fit, beyond that in sorted runs merged at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/runs.h"

namespace qm::words {

// The entries of `source` (each word once) in kFreq order.  They are held
// in at most about `memory` bytes; beyond that they go to sorted runs in
// `folder`.  A source that splits is read on `threads` threads, each
// gathering and sorting its share.  `source` is read to its end before the
// first entry is given.
std::unique_ptr<EntrySource> SortedByFrequency(EntrySource& source, uint64_t memory,
                                               TemporaryFolder& folder, size_t threads);

}  // namespace qm::words
