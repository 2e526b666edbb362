// The keyed sort as its steps read, one comparison and one exchange at a
// time: the reference that the tests and the fuzz target hold SortWithTags
// to.  Slow on purpose; only tests include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyedsort/keyedsort.h"

namespace qm::reference {

// Byte by byte through the collation (none when empty); on an equal common
// part the shorter key is less.
inline int CompareKeys(const std::string& a, const std::string& b, std::string_view collation) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t k = 0; k < common; ++k) {
    auto x = static_cast<unsigned char>(a[k]);
    auto y = static_cast<unsigned char>(b[k]);
    if (!collation.empty()) {
      x = static_cast<unsigned char>(collation[x]);
      y = static_cast<unsigned char>(collation[y]);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

inline int CompareKeys(int16_t a, int16_t b, std::string_view /*collation*/) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Ranks, for tables larger than 16-bit keys can tell apart.
inline int CompareKeys(uint32_t a, uint32_t b, std::string_view /*collation*/) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// keys[first] .. keys[first + n - 1], n = count (0: to the end): the gap
// halves from n div 2; for each i the keys at j and j + gap are compared and,
// when out of order, exchanged with their tags, and j steps back by the gap.
template <typename Key, typename Tag>
void SortWithTags(std::vector<Key>& keys, int first, int count, std::vector<Tag>* tags,
                  SortOrder order, std::string_view collation = {}) {
  const int n = count == 0 ? static_cast<int>(keys.size()) - first : count;
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = 0; i <= n - gap - 1; ++i) {
      for (int j = i;; j -= gap) {
        const auto lo = static_cast<size_t>(first + j);
        const auto hi = static_cast<size_t>(first + j + gap);
        const int c = CompareKeys(keys[lo], keys[hi], collation);
        if (order == SortOrder::Ascending ? c <= 0 : c >= 0) break;
        std::swap(keys[lo], keys[hi]);
        if (tags != nullptr) std::swap((*tags)[lo], (*tags)[hi]);
        if (j - gap < 0) break;
      }
    }
  }
}

}  // namespace qm::reference
