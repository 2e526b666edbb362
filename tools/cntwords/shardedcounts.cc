#include "tools/cntwords/shardedcounts.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/cntwords/freqsort.h"
#include "tools/cntwords/parallel.h"
#include "tools/cntwords/splitter.h"

namespace qm::words {

namespace {

// Runs of one level of a shard merged into one of the next when there are
// this many; the runs left at the end are merged this many at a time.
constexpr size_t kLevelFanIn = 16;
constexpr size_t kFinalFanIn = 64;
constexpr uint64_t kLeastShare = 16 << 10;

// What a table takes at its largest while it is sorted: its index is freed
// first, and the sort takes a key and a reference for each entry.
uint64_t SortFootprint(const WordTable& table) {
  const uint64_t index = table.bytes() - table.arena().bytes();
  return table.arena().bytes() + std::max<uint64_t>(index, table.size() * sizeof(SortedRef));
}

// The entries of `table`, sorted in `order`, their references where the
// table's index was.
SortedRefs SortedTable(WordTable& table, Order order) {
  SortedRefs refs(table.TakeIndex());
  refs.reserve(table.size());
  table.ForEach([&](EntryRef ref) { refs.push_back({0, ref}); });
  SortRefs(table.arena(), refs, order);
  return refs;
}

// Calls moved(word, count) for each word of `table` that full upper-casing
// changes, and removes its entry.
template <typename Moved>
void TakeChangedKeys(WordTable& table, Moved moved) {
  if (!table.beyond_ascii()) return;
  table.ForEach([&](EntryRef ref) {
    const std::string_view word = table.arena().WordAt(ref);
    if (!HasNonAscii(word)) return;
    std::string upper = FullUpperCase(word);
    if (upper == word) return;
    const uint64_t count = table.arena().CountAt(ref);
    table.Remove(ref);
    moved(std::move(upper), count);
  });
}

void ThrowCountOverflow() {
  // Counts of words read from text cannot reach 64 bits: 2^64 words would
  // take more bytes than any input holds.
  throw std::overflow_error("count beyond 64 bits");
}

}  // namespace

struct ShardedCounts::Shard {
  explicit Shard(size_t block_size, AllocationGate* gate)
      : table(std::make_shared<WordTable>(block_size, gate)) {}

  std::mutex mutex;
  std::shared_ptr<WordTable> table;
  std::vector<std::vector<RunFile>> levels;  // runs by the merges they came through
};

ShardedCounts::ShardedCounts(const ShardSettings& settings, TemporaryFolder& folder)
    : settings_(settings),
      folder_(folder),
      share_(std::max(settings.memory / std::max<size_t>(settings.shards, 1), kLeastShare)),
      large_word_(static_cast<size_t>(std::max<uint64_t>(share_ / 4, 64 << 10))) {
  const size_t block_size =
      static_cast<size_t>(std::clamp<uint64_t>(share_ / 16, 512, EntryArena::kMaxBlockSize));
  for (size_t s = 0; s < std::max<size_t>(settings.shards, 1); ++s) {
    shards_.push_back(std::make_unique<Shard>(block_size, settings.gate));
  }
}

ShardedCounts::~ShardedCounts() = default;

std::mutex& ShardedCounts::LockOf(size_t shard) {
  return shards_[shard]->mutex;
}

bool ShardedCounts::Add(size_t s, std::string_view word, uint64_t hash, uint64_t n) {
  Shard& shard = *shards_[s];
  WordTable& table = *shard.table;
  // A larger index would hold the old one and the new one at once.
  if (table.AtGrowth() && table.size() > 0 && table.bytes() + table.GrowthBytes() > share_) {
    Spill(shard);
  }
  if (!table.Add(word, hash, n)) return false;
  if (SortFootprint(table) > share_) Spill(shard);
  return true;
}

void ShardedCounts::Prefetch(size_t shard, uint64_t hash) const {
  shards_[shard]->table->Prefetch(hash);
}

void ShardedCounts::AddAlone(size_t s, std::string_view word, uint64_t n) {
  std::string upper;
  if (settings_.upper_case && HasNonAscii(word)) {
    upper = FullUpperCase(word);
    word = upper;
  }
  RunWriter writer(folder_);
  writer.Add(word, n);
  AddRun(*shards_[s], writer.Finish());
}

void ShardedCounts::AddRun(Shard& shard, RunFile run) {
  if (shard.levels.empty()) shard.levels.emplace_back();
  shard.levels[0].push_back(std::move(run));
  for (size_t level = 0; shard.levels[level].size() >= kLevelFanIn; ++level) {
    std::vector<std::unique_ptr<EntrySource>> sources;
    for (const RunFile& r : shard.levels[level])
      sources.push_back(RunEntries(r, folder_, Order::kAlpha));
    RunFile merged = WriteRun(*MergedEntries(std::move(sources), Order::kAlpha), folder_);
    shard.levels[level].clear();
    if (shard.levels.size() == level + 1) shard.levels.emplace_back();
    shard.levels[level + 1].push_back(std::move(merged));
  }
}

void ShardedCounts::Spill(Shard& shard) {
  WordTable& table = *shard.table;
  if (table.size() == 0) return;
  if (settings_.upper_case) {
    TakeChangedKeys(table, [&](const std::string& upper, uint64_t count) {
      if (!table.Add(upper, WordHash(upper), count)) ThrowCountOverflow();
    });
  }
  RunFile run;
  {
    // Read through an arena source, which fetches the entries ahead.
    const std::unique_ptr<EntrySource> sorted =
        ArenaEntries(std::shared_ptr<const EntryArena>(shard.table, &table.arena()),
                     SortedTable(table, Order::kAlpha), Order::kAlpha);
    run = WriteRun(*sorted, folder_);
  }
  table.Clear();
  AddRun(shard, std::move(run));
}

bool ShardedCounts::spilled() const {
  for (const auto& shard : shards_) {
    if (!shard->levels.empty()) return true;
  }
  return false;
}

void ShardedCounts::CompleteUpperCase() {
  // A word that full upper-casing changes may belong to another shard, or
  // meet another word there.  Each shard takes out its own, then each adds
  // those that belong to it.
  const size_t n = shards_.size();
  std::vector<std::vector<std::vector<Entry>>> moved(n, std::vector<std::vector<Entry>>(n));
  RunParallel(n, [&](size_t s) {
    TakeChangedKeys(*shards_[s]->table, [&](std::string upper, uint64_t count) {
      const size_t to = ShardOfHash(WordHash(upper));
      moved[s][to].push_back({std::move(upper), count});
    });
  });
  RunParallel(n, [&](size_t to) {
    for (size_t s = 0; s < n; ++s) {
      for (const Entry& e : moved[s][to]) {
        if (!Add(to, e.word, WordHash(e.word), e.count)) ThrowCountOverflow();
      }
      moved[s][to] = {};
    }
  });
}

std::unique_ptr<EntrySource> ShardedCounts::TableEntries(Order order) {
  std::vector<std::unique_ptr<EntrySource>> sources(shards_.size());
  RunParallel(shards_.size(), [&](size_t s) {
    const std::shared_ptr<WordTable>& table = shards_[s]->table;
    SortedRefs refs = SortedTable(*table, order);
    sources[s] = ArenaEntries(std::shared_ptr<const EntryArena>(table, &table->arena()),
                              std::move(refs), order);
  });
  if (sources.size() == 1) return std::move(sources[0]);
  return MergedEntries(std::move(sources), order);
}

std::unique_ptr<EntrySource> ShardedCounts::RunsEntries(Order order) {
  std::vector<RunFile> runs;
  for (auto& shard : shards_) {
    for (auto& level : shard->levels) {
      for (RunFile& run : level) runs.push_back(std::move(run));
    }
    shard->levels.clear();
  }
  ReduceRuns(runs, Order::kAlpha, kFinalFanIn, folder_);
  std::vector<std::unique_ptr<EntrySource>> sources;
  for (const RunFile& run : runs) sources.push_back(RunEntries(run, folder_, Order::kAlpha));
  // The runs stay, to be read again should the entries be asked for again.
  shards_[0]->levels.push_back(std::move(runs));
  std::unique_ptr<EntrySource> merged = MergedEntries(std::move(sources), Order::kAlpha);
  if (order == Order::kAlpha) return merged;
  // An eighth of the memory stays for the result on its way out.
  return SortedByFrequency(*merged, settings_.memory - settings_.memory / 8, folder_,
                           shards_.size());
}

std::unique_ptr<EntrySource> ShardedCounts::Entries(Order order) {
  if (!spilled()) {
    if (settings_.upper_case) CompleteUpperCase();
    bool fits = !spilled();
    for (const auto& shard : shards_) fits = fits && SortFootprint(*shard->table) <= share_;
    if (fits) return TableEntries(order);
  }
  RunParallel(shards_.size(), [&](size_t s) { Spill(*shards_[s]); });
  return RunsEntries(order);
}

}  // namespace qm::words
