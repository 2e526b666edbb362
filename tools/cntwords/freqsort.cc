#include "tools/cntwords/freqsort.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qm::words {

namespace {

// Few entries a block: a small budget still holds a few blocks.
size_t BlockSizeFor(uint64_t memory) {
  return static_cast<size_t>(std::clamp<uint64_t>(memory / 16, 4096, EntryArena::kMaxBlockSize));
}

}  // namespace

std::unique_ptr<EntrySource> SortedByFrequency(EntrySource& source, uint64_t memory,
                                               TemporaryFolder& folder) {
  auto arena = std::make_shared<EntryArena>(BlockSizeFor(memory));
  SortedRefs refs;
  std::vector<RunFile> runs;
  const auto spill = [&] {
    SortRefs(*arena, refs, Order::kFreq);
    RunWriter writer(folder);
    for (const SortedRef& r : refs) writer.Add(arena->WordAt(r.ref), arena->CountAt(r.ref));
    runs.push_back(writer.Finish());
    refs = SortedRefs();
    arena->Clear();
  };
  while (source.Next()) {
    refs.push_back({0, arena->Append(source.word(), source.count())});
    if (arena->bytes() + refs.bytes() > memory) spill();
  }
  SortRefs(*arena, refs, Order::kFreq);
  if (runs.empty()) return ArenaEntries(std::move(arena), std::move(refs), Order::kFreq);
  constexpr size_t kFanIn = 64;
  ReduceRuns(runs, Order::kFreq, kFanIn - 1, folder);
  std::vector<std::unique_ptr<EntrySource>> sources;
  sources.push_back(ArenaEntries(std::move(arena), std::move(refs), Order::kFreq));
  for (const RunFile& run : runs) sources.push_back(RunEntries(run, folder));
  return MergedEntries(std::move(sources), Order::kFreq);
}

}  // namespace qm::words
