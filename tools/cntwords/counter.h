// Counting on all cores: the calling thread reads the inputs in chunks, and
// workers count the chunks' words, each into its own map, until the maps are
// merged at the end.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/cntwords/chunks.h"
#include "tools/cntwords/wordcounts.h"
#include "tools/cntwords/wordrule.h"

namespace qm::words {

inline constexpr size_t kDefaultChunkSize = size_t{1} << 20;

class Counter {
 public:
  // `jobs` workers (at least 1) counting the words, found by `rule`, of
  // chunks of about `chunk_size` bytes, or with `ngrams` above 1 their
  // n-grams (ngrams.h), for which each chunk holds whole lines.
  Counter(int jobs, size_t chunk_size, WordRule rule = {}, size_t ngrams = 1);
  ~Counter();
  Counter(const Counter&) = delete;
  Counter& operator=(const Counter&) = delete;

  // Counts the words of the descriptor `fd` to its end.  `read` is called
  // with the bytes read so far after each chunk.  Raises MessageError for a
  // failed read; what was read before the failure stays counted.
  void CountInput(int fd, const std::function<void(unsigned long long)>& read = {});

  // Where the chunks this counter takes may end: after a line end for
  // n-grams, else where the word rule allows.  A reader for CountChunks
  // must cut its chunks so.
  ChunkEndFinder chunk_end() const;

  // Counts the chunks of `reader` to its end, as CountInput does.  Several
  // threads may count at once, each its own reader: the chunks of all are
  // counted together.
  void CountChunks(ChunkReader& reader, const std::function<void(unsigned long long)>& read = {});

  // Waits for the workers and gives the entries of everything counted.
  std::vector<Entry> Finish();

 private:
  void Work(size_t worker);
  std::unique_ptr<Chunk> FreeChunk();

  size_t chunk_size_;
  WordRule rule_;
  size_t ngrams_;
  std::mutex mutex_;
  std::condition_variable ready_;  // a chunk to count, or the end
  std::condition_variable room_;   // a chunk counted
  std::deque<std::unique_ptr<Chunk>> queue_;
  std::vector<std::unique_ptr<Chunk>> free_;
  size_t chunks_made_ = 0;
  size_t chunk_limit_;
  bool closing_ = false;
  std::exception_ptr failure_;  // the first failure of a worker
  std::vector<WordCounts> counts_;
  std::vector<std::thread> workers_;
};

}  // namespace qm::words
