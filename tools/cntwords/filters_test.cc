// The filters of the final entries keep the order of those they keep.

#include "tools/cntwords/filters.h"

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(FiltersTest, FewerThanTheLeastCountAndStopWordsGo) {
  const std::vector<Entry> entries = {
      {"THE", 5}, {"CAT", 1}, {"THE CAT", 2}, {"SAT", 2}, {"A", 18446744073709551615u}};
  struct Case {
    uint64_t min_count;
    StopWords stop_words;
    std::vector<Entry> kept;
  } cases[] = {
      {1, {}, entries},
      {2, {}, {{"THE", 5}, {"THE CAT", 2}, {"SAT", 2}, {"A", 18446744073709551615u}}},
      {18446744073709551615u, {}, {{"A", 18446744073709551615u}}},
      {1, {"THE"}, {{"CAT", 1}, {"SAT", 2}, {"A", 18446744073709551615u}}},
      {2, {"THE", "A"}, {{"SAT", 2}}},
  };
  for (const Case& c : cases) {
    std::vector<Entry> filtered = entries;
    FilterEntries(filtered, c.min_count, c.stop_words);
    EXPECT_EQ(filtered, c.kept) << c.min_count;
  }
}

}  // namespace
}  // namespace qm::words
