#include "tools/cntwords/counter.h"

#include <algorithm>
#include <string>
#include <utility>

#include "tools/cntwords/ngrams.h"
#include "tools/cntwords/wordfinder.h"

namespace qm::words {

Counter::Counter(int jobs, size_t chunk_size, WordRule rule, size_t ngrams)
    : chunk_size_(std::max<size_t>(chunk_size, 1)),
      rule_(rule),
      ngrams_(std::max<size_t>(ngrams, 1)),
      // Two chunks a worker keep every worker busy while one is read; the
      // limit bounds the memory of a run whatever the input's size.
      chunk_limit_(2 * static_cast<size_t>(std::max(jobs, 1)) + 1),
      counts_(static_cast<size_t>(std::max(jobs, 1))) {
  for (size_t w = 0; w < counts_.size(); ++w) workers_.emplace_back(&Counter::Work, this, w);
}

Counter::~Counter() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

std::unique_ptr<Chunk> Counter::FreeChunk() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return !free_.empty() || chunks_made_ < chunk_limit_; });
  if (!free_.empty()) {
    std::unique_ptr<Chunk> chunk = std::move(free_.back());
    free_.pop_back();
    return chunk;
  }
  ++chunks_made_;
  return std::make_unique<Chunk>();
}

ChunkEndFinder Counter::chunk_end() const {
  if (ngrams_ > 1) return LineChunkEnd;
  return rule_.IsDefault() ? ChunkEnd : RuleChunkEnd;
}

void Counter::CountInput(int fd, const std::function<void(unsigned long long)>& read) {
  ChunkReader reader(fd, chunk_size_, chunk_end());
  CountChunks(reader, read);
}

void Counter::CountChunks(ChunkReader& reader,
                          const std::function<void(unsigned long long)>& read) {
  for (;;) {
    std::unique_ptr<Chunk> chunk = FreeChunk();
    bool more;
    try {
      more = reader.Next(*chunk);
    } catch (...) {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(chunk));
      throw;
    }
    if (read) read(reader.bytes_read());
    std::lock_guard lock(mutex_);
    if (!more) {
      free_.push_back(std::move(chunk));
      room_.notify_one();
      return;
    }
    queue_.push_back(std::move(chunk));
    ready_.notify_one();
  }
}

void Counter::Work(size_t worker) {
  WordCounts& counts = counts_[worker];
  WordFinder finder(rule_);
  for (;;) {
    std::unique_ptr<Chunk> chunk;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      chunk = std::move(queue_.front());
      queue_.pop_front();
    }
    std::exception_ptr failure;
    try {
      const std::string_view text(chunk->storage.data(), chunk->size);
      if (ngrams_ == 1) {
        finder.Count(text, counts);
      } else {
        CountNgrams(text, ngrams_, finder, counts);
      }
    } catch (...) {
      failure = std::current_exception();  // memory ran out, or ICU failed; Finish reports it
    }
    {
      std::lock_guard lock(mutex_);
      free_.push_back(std::move(chunk));
      if (failure && !failure_) failure_ = failure;
    }
    room_.notify_one();
  }
}

std::vector<Entry> Counter::Finish() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  if (failure_) std::rethrow_exception(failure_);
  return MergeCounts(counts_);
}

}  // namespace qm::words
