// The keyed sort.
//
// The keys are ranked once (equal keys share a rank, a greater key has a
// greater rank): text keys by a radix sort of their folded prefixes, 16-bit
// keys by the values present.  Comparing two ranks gives the result that
// comparing the two keys gives, so the order the halving-gap sort reaches on
// the ranks (internal/chainsort.h) is the one it reaches on the keys; that permutation
// is then applied to the keys and tags by moving them along its cycles.
#include "keyedsort/keyedsort.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "core/ascii.h"
#include "core/errors.h"
#include "core/texttable.h"
#include "keyedsort/internal/chainsort.h"

namespace qm {

namespace {

using keyedsort_internal::FewTies;
using keyedsort_internal::HalvingGapOrder;
using keyedsort_internal::OrderManyTies;
using keyedsort_internal::OrderTies;
using keyedsort_internal::SortBuffers;
using keyedsort_internal::TiedSlots;

constexpr std::array<char, 256> MakeAsciiUpperCollation() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[static_cast<size_t>(c)] = AsciiUpper(static_cast<char>(static_cast<unsigned char>(c)));
  }
  return table;
}

constexpr std::array<char, 256> kAsciiUpperCollation = MakeAsciiUpperCollation();

// Rearranges keys and tags so that position p receives what stood at
// from[p], moving each element once along the cycles of the permutation.
// `from` is used up.  The elements a few steps further along the cycle are
// fetched into the cache ahead of their move: the places are random, and a
// move waits on memory otherwise.
template <typename Key, typename Tag>
void ApplyPermutation(uint32_t* from, size_t size, Key* keys, Tag* tags) {
  constexpr int kAhead = 8;
  const auto n = static_cast<uint32_t>(size);
  for (uint32_t start = 0; start < n; ++start) {
    if (from[start] == start) continue;
    Key key = std::move(keys[start]);
    Tag tag{};
    if (tags != nullptr) tag = std::move(tags[start]);
    uint32_t q = start;
    // It may run round the cycle again; once the start is in place it stays.
    uint32_t ahead = start;
    for (int step = 0; step < kAhead; ++step) ahead = from[ahead];
    for (;;) {
      __builtin_prefetch(&keys[ahead]);
      if (tags != nullptr) __builtin_prefetch(&tags[ahead]);
      ahead = from[ahead];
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

// Text keys held as separate strings.
class StringKeys {
 public:
  explicit StringKeys(const std::string* keys) : keys_(keys) {}
  std::string_view Text(size_t p) const { return keys_[p]; }
  // The terminating zero stands in for the bytes past the end, so the reads
  // do not branch on the length.
  uint64_t Prefix(size_t p) const {
    const std::string& key = keys_[p];
    const char* text = key.c_str();
    const size_t size = key.size();
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      prefix = (prefix << 8) | static_cast<unsigned char>(text[k < size ? k : size]);
    }
    return prefix;
  }

 private:
  const std::string* keys_;
};

// Text keys held in a text table: eight bytes are fetched at once (the
// store may be read past its last text) and those past the end cleared.
class TableKeys {
 public:
  TableKeys(const TextTable& table, size_t first)
      : store_(table.store()), elements_(table.elements().data() + first) {}
  std::string_view Text(size_t p) const {
    return std::string_view(store_ + elements_[p].offset, elements_[p].size);
  }
  uint64_t Prefix(size_t p) const {
    const TextTable::Element e = elements_[p];
    uint64_t bytes;
    std::memcpy(&bytes, store_ + e.offset, 8);
    // The first byte is the most significant.
    if constexpr (std::endian::native == std::endian::little) bytes = __builtin_bswap64(bytes);
    if (e.size >= 8) return bytes;
    return e.size == 0 ? 0 : bytes & (~uint64_t{0} << (8 * (8 - e.size)));
  }

 private:
  const char* store_;
  const TextTable::Element* elements_;
};

// The text keys being ranked, compared through the collation (none: plain
// bytes).  Each key's first 8 folded bytes make one big-endian number (zero
// bytes past the end), its prefix, which decides most comparisons; the upper
// half of each is held, the rest worked out again where it is needed.
template <typename Keys>
class FoldedKeys {
 public:
  // uppers: room for n numbers.
  FoldedKeys(const Keys& keys, size_t n, std::string_view collation, uint32_t* uppers)
      : keys_(keys), collation_(collation.empty() ? nullptr : collation.data()), uppers_(uppers) {
    // AsciiUpperCollation folds eight bytes at once; no collation folds none.
    fold_ = collation.size() == 256 &&
            std::memcmp(collation.data(), kAsciiUpperCollation.data(), 256) == 0;
    whole_ = collation.empty() || fold_;
    for (uint32_t p = 0; p < n; ++p) uppers_[p] = static_cast<uint32_t>(prefix(p) >> 32);
  }

  uint32_t upper(uint32_t p) const { return uppers_[p]; }

  uint64_t prefix(uint32_t p) const {
    if (whole_) {
      const uint64_t bytes = keys_.Prefix(p);
      return fold_ ? AsciiUpperOfEightBytes(bytes) : bytes;
    }
    const std::string_view key = keys_.Text(p);
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      const uint64_t byte = k < key.size() ? Fold(key[k]) : 0u;
      prefix = (prefix << 8) | byte;
    }
    return prefix;
  }

  // Compares keys a and b.  Tied prefixes mean the bytes of the common length
  // agree up to byte 8: a zero byte of the key and a byte past its end look
  // alike there, and the lengths tell them apart.
  int Compare(uint32_t a, uint32_t b) const {
    if (uppers_[a] != uppers_[b]) return uppers_[a] < uppers_[b] ? -1 : 1;
    const uint64_t x_prefix = prefix(a);
    const uint64_t y_prefix = prefix(b);
    if (x_prefix != y_prefix) return x_prefix < y_prefix ? -1 : 1;
    return CompareRest(a, b);
  }

  // Compares keys a and b of the same prefix.
  int CompareRest(uint32_t a, uint32_t b) const {
    const std::string_view x = keys_.Text(a);
    const std::string_view y = keys_.Text(b);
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

  Keys keys_;
  const char* collation_;
  uint32_t* uppers_;    // the upper half of each prefix
  bool fold_ = false;   // AsciiUpperCollation
  bool whole_ = false;  // eight bytes folded at once
};

// The keys are ordered by a radix sort on their prefixes (digits that are
// the same in every prefix are passed over), then an ordinary sort of each
// run of equal prefixes.
// The prefixes are sorted by digits of 11 bits or 10, from the last: six
// passes over the keys instead of eight for bytes.  Each half of the prefix
// has three of them.
constexpr int kDigits = 6;
constexpr size_t kDigitValues = size_t{1} << 11;
constexpr std::array<int, kDigits> kDigitShift = {0, 11, 22, 32, 43, 54};
inline uint32_t Digit(uint64_t prefix, int d) {
  return static_cast<uint32_t>(prefix >> kDigitShift[static_cast<size_t>(d)]) & (kDigitValues - 1);
}
// Only the upper digits (the first four bytes) are sorted over all keys.
// Words that agree in all of them are few and lie together then, and an
// ordinary sort puts each such run in order; a long run is first sorted by
// the lower digits too.
constexpr int kUpperDigits = 3;
constexpr int kUpperShift = 32;
constexpr size_t kLongRun = 512;
// Runs of up to this many keys are sorted by insertion, each prefix fetched
// once: in a merged table most words come several times, and a comparison
// sort would fetch the prefixes, each from a random place, again and again.
constexpr size_t kShortRun = 16;

// One pass of the radix sort over count keys from `from` into `to`, by
// digit(p); counts: the number of keys of each digit value, made the first
// place of each.  Reads the keys in their own order when `from` is null.
template <typename Index, typename Count, typename DigitOf>
void RadixPass(DigitOf digit, const Index* from, Index* to, size_t count, Count* counts) {
  Count at = 0;
  for (size_t v = 0; v < kDigitValues; ++v) {
    const Count here = counts[v];
    counts[v] = at;
    at = static_cast<Count>(at + here);
  }
  if (from == nullptr) {
    for (uint32_t p = 0; p < count; ++p) to[counts[digit(p)]++] = static_cast<Index>(p);
    return;
  }
  for (size_t k = 0; k < count; ++k) {
    const Index p = from[k];
    to[counts[digit(p)]++] = p;
  }
}

// Sorts the m keys of run[0] .. run[m - 1] (m <= kShortRun), which are the
// slots from `slot` on, and notes those equal.
template <typename Index, typename Keys>
void SortShortRun(const FoldedKeys<Keys>& keys, Index* run, size_t m, size_t slot,
                  std::vector<TiedSlots>& ties) {
  std::array<uint64_t, kShortRun> prefixes;
  for (size_t j = 0; j < m; ++j) prefixes[j] = keys.prefix(run[j]);
  for (size_t i = 1; i < m; ++i) {
    const uint64_t prefix = prefixes[i];
    const Index key = run[i];
    size_t j = i;
    for (; j > 0; --j) {
      if (prefixes[j - 1] < prefix) break;
      if (prefixes[j - 1] == prefix && keys.CompareRest(run[j - 1], key) <= 0) break;
      prefixes[j] = prefixes[j - 1];
      run[j] = run[j - 1];
    }
    prefixes[j] = prefix;
    run[j] = key;
  }
  size_t tie = 0;
  for (size_t j = 1; j <= m; ++j) {
    if (j < m && prefixes[j - 1] == prefixes[j] && keys.CompareRest(run[j - 1], run[j]) == 0) {
      continue;
    }
    if (j - tie > 1) {
      ties.push_back({static_cast<uint32_t>(slot + tie), static_cast<uint32_t>(slot + j)});
    }
    tie = j;
  }
}

// Puts the keys in order by the upper digits of their prefixes, from
// `order` or none (the keys in their own order) into `order` or `spare`
// (room for n each): the two are exchanged so that `order` holds the result.
template <typename Index, typename Keys>
void SortByUpperDigits(const FoldedKeys<Keys>& keys, size_t n, Index*& order, Index*& spare) {
  // The upper digits from the upper halves, the lower from the prefixes.
  auto upper_digit = [&keys](uint32_t p, int d) {
    return Digit(uint64_t{keys.upper(p)} << kUpperShift, d);
  };
  // The upper digits' counts in one sweep (on the stack: heap memory freed
  // and taken again may be given back to the system in between, and then
  // fault).
  std::array<std::array<Index, kDigitValues>, kUpperDigits> counts{};
  for (uint32_t p = 0; p < n; ++p) {
    for (int u = 0; u < kUpperDigits; ++u) {
      ++counts[static_cast<size_t>(u)][upper_digit(p, kDigits - kUpperDigits + u)];
    }
  }
  bool first = true;
  for (int u = 0; u < kUpperDigits; ++u) {
    const int d = kDigits - kUpperDigits + u;
    Index* table = counts[static_cast<size_t>(u)].data();
    // A digit that is the same in every key orders nothing.  (Its count
    // wraps to 0 when n is 2^16 and 16-bit counts hold it: n is below.)
    if (table[upper_digit(0, d)] == n) continue;
    RadixPass([&upper_digit, d](uint32_t p) { return upper_digit(p, d); },
              first ? nullptr : static_cast<const Index*>(order), spare, n, table);
    first = false;
    std::swap(order, spare);
  }
  if (first) {
    for (uint32_t p = 0; p < n; ++p) order[p] = static_cast<Index>(p);
  }
}

// Sorts the keys of slots begin .. end - 1 of `order` and notes those equal.
template <typename Index, typename Keys>
void SortRun(const FoldedKeys<Keys>& keys, Index* order, size_t begin, size_t end,
             std::vector<TiedSlots>& ties) {
  if (end - begin == 2) {
    // Most runs are of two keys.
    const int c = keys.Compare(order[begin], order[begin + 1]);
    if (c > 0) std::swap(order[begin], order[begin + 1]);
    if (c == 0) ties.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end)});
    return;
  }
  if (end - begin <= kShortRun) {
    SortShortRun(keys, order + begin, end - begin, begin, ties);
    return;
  }
  std::sort(order + begin, order + end,
            [&keys](uint32_t a, uint32_t b) { return keys.Compare(a, b) < 0; });
  size_t tie = begin;
  for (size_t j = begin + 1; j <= end; ++j) {
    if (j < end && keys.Compare(order[j - 1], order[j]) == 0) continue;
    if (j - tie > 1) ties.push_back({static_cast<uint32_t>(tie), static_cast<uint32_t>(j)});
    tie = j;
  }
}

// Sorts a long run of keys that agree in their upper digits, slots begin ..
// end - 1 of `order`: by the lower digits (through the same slots of
// `spare`), then each run of equal prefixes.
template <typename Index, typename Keys>
void SortLongRun(const FoldedKeys<Keys>& keys, Index* order, Index* spare, size_t begin, size_t end,
                 std::vector<TiedSlots>& ties) {
  const size_t m = end - begin;
  Index* from = order + begin;
  Index* to = spare + begin;
  for (int d = 0; d < kDigits - kUpperDigits; ++d) {
    auto digit = [&keys, d](uint32_t p) { return Digit(keys.prefix(p), d); };
    std::array<uint32_t, kDigitValues> counts{};
    for (size_t j = 0; j < m; ++j) ++counts[digit(from[j])];
    if (counts[digit(from[0])] == m) continue;
    RadixPass(digit, static_cast<const Index*>(from), to, m, counts.data());
    std::swap(from, to);
  }
  if (from != order + begin) std::copy(from, from + m, order + begin);
  for (size_t j = begin; j < end;) {
    const uint64_t prefix = keys.prefix(order[j]);
    size_t same = j + 1;
    while (same < end && keys.prefix(order[same]) == prefix) ++same;
    if (same - j > 1) SortRun(keys, order, j, same, ties);
    j = same;
  }
}

// Puts the keys in order into `order` or `spare` (room for n each), those
// equal in any order, and gives where: the other is free again.  The slots
// of keys that share their rank with others go to `ties`.  Index: 16 bits
// while n is below 2^16, so that the tables and counts take half the pages.
template <typename Index, typename Keys>
Index* OrderKeys(const FoldedKeys<Keys>& keys, size_t n, Index* order, Index* spare,
                 std::vector<TiedSlots>& ties) {
  SortByUpperDigits(keys, n, order, spare);
  // Then each run of keys that agree in the upper digits.
  for (size_t k = 0; k < n;) {
    const uint32_t upper = keys.upper(order[k]);
    size_t end = k + 1;
    while (end < n && keys.upper(order[end]) == upper) ++end;
    if (end - k > kLongRun) {
      SortLongRun(keys, order, spare, k, end, ties);
    } else if (end - k > 1) {
      SortRun(keys, order, k, end, ties);
    }
    k = end;
  }
  return order;
}

// The ranks of 16-bit keys: one bit for each value present, and the number of
// bits set below a value is its rank.  When the values span few numbers, as
// counts do, the rank of each is looked up in a table instead.  Returns the
// number of ranks.
uint32_t RankIntegers(const int16_t* keys, size_t n, std::vector<uint32_t>& ranks) {
  constexpr uint32_t kTableSpan = 4096;
  auto value = [keys](size_t p) { return static_cast<uint32_t>(keys[p] + 32768); };
  // The values present, and the least and greatest.  Counts span a few
  // numbers, as the first keys show, and their bits are then gathered in one
  // word held aside: setting bits of a word in memory key after key would
  // wait on each setting before.
  std::array<uint64_t, 1024> present{};
  uint32_t low = 0xffff;
  uint32_t high = 0;
  for (size_t p = 0; p < std::min<size_t>(n, 256); ++p) {
    low = std::min(low, value(p));
    high = std::max(high, value(p));
  }
  bool gathered = false;
  if (high - low < 64) {
    const uint32_t base = low;
    uint64_t bits = 0;
    uint32_t outside = 0;  // not 0 once a value lies outside base .. base + 63
    for (size_t p = 0; p < n; ++p) {
      const uint32_t offset = value(p) - base;
      bits |= uint64_t{1} << (offset & 63);
      outside |= offset >> 6;
    }
    if (outside == 0) {
      gathered = true;
      low = base + static_cast<uint32_t>(std::countr_zero(bits));
      high = base + 63 - static_cast<uint32_t>(std::countl_zero(bits));
      for (uint32_t u = low; u <= high; ++u) {
        present[u >> 6] |= ((bits >> (u - base)) & 1) << (u & 63);
      }
    }
  }
  if (!gathered) {
    for (size_t p = 0; p < n; ++p) {
      const uint32_t u = value(p);
      present[u >> 6] |= uint64_t{1} << (u & 63);
      low = std::min(low, u);
      high = std::max(high, u);
    }
  }
  ranks.resize(n);
  if (high - low < kTableSpan) {
    std::array<uint16_t, kTableSpan> rank_of{};
    uint32_t rank = 0;
    for (uint32_t u = low; u <= high; ++u) {
      rank_of[u - low] = static_cast<uint16_t>(rank);
      rank += static_cast<uint32_t>((present[u >> 6] >> (u & 63)) & 1);
    }
    for (size_t p = 0; p < n; ++p) {
      ranks[p] = rank_of[static_cast<uint32_t>(keys[p] + 32768) - low];
    }
    return rank;
  }
  std::array<uint32_t, 1024> below{};
  uint32_t at = 0;
  for (size_t w = 0; w < present.size(); ++w) {
    below[w] = at;
    at += static_cast<uint32_t>(std::popcount(present[w]));
  }
  for (size_t p = 0; p < n; ++p) {
    const auto u = static_cast<uint32_t>(keys[p] + 32768);
    const uint64_t lower = present[u >> 6] & ((uint64_t{1} << (u & 63)) - 1);
    ranks[p] = below[u >> 6] + static_cast<uint32_t>(std::popcount(lower));
  }
  return at;
}

// Ranks count down instead of up when the order is descending.
void Reverse(std::vector<uint32_t>& ranks, uint32_t rank_count, SortOrder order) {
  if (order == SortOrder::Ascending) return;
  for (uint32_t& rank : ranks) rank = rank_count - 1 - rank;
}

// Orders text keys, finds the order of the halving-gap sort and moves keys
// and tags there.  Once the keys are in order, the storage of their
// prefixes' upper halves takes the order, widened.
template <typename Index, typename Keys, typename Element, typename Tag>
void SortTexts(const Keys& access, size_t n, Element* keys, Tag* tags, SortOrder order,
               std::string_view collation) {
  // A vector, so that with many ties the passes can take it over.
  std::vector<uint32_t> uppers(n);
  std::vector<TiedSlots> ties;
  uint32_t* from = uppers.data();
  {
    const auto first = std::make_unique_for_overwrite<Index[]>(n);
    const auto second = std::make_unique_for_overwrite<Index[]>(n);
    const Index* sorted = OrderKeys(FoldedKeys<Keys>(access, n, collation, uppers.data()), n,
                                    first.get(), second.get(), ties);
    std::copy(sorted, sorted + n, from);
  }
  if (order == SortOrder::Descending) {
    std::reverse(from, from + n);
    std::reverse(ties.begin(), ties.end());
    for (TiedSlots& tie : ties) {
      tie = {static_cast<uint32_t>(n - tie.end), static_cast<uint32_t>(n - tie.begin)};
    }
  }
  if (FewTies(n, ties)) {
    OrderTies(from, n, ties);
    ApplyPermutation(from, n, keys, tags);
    return;
  }
  // Many ties: the passes work on the ranks.
  OrderManyTies(uppers, ties);
  ApplyPermutation(uppers.data(), n, keys, tags);
}

template <typename Keys, typename Element, typename Tag>
void SortTexts(const Keys& access, size_t n, Element* keys, Tag* tags, SortOrder order,
               std::string_view collation) {
  if (n < 0x10000) {
    SortTexts<uint16_t>(access, n, keys, tags, order, collation);
  } else {
    SortTexts<uint32_t>(access, n, keys, tags, order, collation);
  }
}

// Ranks 16-bit keys, finds the order and moves keys and tags there.
template <typename Tag>
void SortIntegers(int16_t* keys, size_t n, Tag* tags, SortOrder order) {
  std::vector<uint32_t> ranks;
  const uint32_t rank_count = RankIntegers(keys, n, ranks);
  Reverse(ranks, rank_count, order);
  std::vector<uint32_t> from = HalvingGapOrder(std::move(ranks), rank_count);
  ApplyPermutation(from.data(), n, keys, tags);
}

}  // namespace

std::string_view AsciiUpperCollation() {
  return std::string_view(kAsciiUpperCollation.data(), kAsciiUpperCollation.size());
}

void SortWithTags(std::vector<std::string>& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (!collation.empty() && collation.size() != 256) RaiseError(kBadArgument);
  if (n < 2) return;
  std::string* range = keys.data() + first;
  SortTexts(StringKeys(range), n, range, tags != nullptr ? tags->data() + first : nullptr, order,
            collation);
}

void SortWithTags(TextTable& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation) {
  const size_t n = RangeLength(keys.elements(), first, count, tags);
  if (!collation.empty() && collation.size() != 256) RaiseError(kBadArgument);
  if (n < 2) return;
  SortTexts(TableKeys(keys, static_cast<size_t>(first)), n, keys.elements().data() + first,
            tags != nullptr ? tags->data() + first : nullptr, order, collation);
}

void SortWithTags(std::vector<int16_t>& keys, int first, int count, std::vector<std::string>* tags,
                  SortOrder order) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (n < 2) return;
  SortIntegers(keys.data() + first, n, tags != nullptr ? tags->data() + first : nullptr, order);
}

void SortWithTags(std::vector<int16_t>& keys, int first, int count, TextTable* tags,
                  SortOrder order) {
  const size_t n = RangeLength(keys, first, count, tags != nullptr ? &tags->elements() : nullptr);
  if (n < 2) return;
  SortIntegers(keys.data() + first, n, tags != nullptr ? tags->elements().data() + first : nullptr,
               order);
}

}  // namespace qm
