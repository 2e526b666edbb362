// A file of partial counts sorted by word, taken in ranges of words without
// being read whole: its words at chosen offsets, and where its lines of a
// word on begin, found by bisection.  The lines of a range can then be read
// on a thread of their own (PartialReader's ranges).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm::words {

// The first line that begins at `offset` or after it in the file `fd` of
// `size` bytes: its start, and its word (up to its tab, or to its end).
// False when there is none.  Raises MessageError for a failed read.
bool LineFrom(int fd, uint64_t size, uint64_t offset, uint64_t& start, std::string& word);

// The start of the first line whose word does not come before `bound`, or
// `size`, in a file sorted by word.
uint64_t FirstLineFrom(int fd, uint64_t size, std::string_view bound);

// The words of the lines at `n` offsets spread evenly over the file.
std::vector<std::string> SampleWords(int fd, uint64_t size, size_t n);

}  // namespace qm::words
