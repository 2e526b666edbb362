#include "keyedsort/internal/chainsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "keyedsort/keyedsort.h"
#include "testing/keyedsort_reference.h"

namespace qm::keyedsort_internal {
namespace {

using Ranks = std::vector<uint32_t>;

const ChainPass kEveryWay[] = {ChainPass::Chosen, ChainPass::Insertion, ChainPass::CountingPerChain,
                               ChainPass::RanksThenChains, ChainPass::DealtByRank};

// The positions in the order the sort's own steps leave them, from the ranks
// as keys and the positions as tags.
Ranks StepsOrder(const Ranks& ranks) {
  Ranks keys = ranks;
  Ranks from(ranks.size());
  for (size_t p = 0; p < from.size(); ++p) from[p] = static_cast<uint32_t>(p);
  reference::SortWithTags(keys, 0, 0, &from, SortOrder::Ascending);
  return from;
}

uint32_t RankCount(const Ranks& ranks) {
  return ranks.empty() ? 0 : *std::max_element(ranks.begin(), ranks.end()) + 1;
}

// Dense ranks from any keys: each key's place among the distinct keys.
Ranks Dense(const Ranks& keys) {
  Ranks distinct = keys;
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  Ranks ranks;
  for (const uint32_t k : keys) {
    ranks.push_back(static_cast<uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), k) -
                                          distinct.begin()));
  }
  return ranks;
}

// Every way of making the passes gives the steps' order on every array of
// up to 8 keys from {0, 1, 2}.
TEST(HalvingGapOrderTest, EverySmallArrayOfThreeKeys) {
  for (size_t length = 1; length <= 8; ++length) {
    size_t arrays = 1;
    for (size_t k = 0; k < length; ++k) arrays *= 3;
    for (size_t code = 0; code < arrays; ++code) {
      Ranks keys(length);
      for (size_t k = 0, c = code; k < length; ++k, c /= 3) keys[k] = static_cast<uint32_t>(c % 3);
      const Ranks ranks = Dense(keys);
      const Ranks expected = StepsOrder(ranks);
      for (const ChainPass how : kEveryWay) {
        ASSERT_EQ(HalvingGapOrder(ranks, RankCount(ranks), how), expected)
            << "length " << length << " code " << code << " way " << static_cast<int>(how);
      }
    }
  }
}

// Tables of the tools' size and around the size where the records widen,
// with few ranks, many ranks and no ties at all.
TEST(HalvingGapOrderTest, LargeTablesEveryWay) {
  std::mt19937 random(7);
  struct Case {
    size_t size;
    uint32_t distinct;  // keys drawn from 0 .. distinct - 1
  };
  const Case cases[] = {{20001, 2},   {20001, 5}, {20001, 300}, {20001, 15000},
                        {4097, 4097}, {65536, 3}, {65537, 3},   {70000, 60000}};
  for (const Case& c : cases) {
    Ranks keys(c.size);
    for (uint32_t& k : keys) k = static_cast<uint32_t>(random() % c.distinct);
    if (c.distinct == c.size) {
      for (size_t p = 0; p < c.size; ++p) keys[p] = static_cast<uint32_t>(p);
      std::shuffle(keys.begin(), keys.end(), random);
    }
    const Ranks ranks = Dense(keys);
    const Ranks expected = StepsOrder(ranks);
    for (const ChainPass how : kEveryWay) {
      // A counter for every chain and rank is for few ranks only.
      if (how == ChainPass::CountingPerChain && c.distinct > 300) continue;
      ASSERT_EQ(HalvingGapOrder(ranks, RankCount(ranks), how), expected)
          << "size " << c.size << " distinct " << c.distinct << " way " << static_cast<int>(how);
    }
  }
}

}  // namespace
}  // namespace qm::keyedsort_internal
