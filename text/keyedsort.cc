// The keyed sort.
//
// The Shell sort runs on a permutation of small records, not on the keys
// themselves: each record holds the rank of its key (equal keys share a rank,
// a greater key has a greater rank) and the key's position in the range.
// Comparing two ranks gives the result that comparing the two keys gives, so
// the order reached is the one the sequence of comparisons and exchanges made
// on the keys reaches; the permutation it ends in is then applied to the keys
// and tags by moving them along its cycles.  Text keys are ranked once, up
// front, by a radix sort of their folded prefixes.
#include "text/keyedsort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "text/ascii.h"
#include "text/errors.h"

namespace qm {

namespace {

constexpr std::array<char, 256> MakeUpperCaseCollation() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<size_t>(c)] = AsciiUpper(static_cast<char>(static_cast<unsigned char>(c)));
  }
  return table;
}

constexpr std::array<char, 256> kUpperCaseCollation = MakeUpperCaseCollation();

// The records the Shell sort moves: the sort key in the upper half (ranks
// mapped so that the sort is always ascending), the key's position in the
// range in the lower half.
using Record = uint64_t;

inline uint32_t KeyOf(Record r) {
  return static_cast<uint32_t>(r >> 32);
}

inline Record MakeRecord(uint32_t key, uint32_t index) {
  return (static_cast<Record>(key) << 32) | index;
}

// One pass of the halving-gap sort as its steps read: the key at j + gap is
// exchanged down its chain while the key before it is greater.  Done as a
// gapped insertion: the moving key is held aside and the keys it passes move
// up by one gap, which leaves every position as the exchanges would.
void InsertionPass(Record* a, ptrdiff_t n, ptrdiff_t gap) {
  for (ptrdiff_t i = 0; i + gap < n; ++i) {
    const Record moving = a[i + gap];
    // Greater than this exactly when the key is greater than the moving one.
    const Record bound = moving | 0xffffffffu;
    ptrdiff_t j = i;
    while (a[j] > bound) {
      a[j + gap] = a[j];
      j -= gap;
      if (j < 0) break;
    }
    a[j + gap] = moving;
  }
}

// The halving-gap Shell sort of the records, ascending by key.
void ShellSort(Record* records, ptrdiff_t n) {
  for (ptrdiff_t gap = n / 2; gap > 0; gap /= 2) InsertionPass(records, n, gap);
}

// Rearranges keys and tags so that position p receives what stood at
// from[p], moving each element once along the cycles of the permutation.
// `from` is used up.
template <typename Key, typename Tag>
void ApplyPermutation(std::vector<uint32_t>& from, Key* keys, Tag* tags) {
  const uint32_t n = static_cast<uint32_t>(from.size());
  for (uint32_t start = 0; start < n; ++start) {
    if (from[start] == start) continue;
    Key key = std::move(keys[start]);
    Tag tag{};
    if (tags != nullptr) tag = std::move(tags[start]);
    uint32_t q = start;
    for (;;) {
      const uint32_t source = from[q];
      from[q] = q;
      if (source == start) break;
      keys[q] = std::move(keys[source]);
      if (tags != nullptr) tags[q] = std::move(tags[source]);
      q = source;
    }
    keys[q] = std::move(key);
    if (tags != nullptr) tags[q] = std::move(tag);
  }
}

// Checks the arguments before anything changes and gives n.
template <typename Key, typename Tags>
size_t RangeLength(const std::vector<Key>& keys, int first, int count, const Tags* tags) {
  if (keys.empty()) RaiseError(kBadArgument);
  if (first < 0 || static_cast<size_t>(first) >= keys.size()) RaiseError(kSubscriptOutOfRange);
  if (count < 0) RaiseError(kBadArgument);
  const size_t start = static_cast<size_t>(first);
  if (start + static_cast<size_t>(count) > keys.size()) RaiseError(kBadArgument);
  const size_t n = count == 0 ? keys.size() - start : static_cast<size_t>(count);
  if (tags != nullptr && tags->size() < start + n) RaiseError(kBadArgument);
  return n;
}

// The text keys being ranked, compared through the collation (none: plain
// bytes).  Each key's first 8 folded bytes are held as one big-endian number
// (zero bytes past the end), which decides most comparisons.
class FoldedKeys {
 public:
  FoldedKeys(const std::string* keys, size_t n, std::string_view collation)
      : keys_(keys), collation_(collation.empty() ? nullptr : collation.data()), prefixes_(n) {
    for (size_t p = 0; p < n; ++p) {
      const std::string& key = keys[p];
      uint64_t prefix = 0;
      for (size_t k = 0; k < 8; ++k) {
        const uint64_t byte = k < key.size() ? Fold(key[k]) : 0u;
        prefix = (prefix << 8) | byte;
      }
      prefixes_[p] = prefix;
    }
  }

  uint64_t prefix(uint32_t p) const { return prefixes_[p]; }

  // Compares keys a and b.  Tied prefixes mean the bytes of the common length
  // agree up to byte 8: a zero byte of the key and a byte past its end look
  // alike there, and the lengths tell them apart.
  int Compare(uint32_t a, uint32_t b) const {
    if (prefixes_[a] != prefixes_[b]) return prefixes_[a] < prefixes_[b] ? -1 : 1;
    const std::string& x = keys_[a];
    const std::string& y = keys_[b];
    const size_t common = x.size() < y.size() ? x.size() : y.size();
    for (size_t k = 8; k < common; ++k) {
      const unsigned char u = Fold(x[k]);
      const unsigned char v = Fold(y[k]);
      if (u != v) return u < v ? -1 : 1;
    }
    if (x.size() == y.size()) return 0;
    return x.size() < y.size() ? -1 : 1;
  }

 private:
  unsigned char Fold(char c) const {
    const auto u = static_cast<unsigned char>(c);
    return collation_ == nullptr ? u : static_cast<unsigned char>(collation_[u]);
  }

  const std::string* keys_;
  const char* collation_;
  std::vector<uint64_t> prefixes_;
};

// The positions 0 .. n - 1 in the order of their keys: a radix sort on the
// prefixes, a byte at a time from the last (bytes that are the same in every
// prefix are passed over), then an ordinary sort of each run of equal
// prefixes.
std::vector<uint32_t> OrderKeys(const FoldedKeys& keys, size_t n) {
  std::array<std::array<uint32_t, 256>, 8> counts{};
  for (uint32_t p = 0; p < n; ++p) {
    const uint64_t prefix = keys.prefix(p);
    for (size_t k = 0; k < 8; ++k) ++counts[k][(prefix >> (8 * k)) & 0xff];
  }
  std::vector<uint32_t> order(n);
  for (uint32_t p = 0; p < n; ++p) order[p] = p;
  std::vector<uint32_t> spare(n);
  for (size_t k = 0; k < 8; ++k) {
    std::array<uint32_t, 256>& table = counts[k];
    if (table[(keys.prefix(0) >> (8 * k)) & 0xff] == n) continue;
    uint32_t at = 0;
    for (uint32_t& c : table) {
      const uint32_t here = c;
      c = at;
      at += here;
    }
    for (const uint32_t p : order) spare[table[(keys.prefix(p) >> (8 * k)) & 0xff]++] = p;
    order.swap(spare);
  }
  for (size_t k = 0; k < n;) {
    size_t end = k + 1;
    while (end < n && keys.prefix(order[end]) == keys.prefix(order[k])) ++end;
    if (end - k > 1) {
      std::sort(order.begin() + static_cast<ptrdiff_t>(k),
                order.begin() + static_cast<ptrdiff_t>(end),
                [&keys](uint32_t a, uint32_t b) { return keys.Compare(a, b) < 0; });
    }
    k = end;
  }
  return order;
}

// Sorts the range's keys, given as records in range order with keys that
// ascend as the range is to be ordered, and moves keys and tags (tags may be
// null) to the places the sort gives them.
template <typename Key, typename Tag>
void SortRecords(std::vector<Record>& records, Key* keys, Tag* tags) {
  ShellSort(records.data(), static_cast<ptrdiff_t>(records.size()));
  std::vector<uint32_t> from(records.size());
  for (size_t p = 0; p < records.size(); ++p) from[p] = static_cast<uint32_t>(records[p]);
  ApplyPermutation(from, keys, tags);
}

}  // namespace

std::string_view UpperCaseCollation() {
  return std::string_view(kUpperCaseCollation.data(), kUpperCaseCollation.size());
}

void SortWithTags(std::vector<std::string>& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (!collation.empty() && collation.size() != 256) RaiseError(kBadArgument);
  if (n < 2) return;

  std::string* range = keys.data() + first;

  // Rank the keys: equal keys get the same rank, a greater key a greater
  // one (a smaller one when descending).
  std::vector<Record> ranked(n);
  {
    const FoldedKeys folded(range, n, collation);
    const std::vector<uint32_t> sorted = OrderKeys(folded, n);
    uint32_t rank = 0;
    for (size_t k = 0; k < n; ++k) {
      if (k > 0 && folded.Compare(sorted[k - 1], sorted[k]) != 0) ++rank;
      const uint32_t key = order == SortOrder::Ascending ? rank : ~rank;
      ranked[sorted[k]] = MakeRecord(key, sorted[k]);
    }
  }
  SortRecords(ranked, range, tags != nullptr ? tags->data() + first : nullptr);
}

void SortWithTags(std::vector<int16_t>& keys, int first, int count, std::vector<std::string>* tags,
                  SortOrder order) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (n < 2) return;

  int16_t* range = keys.data() + first;
  std::vector<Record> records(n);
  for (size_t p = 0; p < n; ++p) {
    // -32768 .. 32767 onto 0 .. 65535, so the order of the keys is kept.
    const auto key = static_cast<uint32_t>(range[p] + 32768);
    records[p] = MakeRecord(order == SortOrder::Ascending ? key : ~key, static_cast<uint32_t>(p));
  }
  SortRecords(records, range, tags != nullptr ? tags->data() + first : nullptr);
}

}  // namespace qm
