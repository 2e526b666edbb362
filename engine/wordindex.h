// The distinct words of a text, found by their text as they are counted.
//
// A flat table with open addressing: a power-of-two array of slots, each
// holding a word's hash and its place in the caller's list of words, probed
// one slot after another from the place the hash picks.  Growing rehashes
// from the stored hashes, so no word is read again.  A lookup touches one or
// two adjacent slots and the one word they name; no node is allocated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/texttable.h"

namespace qm {

// The hash of a word's bytes, to hand to WordIndex::Insert.  It can be taken
// a byte at a time while the word is built: start from kWordHashStart and
// fold in each byte with WordHashStep.
inline constexpr uint64_t kWordHashStart = 0xcbf29ce484222325u;
inline uint64_t WordHashStep(uint64_t hash, unsigned char byte) {
  return (hash ^ byte) * 0x100000001b3u;
}

class WordIndex {
 public:
  WordIndex();

  // The place of `word` in `words`, and false, when `word` is there already;
  // otherwise appends it to `words` and gives its place and true.  `words`
  // must be the list this index has added every word to, unchanged since;
  // `hash` the word's hash (kWordHashStart, WordHashStep).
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
