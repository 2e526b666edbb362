// Entries in order: an arena's entries sorted by word or by count, and
// sorted sources merged with the counts of a word added up.

#include "tools/cntwords/entrysource.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

// The entries of an arena that holds `entries`, sorted in `order`.
std::unique_ptr<EntrySource> Source(const std::vector<Entry>& entries, Order order) {
  auto arena = std::make_shared<EntryArena>(4096);
  SortedRefs refs;
  // The key goes in as 0 because it depends on the order, which SortRefs is given and this loop
  // does not use.
  for (const Entry& e : entries) refs.push_back({0, arena->Append(e.word, e.count)});
  SortRefs(*arena, refs, order);
  // The source gets the arena along with the references, as the words it hands out are read from
  // there after this function has returned.
  return ArenaEntries(std::move(arena), std::move(refs), order);
}

// The temporary source lives to the end of the full expression, long enough for CollectEntries to
// read it by reference.
std::vector<Entry> Sorted(const std::vector<Entry>& entries, Order order) {
  return CollectEntries(*Source(entries, order));
}

// Picked for its ties and near ties: "A" begins "AB", the apostrophe (0x27) sorts before the
// hyphen (0x2D), and "É" starts with the byte 0xC3, so it comes after "Z". Each of the counts 3, 2
// and 1 occurs more than once, which makes kFreq fall back on the words.
std::vector<Entry> Sample() {
  return {{"ÉTÉ", 2}, {"DON-T", 3}, {"B", 3}, {"DON'T", 1}, {"A", 3}, {"AB", 1}, {"Z", 2}};
}

TEST(SortRefsTest, Orders) {
  EXPECT_EQ(Sorted(Sample(), Order::kAlpha),
            (std::vector<Entry>{
                {"A", 3}, {"AB", 1}, {"B", 3}, {"DON'T", 1}, {"DON-T", 3}, {"Z", 2}, {"ÉTÉ", 2}}));
  EXPECT_EQ(Sorted(Sample(), Order::kFreq),
            (std::vector<Entry>{
                {"A", 3}, {"B", 3}, {"DON-T", 3}, {"Z", 2}, {"ÉTÉ", 2}, {"AB", 1}, {"DON'T", 1}}));
}

// Words that share their first eight bytes, or are one another's
// beginnings, sort as a plain comparison of entries does.
TEST(SortRefsTest, AgreesWithAPlainSort) {
  std::vector<Entry> entries;
  for (uint64_t i = 0; i < 50000; ++i) {
    // 7919 shares no factor with 50000, so n takes each value from 0 to 49999 once, in scattered
    // order.
    const uint64_t n = (i * 7919) % 50000;
    entries.push_back(
        {"INTERNATIONAL" + std::to_string(n % 977) + std::string(n % 3, 'S'), i % 13 + 1});
    // Cuts the number to a prefix: 12340 leaves 1 when divided by 9, so its first two digits,
    // "12", are kept. Many of these repeat and are dropped below.
    entries.push_back({std::to_string(n).substr(0, 1 + n % 9), 1});
  }
  // Each word once, as a table holds it.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.word < b.word; });
  // Which of several equal words survives, and so with which count, is left open by std::sort; it
  // does not matter, as both sides of the comparison start from this one list.
  entries.erase(std::unique(entries.begin(), entries.end(),
                            [](const Entry& a, const Entry& b) { return a.word == b.word; }),
                entries.end());
  // Hands the words over in descending order, so a sort that did nothing would fail in kAlpha
  // order.
  std::reverse(entries.begin(), entries.end());
  for (Order order : {Order::kAlpha, Order::kFreq}) {
    std::vector<Entry> expected = entries;
    std::stable_sort(expected.begin(), expected.end(), [order](const Entry& a, const Entry& b) {
      return Before(order, a.word, a.count, b.word, b.count);
    });
    EXPECT_EQ(Sorted(entries, order), expected);
  }
}

TEST(MergedEntriesTest, AddsUpAWordOfSeveralSources) {
  std::vector<std::unique_ptr<EntrySource>> sources;
  sources.push_back(Source({{"B", 1}, {"D", 4}}, Order::kAlpha));
  // An empty source among the others must neither end the merge nor shift the rest.
  sources.push_back(Source({}, Order::kAlpha));
  sources.push_back(Source({{"A", 2}, {"B", 3}, {"E", 1}}, Order::kAlpha));
  sources.push_back(Source({{"B", 5}, {"C", 1}}, Order::kAlpha));
  EXPECT_EQ(CollectEntries(*MergedEntries(std::move(sources), Order::kAlpha)),
            (std::vector<Entry>{{"A", 2}, {"B", 9}, {"C", 1}, {"D", 4}, {"E", 1}}));

  // A moved-from vector has no promised contents, so it is emptied before it is filled again.
  sources.clear();
  sources.push_back(Source({{"B", 1}, {"D", 4}}, Order::kFreq));
  // A and D tie at 4 across the two sources; A has to come first by its word although its source
  // is the second.
  sources.push_back(Source({{"A", 4}, {"C", 1}}, Order::kFreq));
  EXPECT_EQ(CollectEntries(*MergedEntries(std::move(sources), Order::kFreq)),
            (std::vector<Entry>{{"A", 4}, {"D", 4}, {"B", 1}, {"C", 1}}));
}

TEST(MergedEntriesTest, ASumBeyond64BitsNamesTheSourceAdded) {
  std::vector<std::unique_ptr<EntrySource>> sources;
  sources.push_back(Source({{"A", 1}}, Order::kAlpha));
  // 1 + (2^64 - 2) is exactly 2^64 - 1, which still fits, so the sum goes beyond 64 bits when
  // source 2, counted from 0, adds its 1.
  sources.push_back(Source({{"A", UINT64_MAX - 1}, {"B", 1}}, Order::kAlpha));
  sources.push_back(Source({{"A", 1}}, Order::kAlpha));
  const std::unique_ptr<EntrySource> merged = MergedEntries(std::move(sources), Order::kAlpha);
  try {
    merged->Next();
    ADD_FAILURE() << "the sum was taken";
  } catch (const CountOverflow& overflow) {
    EXPECT_EQ(overflow.source(), 2u);
  }
}

}  // namespace
}  // namespace qm::words
