#include "tools/cntwords/freqsort.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "tools/cntwords/parallel.h"

namespace qm::words {

namespace {

constexpr size_t kFanIn = 64;

// Few entries a block: a small budget still holds a few blocks.
size_t BlockSizeFor(uint64_t memory) {
  return static_cast<size_t>(std::clamp<uint64_t>(memory / 16, 4096, EntryArena::kMaxBlockSize));
}

// A thread's share of the entries: held while they fit in `memory`, then
// sorted into a run.
class Gathering {
 public:
  Gathering(uint64_t memory, TemporaryFolder& folder)
      : memory_(memory),
        folder_(folder),
        arena_(std::make_shared<EntryArena>(BlockSizeFor(memory))) {}

  void Take(EntrySource& source) {
    while (source.Next()) {
      refs_.push_back({0, arena_->Append(source.word(), source.count())});
      if (arena_->bytes() + refs_.bytes() > memory_) Spill();
    }
  }

  // The entries held, sorted, and the runs.
  std::unique_ptr<EntrySource> Held() {
    SortRefs(*arena_, refs_, Order::kFreq);
    return ArenaEntries(std::move(arena_), std::move(refs_), Order::kFreq);
  }
  std::vector<RunFile>& runs() { return runs_; }

 private:
  void Spill() {
    SortRefs(*arena_, refs_, Order::kFreq);
    {
      const std::unique_ptr<EntrySource> sorted =
          ArenaEntries(arena_, std::move(refs_), Order::kFreq);
      runs_.push_back(WriteRun(*sorted, folder_));
    }
    refs_ = SortedRefs();
    arena_ = std::make_shared<EntryArena>(BlockSizeFor(memory_));
  }

  uint64_t memory_;
  TemporaryFolder& folder_;
  std::shared_ptr<EntryArena> arena_;
  SortedRefs refs_;
  std::vector<RunFile> runs_;
};

}  // namespace

std::unique_ptr<EntrySource> SortedByFrequency(EntrySource& source, uint64_t memory,
                                               TemporaryFolder& folder, size_t threads) {
  // A thread for about as many entries as a part of the output has.
  threads = static_cast<size_t>(
      std::clamp<uint64_t>(source.SizeHint() / 32768, 1, std::max<size_t>(threads, 1)));
  std::vector<std::unique_ptr<EntrySource>> parts;
  if (threads > 1 && source.CanSplit()) parts = source.SplitAt(source.Samples(8 * threads - 1));
  threads = parts.empty() ? 1 : threads;
  std::vector<Gathering> gatherings;
  for (size_t t = 0; t < threads; ++t) gatherings.emplace_back(memory / threads, folder);
  if (parts.empty()) {
    gatherings[0].Take(source);
  } else {
    // The order of the parts does not matter: the threads take them as
    // they come.
    std::atomic<size_t> next = 0;
    RunParallel(threads, [&](size_t t) {
      for (size_t part = next++; part < parts.size(); part = next++) {
        gatherings[t].Take(*parts[part]);
        parts[part].reset();
      }
    });
  }
  std::vector<RunFile> runs;
  for (Gathering& gathering : gatherings) {
    for (RunFile& run : gathering.runs()) runs.push_back(std::move(run));
  }
  ReduceRuns(runs, Order::kFreq, std::max(kFanIn - threads, threads), folder);
  std::vector<std::unique_ptr<EntrySource>> sources;
  for (Gathering& gathering : gatherings) sources.push_back(gathering.Held());
  for (const RunFile& run : runs) sources.push_back(RunEntries(run, folder, Order::kFreq));
  if (sources.size() == 1) return std::move(sources[0]);
  return MergedEntries(std::move(sources), Order::kFreq);
}

}  // namespace qm::words
