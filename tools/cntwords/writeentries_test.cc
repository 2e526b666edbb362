// The result written on several threads, part by part, is the result
// written in order, in every format, however little is held ahead.

#include "tools/cntwords/writeentries.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

// Collects in memory all that WriteEntries sends, in the order of the Write calls. Each call
// appends, so the text does not depend on how the bytes are cut into calls, only on their order.
class StringSink : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Three sorted sources of `n` entries together, words shared among them.
std::unique_ptr<EntrySource> Sources(size_t n, Order order) {
  std::vector<std::unique_ptr<EntrySource>> sources;
  for (size_t s = 0; s < 3; ++s) {
    auto arena = std::make_shared<EntryArena>(size_t{1} << 20);
    SortedRefs refs;
    // Source s takes every third i from s on. For n = 5 the first source gets i = 0 and 3: W0 with
    // count 1, and W2 (3 * 7919 % 5) with count 4. For n = 0 the loop never runs, so there is no
    // remainder by zero.
    for (size_t i = s; i < n; i += 3) {
      refs.push_back(
          {0, arena->Append(std::string("W").append(std::to_string(i * 7919 % n)), i % 5 + 1)});
    }
    // The refs are sorted in the same order the merge is given, and before the arena pointer is
    // moved away on the next statement.
    SortRefs(*arena, refs, order);
    sources.push_back(ArenaEntries(std::move(arena), std::move(refs), order));
  }
  return MergedEntries(std::move(sources), order);
}

TEST(WriteEntriesTest, PartsOnThreadsWriteWhatOneThreadWrites) {
  for (Format format : {Format::kCnt, Format::kTsv, Format::kJson, Format::kJsonl}) {
    for (bool total : {false, true}) {
      for (size_t n : {0u, 5u, 200000u}) {
        // Sources builds the same entries for the same n and order, so a fresh source can be
        // collected here and another written below.
        const std::vector<Entry> entries = CollectEntries(*Sources(n, Order::kAlpha));
        const std::string expected = FormatEntries(entries, format, total);
        // One byte is less than any entry takes, so that case holds the writing to the tightest
        // bound; the other leaves a mebibyte.
        for (size_t held : {size_t{1}, size_t{1} << 20}) {
          SCOPED_TRACE(std::to_string(n) + " entries, " + std::to_string(held) + " held, total " +
                       std::to_string(total));
          StringSink sink;
          const ListFigures figures =
              WriteEntries(*Sources(n, Order::kAlpha), format, total, sink, std::nullopt, 4, held);
          EXPECT_EQ(sink.text, expected);
          EXPECT_EQ(figures.entries, entries.size());
        }
      }
    }
  }
  // In frequency order, and the first entries alone.
  const std::vector<Entry> by_count = CollectEntries(*Sources(100000, Order::kFreq));
  StringSink sink;
  WriteEntries(*Sources(100000, Order::kFreq), Format::kTsv, false, sink, std::nullopt, 4, 1 << 16);
  EXPECT_EQ(sink.text, FormatEntries(by_count, Format::kTsv));
  StringSink top;
  // Four threads are offered here too, but the top of 3 must still give exactly the first three
  // entries by count.
  EXPECT_EQ(
      WriteEntries(*Sources(100000, Order::kFreq), Format::kTsv, false, top, 3, 4, 1 << 16).entries,
      3u);
  EXPECT_EQ(top.text, FormatEntries({by_count[0], by_count[1], by_count[2]}, Format::kTsv));
}

}  // namespace
}  // namespace qm::words
