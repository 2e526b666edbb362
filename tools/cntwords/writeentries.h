// The entries of a result written out: in order on one thread, or, for a
// source that splits into parts, formatted on all cores a part a thread and
// written in order as the parts come, with a bounded amount formatted ahead
// of the writing, so that the memory stays small whatever the result's
// size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/output.h"

namespace qm::words {

// Writes the entries of `source` (the first `top` when given) in `format`,
// with a `total` as EntryWriter writes it, to `sink`, on `threads` threads
// when the source can be split (and no `top` is asked for), with at most
// about `held` bytes formatted ahead of the writing; gives their figures.
// Raises what the source and the threads raise, once every thread has
// stopped.
ListFigures WriteEntries(EntrySource& source, Format format, bool total, ByteSink& sink,
                         std::optional<uint64_t> top, size_t threads, size_t held);

}  // namespace qm::words
