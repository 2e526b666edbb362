// A table of words and their counts, one shard of a count: the entries in an
// arena (entryarena.h) and an open-addressing index of 8-byte slots, each
// the entry's reference and 20 bits of the word's hash, probed linearly.
// Growing the index walks the arena in the order the words came, never the
// old index's order, whose clustering would make the new index slow.
//
// Every failure of an allocation leaves the table as it was, so that a run
// whose memory runs out can still end cleanly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/cntwords/entryarena.h"
#include "tools/cntwords/largebuffer.h"

namespace qm::words {

// The hash of a word, for the index and for the choice of its shard.
uint64_t WordHash(std::string_view word);

// The shard of `shards` that a word of hash `hash` belongs to; independent
// of the bits the index takes.
inline size_t ShardOf(uint64_t hash, size_t shards) {
  const uint64_t mixed = (hash * 0x9E3779B97F4A7C15u) >> 32;
  return static_cast<size_t>((mixed * shards) >> 32);
}

class WordTable {
 public:
  // Entries in blocks of `block_size` bytes (see EntryArena).
  explicit WordTable(size_t block_size, AllocationGate* gate = nullptr);
  ~WordTable();
  WordTable(const WordTable&) = delete;
  WordTable& operator=(const WordTable&) = delete;

  // Adds `n` to the count of `word`, whose WordHash is `hash`.  False, the
  // count unchanged, when the sum would go beyond 64 bits.  Raises
  // std::bad_alloc with the table unchanged.
  bool Add(std::string_view word, uint64_t hash, uint64_t n);

  // Fetches the slot where a word of hash `hash` begins its search, ahead
  // of an Add.
  void Prefetch(uint64_t hash) const {
    if (capacity_ != 0) __builtin_prefetch(&slots_[hash & (capacity_ - 1)]);
  }

  // Makes the entry `ref` count nothing, so that it is not visited; a word
  // added again takes its entry back.
  void Remove(EntryRef ref);

  // Calls visit(ref) for each entry, in the order they came.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    arena_.ForEach([&](EntryRef ref) {
      if (arena_.CountAt(ref) != 0) visit(ref);
    });
  }

  const EntryArena& arena() const { return arena_; }
  size_t size() const { return live_; }
  // Whether a word added since the last Clear holds a byte beyond ASCII.
  bool beyond_ascii() const { return beyond_ascii_; }

  // The bytes held: the arena's blocks and the index.
  size_t bytes() const { return arena_.bytes() + index_.size(); }
  // Whether the next new word makes the index grow, and the bytes it then
  // takes beside those it holds: the new half of an index that grows in
  // place, or a new index of twice the size.
  bool AtGrowth() const { return used_ + 1 > MaxLoad(capacity_); }
  size_t GrowthBytes() const { return (index_.mapped() ? 1 : 2) * capacity_ * sizeof(uint64_t); }

  // Gives up the index's storage, to be used again (for a sort); the
  // entries stay, and the next Add indexes them anew.
  LargeBuffer TakeIndex();
  // Removes every entry.
  void Clear();

 private:
  static size_t MaxLoad(size_t capacity) { return capacity - capacity / 4; }
  // Makes an index of `capacity` slots (a power of two) from the arena.
  void Rebuild(size_t capacity);
  // The slot of `word`, or the empty slot where it would go.
  size_t Find(std::string_view word, uint64_t hash, uint64_t tag) const;

  EntryArena arena_;
  AllocationGate* gate_;
  LargeBuffer index_;
  uint64_t* slots_ = nullptr;  // index_'s
  size_t capacity_ = 0;        // slots, a power of two, or 0 before the first word
  size_t used_ = 0;            // slots in use
  size_t live_ = 0;            // entries that count something
  bool beyond_ascii_ = false;
};

}  // namespace qm::words
