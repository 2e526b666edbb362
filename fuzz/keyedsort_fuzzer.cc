// SortWithTags against a literal reference of its algorithm: the
// halving-gap Shell sort that compares the keys at j and j + gap, exchanges
// them (and their tags) when they are out of order and steps j back by the
// gap.  The result must be the reference's exactly, ordered, and each tag
// must stay with its key.  Argument errors leave both arrays unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/texttable.h"
#include "fuzz/check.h"
#include "keyedsort/keyedsort.h"
#include "testing/keyedsort_reference.h"

namespace {

// Reads the fuzzer's bytes in order; zeros once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  bool Empty() const { return at_ >= size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A key from a small alphabet, so that keys equal under the collation and
// keys that begin with others are common.
std::string TextKey(Bytes& bytes) {
  static const char kAlphabet[] = {'a', 'A', 'b', 'B', 'Z', '[', '\0', static_cast<char>(0x84)};
  const int length = bytes.Next() % 4;
  std::string key;
  for (int i = 0; i < length; ++i) key += kAlphabet[bytes.Next() % sizeof kAlphabet];
  return key;
}

int16_t IntegerKey(Bytes& bytes, bool wide) {
  const uint8_t low = bytes.Next();
  if (!wide) return static_cast<int16_t>(low % 7 - 3);
  return static_cast<int16_t>(static_cast<uint16_t>(low | (bytes.Next() << 8)));
}

// The range arguments: mostly the whole table, sometimes a part of it or a
// bad range, chosen by three bytes.
struct Range {
  int first;
  int count;
};
Range ChooseRange(const uint8_t choice[3], int size) {
  switch (choice[0] % 8) {
    case 0:
      return {choice[1] % (size + 2) - 1, choice[2] % (size + 2) - 1};
    case 1:
      return {0, choice[1] % (size + 1)};
    default:
      return {0, 0};
  }
}

// The position a tag was made from.
long TagPosition(int16_t tag) {
  return tag;
}
long TagPosition(const std::string& tag) {
  return std::stol(tag);
}

// Which errors the arguments must give: kSubscriptOutOfRange for first
// outside the keys, kBadArgument for a bad count or range or too few tags;
// 0 for none.
int ExpectedError(int size, Range r, size_t tag_count, bool has_tags, size_t& n) {
  if (size == 0) return qm::kBadArgument;
  if (r.first < 0 || r.first >= size) return qm::kSubscriptOutOfRange;
  if (r.count < 0) return qm::kBadArgument;
  if (r.first + r.count > size) return qm::kBadArgument;
  n = r.count == 0 ? static_cast<size_t>(size - r.first) : static_cast<size_t>(r.count);
  if (has_tags && tag_count < static_cast<size_t>(r.first) + n) return qm::kBadArgument;
  return 0;
}

qm::TextTable TableOf(const std::vector<std::string>& texts) {
  qm::TextTable held;
  for (const std::string& text : texts) held.Add(text);
  return held;
}

template <typename Key, typename Tag, typename Sort>
void Check(std::vector<Key> keys, std::vector<Tag> tags, bool has_tags, Range range,
           qm::SortOrder order, std::string_view collation, Sort sort) {
  const std::vector<Key> keys_before = keys;
  const std::vector<Tag> tags_before = tags;
  size_t n = 0;
  const int expected_error =
      ExpectedError(static_cast<int>(keys.size()), range, tags.size(), has_tags, n);
  int error = 0;
  try {
    sort(keys, range.first, range.count, has_tags ? &tags : nullptr);
  } catch (const qm::NumberedError& e) {
    error = e.number();
  }
  FUZZ_CHECK(error == expected_error);
  if (error != 0) {
    FUZZ_CHECK(keys == keys_before && tags == tags_before);
    return;
  }
  std::vector<Key> reference_keys = keys_before;
  std::vector<Tag> reference_tags = tags_before;
  const auto first = static_cast<size_t>(range.first);
  qm::reference::SortWithTags(reference_keys, range.first, static_cast<int>(n),
                              has_tags ? &reference_tags : nullptr, order, collation);
  FUZZ_CHECK(keys == reference_keys);
  FUZZ_CHECK(tags == reference_tags);
  // Ordered over the range.
  for (size_t p = first + 1; p < first + n; ++p) {
    const int c = qm::reference::CompareKeys(keys[p - 1], keys[p], collation);
    FUZZ_CHECK(order == qm::SortOrder::Ascending ? c <= 0 : c >= 0);
  }
  // Nothing outside the range moved, and every key kept its tag: the tags
  // begin as positions, so each tag names where its key stood.
  for (size_t p = 0; p < keys.size(); ++p) {
    if (p < first || p >= first + n) FUZZ_CHECK(keys[p] == keys_before[p]);
  }
  if (has_tags) {
    std::vector<bool> seen(tags.size(), false);
    for (size_t p = 0; p < tags.size(); ++p) {
      const size_t from = static_cast<size_t>(TagPosition(tags[p]));
      FUZZ_CHECK(from < tags.size() && !seen[from]);
      seen[from] = true;
      if (p < keys.size()) FUZZ_CHECK(keys[p] == keys_before[from]);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes bytes(data, size);
  const uint8_t mode = bytes.Next();
  const bool text_keys = mode & 1;
  const qm::SortOrder order = mode & 2 ? qm::SortOrder::Descending : qm::SortOrder::Ascending;
  const bool has_tags = mode & 4;
  const bool short_tags = (mode & 0x18) == 0x18;  // one tag too few
  const bool wide = mode & 0x20;
  const std::string_view collation = mode & 0x40 ? qm::AsciiUpperCollation() : std::string_view();
  // The texts held in a text table, as the tools hold their words.
  const bool table = mode & 0x80;

  const uint8_t choice[3] = {bytes.Next(), bytes.Next(), bytes.Next()};

  // Keys until the bytes run out (at most 2000); the tags are positions.
  if (text_keys) {
    std::vector<std::string> keys;
    while (!bytes.Empty() && keys.size() < 2000) keys.push_back(TextKey(bytes));
    std::vector<int16_t> tags;
    for (size_t p = 0; p < keys.size(); ++p) tags.push_back(static_cast<int16_t>(p));
    if (short_tags && !tags.empty()) tags.pop_back();
    Check(keys, tags, has_tags, ChooseRange(choice, static_cast<int>(keys.size())), order,
          collation,
          [&](std::vector<std::string>& k, int first, int count, std::vector<int16_t>* t) {
            if (!table) return qm::SortWithTags(k, first, count, t, order, collation);
            qm::TextTable held = TableOf(k);
            qm::SortWithTags(held, first, count, t, order, collation);
            k = qm::TextsOf(held);
          });
  } else {
    std::vector<int16_t> keys;
    while (!bytes.Empty() && keys.size() < 2000) keys.push_back(IntegerKey(bytes, wide));
    std::vector<std::string> tags;
    for (size_t p = 0; p < keys.size(); ++p) tags.push_back(std::to_string(p));
    if (short_tags && !tags.empty()) tags.pop_back();
    Check(keys, tags, has_tags, ChooseRange(choice, static_cast<int>(keys.size())), order,
          std::string_view(),
          [&](std::vector<int16_t>& k, int first, int count, std::vector<std::string>* t) {
            if (!table || t == nullptr) return qm::SortWithTags(k, first, count, t, order);
            qm::TextTable held = TableOf(*t);
            qm::SortWithTags(k, first, count, &held, order);
            *t = qm::TextsOf(held);
          });
  }
  return 0;
}
