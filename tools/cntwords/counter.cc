#include "tools/cntwords/counter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "tools/cntwords/ngrams.h"
#include "tools/cntwords/parallel.h"
#include "tools/cntwords/wordfinder.h"

namespace qm::words {

namespace {

void ThrowCountOverflow() {
  throw std::overflow_error("count beyond 64 bits");
}

// Adds one to `key` in its shard `shard`, whose lock the caller holds: a
// word too large to be held twice goes to a run of its own.
void AddOne(ShardedCounts& counts, size_t shard, std::string_view key, uint64_t hash) {
  if (key.size() > counts.large_word()) {
    counts.AddAlone(shard, key, 1);
  } else if (!counts.Add(shard, key, hash, 1)) {
    ThrowCountOverflow();
  }
}

// A worker's words on their way to their shards: a batch a shard, each word
// as its hash, its length and its bytes.  A full batch goes to its shard
// when the shard's lock is free, and waits for it once it has grown four
// times as large.  With one shard too, batches let the table's slots be
// fetched ahead.
class Batches {
 public:
  explicit Batches(ShardedCounts& counts)
      : counts_(counts),
        batch_size_(std::clamp<size_t>((size_t{256} << 10) / counts.shards(), 4096, 65536)),
        batches_(counts.shards()) {}

  void Add(std::string_view key) {
    const uint64_t hash = WordHash(key);
    const size_t shard = counts_.ShardOfHash(hash);
    if (key.size() >= batch_size_) {
      const std::lock_guard lock(counts_.LockOf(shard));
      AddOne(counts_, shard, key, hash);
      return;
    }
    std::string& batch = batches_[shard];
    char head[sizeof hash + 4];
    std::memcpy(head, &hash, sizeof hash);
    const auto size = static_cast<uint32_t>(key.size());
    std::memcpy(head + sizeof hash, &size, sizeof size);
    batch.append(head, sizeof head).append(key);
    if (batch.size() >= batch_size_) Deliver(shard, batch.size() >= 4 * batch_size_);
  }

  // Hands every batch over, waiting for the locks.
  void DeliverAll() {
    for (size_t shard = 0; shard < batches_.size(); ++shard) Deliver(shard, true);
  }

 private:
  void Deliver(size_t shard, bool wait) {
    std::unique_lock lock(counts_.LockOf(shard), std::defer_lock);
    if (wait) {
      lock.lock();
    } else if (!lock.try_lock()) {
      return;
    }
    const std::string& batch = batches_[shard];
    // The slot of each word is fetched a few words ahead of its Add, so
    // that the fetches overlap.
    constexpr int kAhead = 8;
    size_t ahead = 0;
    for (int k = 0; k < kAhead && ahead < batch.size(); ++k) {
      counts_.Prefetch(shard, Read(batch, ahead).hash);
    }
    for (size_t at = 0; at < batch.size();) {
      const Word word = Read(batch, at);
      if (ahead < batch.size()) counts_.Prefetch(shard, Read(batch, ahead).hash);
      AddOne(counts_, shard, word.key, word.hash);
    }
    batches_[shard].clear();
  }

  struct Word {
    uint64_t hash;
    std::string_view key;
  };
  // The word of `batch` at `at`, which moves past it.
  static Word Read(const std::string& batch, size_t& at) {
    Word word;
    uint32_t size;
    std::memcpy(&word.hash, batch.data() + at, sizeof word.hash);
    std::memcpy(&size, batch.data() + at + sizeof word.hash, sizeof size);
    at += sizeof word.hash + sizeof size;
    word.key = std::string_view(batch.data() + at, size);
    at += size;
    return word;
  }

  ShardedCounts& counts_;
  size_t batch_size_;
  std::vector<std::string> batches_;
};

// Counts the words of `text` (or its n-grams, with `ngrams` above 1), found
// by `finder`.
void CountText(std::string_view text, size_t ngrams, WordFinder& finder, Batches& batches) {
  const auto add = [&batches](std::string_view key) { batches.Add(key); };
  if (ngrams == 1) {
    finder.ForEachWordOf(text, add);
  } else {
    ForEachNgramOf(text, ngrams, finder, add);
  }
}

}  // namespace

Counter::Counter(const CounterSettings& settings, TemporaryFolder& folder)
    : chunk_size_(std::max<size_t>(settings.chunk_size, 1)),
      rule_(settings.rule),
      ngrams_(std::max<size_t>(settings.ngrams, 1)),
      // The words come upper-cased in full.
      counts_({.shards = static_cast<size_t>(std::max(settings.jobs, 1)),
               .memory = settings.memory,
               .upper_case = false,
               .gate = settings.gate},
              folder),
      // Two chunks a worker keep every worker busy while one is read; the
      // limit bounds the memory of a run whatever the input's size.
      chunk_limit_(2 * counts_.shards() + 1) {
  free_.reserve(chunk_limit_);  // chunks come back without an allocation
  try {
    for (size_t w = 0; w < counts_.shards(); ++w)
      workers_.push_back(StartThread([this] { Work(); }));
  } catch (...) {
    Close();
    throw;
  }
}

Counter::~Counter() {
  Close();
}

void Counter::Close() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

bool Counter::Failed() {
  std::lock_guard lock(mutex_);
  return failure_ != nullptr;
}

std::unique_ptr<Chunk> Counter::FreeChunk() {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [this] { return !free_.empty() || chunks_made_ < chunk_limit_; });
  if (!free_.empty()) {
    std::unique_ptr<Chunk> chunk = std::move(free_.back());
    free_.pop_back();
    return chunk;
  }
  auto chunk = std::make_unique<Chunk>();
  ++chunks_made_;
  return chunk;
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
  while (!Failed()) {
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
    if (more) {
      try {
        queue_.push_back(std::move(chunk));
        ready_.notify_one();
        continue;
      } catch (...) {
        free_.push_back(std::move(chunk));
        throw;
      }
    }
    free_.push_back(std::move(chunk));
    room_.notify_one();
    return;
  }
}

void Counter::Work() {
  std::exception_ptr failure;
  try {
    Batches batches(counts_);
    WordFinder finder(rule_);
    for (;;) {
      std::unique_ptr<Chunk> chunk;
      bool failed;  // by this worker or another: the count is lost
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty() || closing_; });
        if (queue_.empty()) break;
        chunk = std::move(queue_.front());
        queue_.pop_front();
        failed = failure_ != nullptr;
      }
      if (!failed && !failure) {
        try {
          CountText(std::string_view(chunk->storage.data(), chunk->size), ngrams_, finder, batches);
        } catch (...) {
          failure = std::current_exception();
        }
      }
      // A chunk that grew to hold a long word is not kept at that size.
      if (chunk->storage.capacity() > 2 * chunk_size_) chunk->storage.Release();
      finder.Trim(2 * chunk_size_);
      {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(chunk));
        if (failure && !failure_) failure_ = failure;
      }
      room_.notify_one();
    }
    if (!failure && !Failed()) batches.DeliverAll();
  } catch (...) {
    failure = std::current_exception();  // memory ran out; Finish reports it
  }
  if (failure) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
  }
}

std::unique_ptr<EntrySource> Counter::Finish(Order order) {
  Close();
  if (failure_) std::rethrow_exception(failure_);
  return counts_.Entries(order);
}

}  // namespace qm::words
