// Counting on all cores: the calling thread reads the inputs in chunks, and
// workers split the chunks into words.  Each word is handed, in batches, to
// the shard of the count that owns it (shardedcounts.h), so that the count
// holds one vocabulary whatever the number of workers.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/cntwords/chunks.h"
#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/shardedcounts.h"
#include "tools/cntwords/wordrule.h"

namespace qm::words {

inline constexpr size_t kDefaultChunkSize = size_t{256} << 10;

struct CounterSettings {
  int jobs = 1;  // workers, at least 1, and as many shards
  size_t chunk_size = kDefaultChunkSize;
  uint64_t memory = uint64_t{1} << 30;  // for the shards' tables
  // Words found by `rule`, or with `ngrams` above 1 their n-grams
  // (ngrams.h), for which each chunk holds whole lines.
  WordRule rule = {};
  size_t ngrams = 1;
  AllocationGate* gate = nullptr;  // tests
};

class Counter {
 public:
  // Starts the workers; sorted runs go to `folder` when the tables outgrow
  // their memory.  Raises MessageError when a thread cannot be started.
  Counter(const CounterSettings& settings, TemporaryFolder& folder);
  ~Counter();
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  // Counts the words of the descriptor `fd` to its end.  `read` is called
  // with the bytes read so far after each chunk.  Raises MessageError for a
  // failed read; what was read before the failure stays counted.  After a
  // worker's failure nothing more is read: Finish reports it.
  void CountInput(int fd, const std::function<void(unsigned long long)>& read = {});

  // Where the chunks this counter takes may end: after a line end for
  // n-grams, else where the word rule allows.  A reader for CountChunks
  // must cut its chunks so.
  ChunkEndFinder chunk_end() const;

  // Counts the chunks of `reader` to its end, as CountInput does.  Several
  // threads may count at once, each its own reader: the chunks of all are
  // counted together.
  void CountChunks(ChunkReader& reader, const std::function<void(unsigned long long)>& read = {});

  // Waits for the workers and gives every word counted, fully upper-cased,
  // with its count, in `order`.  Raises the first failure of a worker.
  std::unique_ptr<EntrySource> Finish(Order order);

 private:
  void Work();
  std::unique_ptr<Chunk> FreeChunk();
  void Close();
  bool Failed();

  size_t chunk_size_;
  WordRule rule_;
  size_t ngrams_;
  ShardedCounts counts_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk to count, or the end
  std::condition_variable room_;   // a chunk counted
  std::deque<std::unique_ptr<Chunk>> queue_;
  std::vector<std::unique_ptr<Chunk>> free_;
  size_t chunks_made_ = 0;
  size_t chunk_limit_;
  bool closing_ = false;
  std::exception_ptr failure_;  // the first failure of a worker
  std::vector<std::thread> workers_;
};

}  // namespace qm::words
