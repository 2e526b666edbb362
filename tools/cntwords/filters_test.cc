// The filters of the final entries keep the order of those they keep, in
// one piece or split.

#include "tools/cntwords/filters.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qm::words {
namespace {

// The entries of a list, split at any bound.
class ListSource : public EntrySource {
 public:
  explicit ListSource(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  // The first call wraps at_ from SIZE_MAX to 0, the first entry; for an empty list 0 < 0 is false
  // at once.
  bool Next() override { return ++at_ < entries_.size(); }
  std::string_view word() const override { return entries_[at_].word; }
  uint64_t count() const override { return entries_[at_].count; }
  bool CanSplit() const override { return true; }
  // Gives one part more than there are bounds, some of them possibly empty. Bounds are compared by
  // word alone, their counts ignored, so the list has to be in word order.
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    std::vector<std::unique_ptr<EntrySource>> parts;
    size_t from = 0;
    for (size_t b = 0; b <= bounds.size(); ++b) {
      size_t to = from;
      // On the round after the last bound the word test is skipped, and the part takes all that is
      // left.
      while (to < entries_.size() && (b == bounds.size() || entries_[to].word < bounds[b].word)) {
        ++to;
      }
      // Parts hold copies of their entries and do not depend on this list afterwards.
      parts.push_back(std::make_unique<ListSource>(
          std::vector<Entry>(entries_.begin() + static_cast<ptrdiff_t>(from),
                             entries_.begin() + static_cast<ptrdiff_t>(to))));
      from = to;
    }
    return parts;
  }

 private:
  std::vector<Entry> entries_;
  size_t at_ = SIZE_MAX;
};

TEST(FiltersTest, FewerThanTheLeastCountAndStopWordsGo) {
  // The count of "A" is the largest of 64 bits: it must pass a minimum of the same value, which
  // shows that the limit itself is kept. "THE CAT" has to go with the stop word "THE", though it
  // is not equal to it.
  const std::vector<Entry> entries = {
      {"A", 18446744073709551615u}, {"CAT", 1}, {"SAT", 2}, {"THE", 5}, {"THE CAT", 2}};
  struct Case {
    uint64_t min_count;
    StopWords stop_words;
    std::vector<Entry> kept;
  } cases[] = {
      {1, {}, entries},
      {2, {}, {{"A", 18446744073709551615u}, {"SAT", 2}, {"THE", 5}, {"THE CAT", 2}}},
      {18446744073709551615u, {}, {{"A", 18446744073709551615u}}},
      {1, {"THE"}, {{"A", 18446744073709551615u}, {"CAT", 1}, {"SAT", 2}}},
      {2, {"THE", "A"}, {{"SAT", 2}}},
  };
  for (const Case& c : cases) {
    ListSource whole(entries);
    EXPECT_EQ(CollectEntries(*FilteredEntries(whole, c.min_count, c.stop_words)), c.kept)
        << c.min_count;
    // The first list has been read to its end, so the split starts from a fresh one.
    ListSource split(entries);
    const std::unique_ptr<EntrySource> filtered = FilteredEntries(split, c.min_count, c.stop_words);
    ASSERT_TRUE(filtered->CanSplit());
    std::vector<Entry> kept;
    // The bounds make the parts A, then CAT and SAT, then THE and THE CAT. Joined in this order
    // they must equal the unsplit result, even where a filter empties a part, as the stop word
    // "THE" does with the last.
    for (const auto& part : filtered->SplitAt({{"CAT", 0}, {"THE", 0}})) {
      for (Entry& e : CollectEntries(*part)) kept.push_back(std::move(e));
    }
    EXPECT_EQ(kept, c.kept) << c.min_count << " split";
  }
}

}  // namespace
}  // namespace qm::words
