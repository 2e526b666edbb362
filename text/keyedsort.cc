// The keyed sort.
//
// The Shell sort runs on a permutation of small records, not on the keys
// themselves: each record holds the rank of its key (equal keys share a rank,
// a greater key has a greater rank) and the key's position in the range.
// Comparing two ranks gives the result that comparing the two keys gives, so
// the sequence of comparisons and exchanges is the one made on the keys; the
// permutation it ends in is then applied to the keys and tags by moving them
// along its cycles.  Text keys are ranked once, up front, by an ordinary sort
// of their folded forms.
#include "text/keyedsort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "text/errors.h"

namespace qm {

namespace {

constexpr std::array<char, 256> MakeUpperCaseCollation() {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const int folded = (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
    table[static_cast<size_t>(c)] = static_cast<char>(static_cast<unsigned char>(folded));
  }
  return table;
}

constexpr std::array<char, 256> kUpperCaseCollation = MakeUpperCaseCollation();

// The halving-gap Shell sort.  exchange(a, b) is true when a key a at j and a
// key b at j + gap are not in order.  Exchanging the moving key down step by
// step is done as a gapped insertion: the moving key is held aside and the
// keys it passes move up by one gap, which leaves every position as the
// exchanges would.
template <typename Record, typename Exchange>
void ShellSort(Record* a, ptrdiff_t n, Exchange exchange) {
  for (ptrdiff_t gap = n / 2; gap > 0; gap /= 2) {
    for (ptrdiff_t i = 0; i + gap < n; ++i) {
      const Record moving = a[i + gap];
      ptrdiff_t j = i;
      while (exchange(a[j], moving)) {
        a[j + gap] = a[j];
        j -= gap;
        if (j < 0) break;
      }
      a[j + gap] = moving;
    }
  }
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
  if (keys.empty()) RaiseError(5);
  if (first < 0 || static_cast<size_t>(first) >= keys.size()) RaiseError(9);
  if (count < 0) RaiseError(5);
  const size_t start = static_cast<size_t>(first);
  if (start + static_cast<size_t>(count) > keys.size()) RaiseError(5);
  const size_t n = count == 0 ? keys.size() - start : static_cast<size_t>(count);
  if (tags != nullptr && tags->size() < start + n) RaiseError(5);
  return n;
}

struct TextRecord {
  uint64_t prefix;  // folded bytes 0 to 7, big-endian, zero bytes past the end
  uint32_t length;
  uint32_t index;  // position in the range
};

// Compares two text keys by their records; `texts` holds the folded keys.
// Tied prefixes mean the bytes of the common length agree up to byte 8: a
// zero byte of the key and a byte past its end look alike there, and the
// lengths tell them apart.
inline int CompareRecords(const TextRecord& a, const TextRecord& b, const std::string_view* texts) {
  if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
  const uint32_t common = a.length < b.length ? a.length : b.length;
  if (common > 8) {
    const int c = std::memcmp(texts[a.index].data() + 8, texts[b.index].data() + 8, common - 8);
    if (c != 0) return c;
  }
  if (a.length == b.length) return 0;
  return a.length < b.length ? -1 : 1;
}

struct RankedRecord {
  int32_t key;     // the key, or the rank of a text key
  uint32_t index;  // position in the range
};

// Sorts the range's keys, given as records in range order, and moves keys
// and tags (tags may be null) to the places the sort gives them.
template <typename Key, typename Tag>
void SortRecords(std::vector<RankedRecord>& records, SortOrder order, Key* keys, Tag* tags) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(records.size());
  if (order == SortOrder::Ascending) {
    ShellSort(records.data(), n,
              [](const RankedRecord& a, const RankedRecord& b) { return a.key > b.key; });
  } else {
    ShellSort(records.data(), n,
              [](const RankedRecord& a, const RankedRecord& b) { return a.key < b.key; });
  }
  std::vector<uint32_t> from(records.size());
  for (size_t p = 0; p < records.size(); ++p) from[p] = records[p].index;
  ApplyPermutation(from, keys, tags);
}

}  // namespace

std::string_view UpperCaseCollation() {
  return std::string_view(kUpperCaseCollation.data(), kUpperCaseCollation.size());
}

void SortWithTags(std::vector<std::string>& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (!collation.empty() && collation.size() != 256) RaiseError(5);
  if (n < 2) return;

  std::string* range = keys.data() + first;

  // The texts compared: the keys themselves, or their folded copies.
  std::vector<std::string_view> texts(n);
  std::string folded;
  if (collation.empty()) {
    for (size_t p = 0; p < n; ++p) texts[p] = range[p];
  } else {
    size_t total = 0;
    for (size_t p = 0; p < n; ++p) total += range[p].size();
    folded.resize(total);
    size_t at = 0;
    for (size_t p = 0; p < n; ++p) {
      for (const char c : range[p]) folded[at++] = collation[static_cast<unsigned char>(c)];
    }
    at = 0;
    for (size_t p = 0; p < n; ++p) {
      texts[p] = std::string_view(folded.data() + at, range[p].size());
      at += range[p].size();
    }
  }

  std::vector<TextRecord> records(n);
  for (size_t p = 0; p < n; ++p) {
    const std::string_view text = texts[p];
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k) {
      const uint64_t byte = k < text.size() ? static_cast<unsigned char>(text[k]) : 0u;
      prefix = (prefix << 8) | byte;
    }
    records[p] = TextRecord{prefix, static_cast<uint32_t>(text.size()), static_cast<uint32_t>(p)};
  }

  // Rank the keys: equal keys get the same rank.
  const std::string_view* const folded_texts = texts.data();
  std::sort(records.begin(), records.end(),
            [folded_texts](const TextRecord& a, const TextRecord& b) {
              return CompareRecords(a, b, folded_texts) < 0;
            });
  std::vector<RankedRecord> ranked(n);
  int32_t rank = 0;
  for (size_t k = 0; k < n; ++k) {
    if (k > 0 && CompareRecords(records[k - 1], records[k], folded_texts) != 0) ++rank;
    ranked[records[k].index] = RankedRecord{rank, records[k].index};
  }
  SortRecords(ranked, order, range, tags != nullptr ? tags->data() + first : nullptr);
}

void SortWithTags(std::vector<int16_t>& keys, int first, int count, std::vector<std::string>* tags,
                  SortOrder order) {
  const size_t n = RangeLength(keys, first, count, tags);
  if (n < 2) return;

  int16_t* range = keys.data() + first;
  std::vector<RankedRecord> records(n);
  for (size_t p = 0; p < n; ++p) records[p] = RankedRecord{range[p], static_cast<uint32_t>(p)};
  SortRecords(records, order, range, tags != nullptr ? tags->data() + first : nullptr);
}

}  // namespace qm
