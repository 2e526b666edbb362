#include "tools/cntwords/wordcounts.h"

#include <stdexcept>
#include <utility>

#include "tools/cntwords/parallel.h"
#include "tools/cntwords/splitter.h"

namespace qm::words {

void CountText(std::string_view text, WordCounts& counts, std::string& buffer) {
  ForEachWord(text, buffer, [&counts](std::string_view key) {
    auto at = counts.find(AsKey(key));
    if (at != counts.end()) {
      ++at->second;
    } else {
      counts.emplace(std::string(key), 1);
    }
  });
}

namespace {

// A word's shard among `n`, from the map's own hash.
size_t ShardOf(const std::string& word, size_t n) {
  return WordCounts::hasher()(AsKey(word)) % n;
}

using ShardItems = std::vector<const std::pair<const std::string, uint64_t>*>;

}  // namespace

std::vector<Entry> MergeCounts(std::vector<WordCounts>& parts) {
  const size_t n = parts.size();
  // Each part sorts its keys into shards; shard s of the whole then adds up
  // shard s of every part.  Both steps run on n threads.
  std::vector<std::vector<ShardItems>> items(n, std::vector<ShardItems>(n));
  RunParallel(n, [&](size_t i) {
    for (const auto& item : parts[i]) items[i][ShardOf(item.first, n)].push_back(&item);
  });
  std::vector<std::vector<Entry>> shards(n);
  RunParallel(n, [&](size_t s) {
    WordCounts whole;
    for (size_t i = 0; i < n; ++i) {
      for (const auto* item : items[i][s]) {
        if (!AddCount(whole, item->first, item->second)) {
          throw std::overflow_error("count beyond 64 bits");
        }
      }
    }
    shards[s].reserve(whole.size());
    for (auto& [word, count] : whole) shards[s].push_back({word, count});
  });
  items.clear();
  RunParallel(n, [&](size_t i) { parts[i] = WordCounts(); });
  size_t size = 0;
  for (const auto& shard : shards) size += shard.size();
  std::vector<Entry> entries;
  entries.reserve(size);
  for (auto& shard : shards) {
    for (Entry& e : shard) entries.push_back(std::move(e));
    shard = {};
  }
  return entries;
}

}  // namespace qm::words
