// The distinct words of a text, found by their text as they are counted.
//
// A flat table with open addressing: a power-of-two array of slots, each
// holding a word's hash and its place in the caller's list of words, probed
// one slot after another from the place the hash picks.  Growing rehashes
// from the stored hashes, so no word is read again.  A lookup touches one or
// two adjacent slots and the one word they name; no node is allocated.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/texttable.h"

namespace qm {

// The hash of a word, to hand to WordIndex::Insert.  The word is read in
// groups of eight bytes, so the seven bytes after it must be readable (they
// do not change the hash).
inline uint64_t WordHash(std::string_view word) {
  const char* p = word.data();
  size_t left = word.size();
  uint64_t hash = left * 0x9e3779b97f4a7c15u;
  while (left > 0) {
    uint64_t group;
    std::memcpy(&group, p, 8);
    if constexpr (std::endian::native == std::endian::big) group = __builtin_bswap64(group);
    if (left < 8) group &= ~uint64_t{0} >> (64 - 8 * left);
    hash = (hash ^ group) * 0xbf58476d1ce4e5b9u;
    hash ^= hash >> 31;
    p += 8;
    left = left < 8 ? 0 : left - 8;
  }
  return hash;
}

class WordIndex {
 public:
  WordIndex();

  // The place of `word` in `words`, and false, when `word` is there already;
  // otherwise appends it to `words` and gives its place and true.  `words`
  // must be the list this index has added every word to, unchanged since;
  // `hash` the word's hash (WordHash).  As for WordHash, the seven bytes
  // after `word` must be readable.
  std::pair<size_t, bool> Insert(std::string_view word, uint64_t hash, TextTable& words);

 private:
  struct Slot {
    uint32_t hash = 0;   // the upper half of the word's mixed hash
    uint32_t place = 0;  // the word's place + 1; 0 for a free slot
  };

  void Grow();
  size_t Home(uint32_t hash) const { return hash >> shift_; }

  std::vector<Slot> slots_;
  int shift_;        // 32 - log2(slots_.size())
  size_t held_ = 0;  // words in the table
};

}  // namespace qm
