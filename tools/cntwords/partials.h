// Partial counts: the lines "WORD<TAB>COUNT" that --format=tsv writes, read
// back and added up, so that counts of parts of a corpus merge into the
// count of the whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/wordcounts.h"

namespace qm::words {

// Adds the partial counts of the descriptor `fd` to `counts`.  Each line is a
// word (valid UTF-8, no tab or control character), a tab, and a count of 1
// to 2^64-1 in decimal digits, ended by LF (a CR before the LF is allowed,
// and so is a missing LF at the end).  Raises MessageError, with the line's
// number for a line that is no partial count or a sum beyond 64 bits; the
// lines before the failure stay added.
void AddPartialCounts(int fd, WordCounts& counts);

// The same for one line (without its line end); false with `reason` set
// when it is no partial count.
bool AddPartialLine(std::string_view line, WordCounts& counts, std::string& reason);

}  // namespace qm::words
