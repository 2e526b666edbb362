// Word counts: one open-addressing hash map of words and 64-bit counts per
// worker, and the merge of the workers' maps into one list of entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace qm::words {

// Keys are words in full upper case, as the splitter gives them.  Abseil's
// map counted the corpus of scripts/bench in 0.83 to 1.0 s on one thread,
// Boost's unordered_flat_map in 0.93 to 1.27 s; on four and more threads
// the two were even.
using WordCounts = absl::flat_hash_map<std::string, uint64_t>;
// The library's own view type (not std::string_view in Debian's build),
// for lookups without a copy of the key.
using KeyView = absl::string_view;

inline KeyView AsKey(std::string_view s) {
  return KeyView(s.data(), s.size());
}

struct Entry {
  std::string word;
  uint64_t count = 0;
  bool operator==(const Entry&) const = default;
};

// Adds `n` to the count of `word`.  A sum beyond 64 bits is refused
// (returns false, the count unchanged).
inline bool AddCount(WordCounts& counts, std::string_view word, uint64_t n) {
  auto at = counts.find(AsKey(word));
  if (at == counts.end()) {
    counts.emplace(std::string(word), n);
    return true;
  }
  if (at->second > UINT64_MAX - n) return false;
  at->second += n;
  return true;
}

// Counts the words of `text` into `counts`; `buffer` is working storage,
// kept between calls.
void CountText(std::string_view text, WordCounts& counts, std::string& buffer);

// The entries of all `parts`, the counts of equal words added, in no
// particular order.  The parts are emptied.
std::vector<Entry> MergeCounts(std::vector<WordCounts>& parts);

}  // namespace qm::words
