// The counts of a run as one vocabulary however many threads count: each
// word belongs to one shard (by its hash), and each shard is a table of its
// own with its own lock and its share of the memory budget.  A shard whose
// table reaches its share writes it to a sorted run and starts again empty;
// at the end the runs and the tables are merged.  The entries come out the
// same whatever the budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/wordtable.h"

namespace qm::words {

struct ShardSettings {
  size_t shards = 1;
  // The bytes the tables may hold together (at least a few KiB a shard).
  uint64_t memory = uint64_t{1} << 30;
  // Whether the words are the splitter's keys, upper-cased in full (see
  // FullUpperCase) before they are sorted; otherwise they stay as given.
  bool upper_case = false;
  // Asked before each allocation of the tables (tests).
  AllocationGate* gate = nullptr;
};

class ShardedCounts {
 public:
  ShardedCounts(const ShardSettings& settings, TemporaryFolder& folder);
  ~ShardedCounts();
  ShardedCounts(const ShardedCounts&) = delete;
  ShardedCounts& operator=(const ShardedCounts&) = delete;

  size_t shards() const { return shards_.size(); }
  size_t ShardOfHash(uint64_t hash) const { return ShardOf(hash, shards_.size()); }
  // The lock to hold for Add and AddAlone on `shard`.
  std::mutex& LockOf(size_t shard);
  // A word longer than this is better written to a run of its own
  // (AddAlone) than held in a table.
  size_t large_word() const { return large_word_; }

  // Adds `n` to the count of `word` (WordHash `hash`) in `shard`, its shard,
  // writing the shard out as a run first when the table would go beyond
  // its share.  False, nothing changed, when the sum would go beyond 64 bits
  // in the table.  Raises MessageError when a run cannot be written, and
  // std::bad_alloc.
  bool Add(size_t shard, std::string_view word, uint64_t hash, uint64_t n);
  // Fetches what an Add of a word of hash `hash` to `shard` reads first.
  void Prefetch(size_t shard, uint64_t hash) const;
  // Writes `word`, counted `n` times, to a run of its own in `shard`.
  void AddAlone(size_t shard, std::string_view word, uint64_t n);

  // Whether a shard has written a run.
  bool spilled() const;

  // Every entry so far, each word once, in `order`.  The counts stay: more
  // may be added afterwards, once the entries are no longer read, and the
  // entries asked for again.  Sorts on a thread a shard.
  std::unique_ptr<EntrySource> Entries(Order order);

 private:
  struct Shard;

  void Spill(Shard& shard);
  void AddRun(Shard& shard, RunFile run);
  void CompleteUpperCase();
  std::unique_ptr<EntrySource> TableEntries(Order order);
  std::unique_ptr<EntrySource> RunsEntries(Order order);

  ShardSettings settings_;
  TemporaryFolder& folder_;
  uint64_t share_;  // of the memory, a shard
  size_t large_word_;
  std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace qm::words
