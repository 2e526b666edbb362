// Where the result goes: -o FILE, replaced whole once the result is
// complete, or standard output, which gets nothing before then either: the
// result is held in memory up to a size, and beyond it in an unnamed
// temporary file, and copied out at the end.  A run that fails writes
// nothing.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/cntwords/output.h"
#include "tools/cntwords/runs.h"

namespace qm::words {

// Writes all of `text` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view text);

class ResultSink : public ByteSink {
 public:
  // Writes the result out, or puts it in its place.  Returns what follows
  // "cntwords: " in the report of a failure, or nothing.  A failed write is
  // reported here, not where it happened.
  virtual std::optional<std::string> Commit() = 0;
  // Drops what was written, to write the result again from its start.
  virtual void Reset() = 0;
};

// The file `output` (replaced whole, as the legacy tools replace their
// files), or standard output (not written when it was closed at the start:
// the null device in its place would take the text), holding up to
// `held_in_memory` bytes in memory before it goes to a file in `folder`.
std::unique_ptr<ResultSink> MakeResultSink(const std::optional<std::string>& output,
                                           bool output_closed, size_t held_in_memory,
                                           TemporaryFolder& folder);

}  // namespace qm::words
