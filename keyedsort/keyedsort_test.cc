/*
 * Checks SortWithTags against results worked out by hand for small arrays, and against the
 * reference sort of testing/keyedsort_reference.h for random, large and exhaustive ones. What
 * matters beyond sorted keys is where equal keys end up, so tags travel with the keys and show
 * which of several equal ones landed where. The sorts work in place, so a comparison starts by
 * copying one input for the expected side and one for each form under test, and only then sorts.
 * The random tables come from fixed seeds, so a failing round comes back on the next run.
 */
#include "keyedsort/keyedsort.h"
#include "testing/keyedsort_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace qm {
namespace {

using namespace std::string_literals;

using Texts = std::vector<std::string>;
using Counts = std::vector<int16_t>;

// The same texts in a text table, as the tools hold their words.
TextTable TableOf(const Texts& texts) {
  TextTable table;
  // Texts go in by vector order, so place p means the same text in both forms; the later
  // comparisons through TextsOf depend on that.
  for (const std::string& text : texts) table.Add(text);
  return table;
}

std::string Byte(int code) {
  return std::string(1, static_cast<char>(code));
}

// Sorts `keys` with `tags` in both orders, each beside the literal steps.
::testing::AssertionResult SortsAsTheStepsBothWays(const Counts& keys, const Texts& tags) {
  for (const SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
    // Both sides need fresh copies for each order: the sorts overwrite their arguments, and a
    // second sort starting from the first one's result would be a different problem with other
    // ties.
    Counts sorted = keys;
    Texts moved = tags;
    Counts expected_keys = keys;
    Texts expected_tags = tags;
    reference::SortWithTags(expected_keys, 0, 0, &expected_tags, order);
    SortWithTags(sorted, 0, 0, &moved, order);
    // Tags are compared as well as keys, because two runs that place equal keys differently still
    // give the same key array.
    if (sorted != expected_keys || moved != expected_tags) {
      return ::testing::AssertionFailure()
             << (order == SortOrder::Ascending ? "ascending" : "descending") << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(AsciiUpperCollationTest, FoldsOnlyAsciiLowerCase) {
  const std::string_view table = AsciiUpperCollation();
  ASSERT_EQ(table.size(), 256u);
  for (int c = 0; c < 256; ++c) {
    const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
    // The table holds plain char, which may be signed; without the cast to unsigned char, entries
    // from 128 up could read as negative and never match the expected code.
    EXPECT_EQ(static_cast<unsigned char>(table[static_cast<size_t>(c)]), expected) << c;
  }
}

TEST(SortWithTagsTest, TextKeysUnderCollation) {
  struct Case {
    Texts keys;
    Texts sorted;
    Counts tags;  // 1, 2, ... before; these after
  };
  // First case: the gap starts at 4 / 2 = 2 and exchanges b with a, giving a A b B and tags 3 2 1
  // 4. The pass with gap 1 finds a and A equal and leaves them. A stable sort would have put A
  // first, so these rows pin the exchanges and not just the order. In the last row a sorts before
  // Z and [ because it is folded to A.
  const Case cases[] = {
      {{"b", "A", "a", "B"}, {"a", "A", "b", "B"}, {3, 2, 1, 4}},
      {{"the", "The", "a", "THE"}, {"a", "The", "the", "THE"}, {3, 2, 1, 4}},
      {{"ab", "a", "AB", "Ab", "b"}, {"a", "ab", "AB", "Ab", "b"}, {2, 1, 3, 4, 5}},
      {{"Z", "[", "a", Byte(0x84)}, {"a", "Z", "[", Byte(0x84)}, {3, 1, 2, 4}},
  };
  for (const Case& c : cases) {
    Texts keys = c.keys;
    Counts tags;
    // Tags start as 1-based places, so the tag that ends beside a key names where that key came
    // from.
    for (size_t p = 0; p < keys.size(); ++p) tags.push_back(static_cast<int16_t>(p + 1));
    SortWithTags(keys, 0, 0, &tags, SortOrder::Ascending, AsciiUpperCollation());
    EXPECT_EQ(keys, c.sorted);
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(SortWithTagsTest, IntegerKeysDescending) {
  struct Case {
    Counts keys;
    Counts sorted;
    Texts tags;  // "A", "B", ... before; these after
  };
  // First case: gap 2 exchanges the first 1 with the 2, giving 2 3 1 3 1 with tags C B A D E. Gap
  // 1 then moves each 3 forward by neighbouring exchanges, ending at 3 3 2 1 1 with B D C A E. The
  // last case holds both ends of the 16-bit range, where a comparison by 16-bit subtraction would
  // overflow.
  const Case cases[] = {
      {{1, 3, 2, 3, 1}, {3, 3, 2, 1, 1}, {"B", "D", "C", "A", "E"}},
      {{2, 1, 2, 1, 2}, {2, 2, 2, 1, 1}, {"A", "C", "E", "B", "D"}},
      {{3, 3, 3, 1}, {3, 3, 3, 1}, {"A", "B", "C", "D"}},
      {{-5, 32767, -32768, 0}, {32767, 0, -5, -32768}, {"B", "D", "A", "C"}},
  };
  for (const Case& c : cases) {
    Counts keys = c.keys;
    Texts tags;
    for (size_t p = 0; p < keys.size(); ++p) tags.push_back(Byte(static_cast<int>('A' + p)));
    SortWithTags(keys, 0, 0, &tags, SortOrder::Descending);
    EXPECT_EQ(keys, c.sorted);
    EXPECT_EQ(tags, c.tags);
  }
}

TEST(SortWithTagsTest, PlainByteOrderWithoutCollation) {
  Texts keys = {"b", "a", "B", Byte(0x84), "", "A"};
  SortWithTags(keys, 0, 0, nullptr, SortOrder::Ascending, "");
  // Capital B comes before small a, as nothing is folded, and 0x84 comes last, so bytes compare as
  // unsigned values.
  EXPECT_EQ(keys, (Texts{"", "A", "B", "a", "b", Byte(0x84)}));
}

TEST(SortWithTagsTest, RangeAndCount) {
  // Only the range moves, with the tags at the same positions.
  Texts keys = {"d", "c", "b", "a", "0"};
  // One tag more than there are keys: the tag array may be longer, and the surplus must stay where
  // it is.
  Counts tags = {1, 2, 3, 4, 5, 6};
  SortWithTags(keys, 1, 3, &tags, SortOrder::Ascending, AsciiUpperCollation());
  // The key 0 would sort before the letters but lies outside places 1 to 3, so it must not move.
  EXPECT_EQ(keys, (Texts{"d", "a", "b", "c", "0"}));
  EXPECT_EQ(tags, (Counts{1, 4, 3, 2, 5, 6}));

  // Count 0 runs to the end of the key array.
  keys = {"d", "c", "b", "a"};
  SortWithTags(keys, 1, 0, nullptr, SortOrder::Ascending, AsciiUpperCollation());
  EXPECT_EQ(keys, (Texts{"d", "a", "b", "c"}));

  // One element: nothing changes.
  keys = {"b", "a"};
  // The single element is reached in two ways: count 0 from the last place, and an explicit count
  // of 1.
  SortWithTags(keys, 1, 0, nullptr, SortOrder::Ascending, AsciiUpperCollation());
  SortWithTags(keys, 0, 1, nullptr, SortOrder::Ascending, AsciiUpperCollation());
  EXPECT_EQ(keys, (Texts{"b", "a"}));

  // Count 0 on a full table sorts all of it.
  Counts counts(20001);
  for (size_t p = 0; p < counts.size(); ++p) counts[p] = static_cast<int16_t>(p % 977);
  // A literal nullptr fits both pointer overloads for 16-bit keys equally well; the inline
  // nullptr_t overload in the header settles the call.
  SortWithTags(counts, 0, 0, nullptr, SortOrder::Descending);
  for (size_t p = 1; p < counts.size(); ++p) ASSERT_GE(counts[p - 1], counts[p]) << p;
  EXPECT_EQ(counts.front(), 976);
  EXPECT_EQ(counts.back(), 0);
}

TEST(SortWithTagsTest, ExchangesMoveTextsWithoutCopying) {
  Texts keys = {"a word long enough to live on the heap, c",
                "a word long enough to live on the heap, a",
                "a word long enough to live on the heap, b"};
  // The texts are too long for a string's internal buffer, so data() points to the heap and
  // follows the text when strings are swapped or moved. Short texts would live inside the string
  // object and prove nothing here.
  const char* storage[] = {keys[0].data(), keys[1].data(), keys[2].data()};
  SortWithTags(keys, 0, 0, nullptr, SortOrder::Ascending, AsciiUpperCollation());
  EXPECT_EQ(keys[0].data(), storage[1]);
  EXPECT_EQ(keys[1].data(), storage[2]);
  EXPECT_EQ(keys[2].data(), storage[0]);
}

TEST(SortWithTagsTest, ErrorsLeaveBothArraysUnchanged) {
  struct Case {
    int first;
    int count;
    size_t tag_count;
    std::string_view collation;
    int error;
  };
  const std::string short_table(255, 'A');
  // Against four keys: a first of 4 is already one past the last place, and first 1 with count 4
  // would end at place 4. Tags are counted from place 0, not from first, so first 1 with count 2
  // needs three tags and two are too few. An empty tag array is an error too, unlike a null
  // pointer.
  const Case cases[] = {
      {-1, 0, 4, "", kSubscriptOutOfRange}, {4, 0, 4, "", kSubscriptOutOfRange},
      {0, -1, 4, "", kBadArgument},         {1, 4, 5, "", kBadArgument},
      {0, 5, 5, "", kBadArgument},          {0, 0, 3, "", kBadArgument},
      {1, 2, 2, "", kBadArgument},          {0, 0, 0, "", kBadArgument},
      {0, 0, 4, short_table, kBadArgument}, {0, 0, 4, "x", kBadArgument},
  };
  for (const Case& c : cases) {
    const Texts original = {"d", "c", "b", "a"};
    Texts keys = original;
    Counts tags(c.tag_count, 7);
    const Counts original_tags = tags;
    try {
      SortWithTags(keys, c.first, c.count, &tags, SortOrder::Ascending, c.collation);
      // Reached only when the call returns normally.
      ADD_FAILURE() << "no error for first " << c.first << " count " << c.count;
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.number(), c.error) << "first " << c.first << " count " << c.count;
    }
    EXPECT_EQ(keys, original);
    EXPECT_EQ(tags, original_tags);
  }

  Texts no_texts;
  Counts no_counts;
  // With no keys, a first of 1 is out of bounds as well, yet the bad argument error is expected:
  // the test for empty keys has to come before the one for bounds.
  for (int first : {0, 1}) {
    try {
      SortWithTags(no_texts, first, 0, nullptr, SortOrder::Ascending, "");
      ADD_FAILURE();
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.number(), kBadArgument);
    }
    try {
      SortWithTags(no_counts, first, 0, nullptr, SortOrder::Descending);
      ADD_FAILURE();
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.number(), kBadArgument);
    }
  }

  Counts counts = {3, 1, 2};
  Texts words = {"x", "y"};
  try {
    SortWithTags(counts, 0, 0, &words, SortOrder::Descending);
    ADD_FAILURE();
  } catch (const NumberedError& e) {
    EXPECT_EQ(e.number(), kBadArgument);
  }
  EXPECT_EQ(counts, (Counts{3, 1, 2}));
  EXPECT_EQ(words, (Texts{"x", "y"}));
}

// The values of 16-bit keys are judged by the first keys: tables whose first
// keys span a few numbers and a later one lies far below or above them.
TEST(SortWithTagsTest, IntegerKeysThatSpreadAfterTheFirst) {
  for (const int late : {-32768, 0, 63, 64, 1000, 32767}) {
    Counts keys;
    // The keys cycle through 1 to 5, so each value occurs about 60 times and the outlier at place
    // 280 has to pass through long runs of ties.
    for (int p = 0; p < 300; ++p) keys.push_back(static_cast<int16_t>(1 + p % 5));
    keys[280] = static_cast<int16_t>(late);
    Texts tags;
    for (size_t p = 0; p < keys.size(); ++p) tags.push_back(std::to_string(p));
    EXPECT_TRUE(SortsAsTheStepsBothWays(keys, tags)) << late;
  }
}

// Random tables full of ties: words that differ only in letter case, words
// that share more than 8 leading bytes, zero bytes, and high bytes.  The
// order of equal keys must come out as the steps make it.
TEST(SortWithTagsTest, MatchesTheStepsOnRandomTables) {
  std::mt19937 random(20001);
  // The s suffix keeps zero bytes inside the text; a plain literal converted to std::string would
  // stop at the first one, turning a word such as x, zero, y into just x.
  const std::string stems[] = {""s,
                               "a"s,
                               "the"s,
                               "and"s,
                               "\0"s,
                               "a\0"s,
                               "abcdefgh"s,
                               "abcdefghi"s,
                               "abcdefgh\0"s,
                               "internationalisation"s,
                               "internationalise"s,
                               "x\0y"s,
                               "\x84"s,
                               "\xff\xfe"s,
                               "zz"s};
  auto random_word = [&] {
    std::string word = stems[random() % std::size(stems)];
    // The literal has exactly eight characters before its terminator, the zero byte among them, so
    // the index covers them all.
    if (random() % 3 == 0) word += static_cast<char>("aAbB-'\0z"[random() % 8]);
    for (char& c : word) {
      if (random() % 2 == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return word;
  };
  const std::string_view collations[] = {"", AsciiUpperCollation()};
  for (int round = 0; round < 300; ++round) {
    const size_t size = 1 + random() % 200;
    Texts keys(size);
    for (std::string& key : keys) key = random_word();
    // Up to two tags too many, which both sorts must leave alone.
    Counts tags(size + random() % 3);
    for (size_t p = 0; p < tags.size(); ++p) tags[p] = static_cast<int16_t>(p);
    const int first = static_cast<int>(random() % size);
    // Runs from 0 to the number of keys left after first, so the range never passes the end; 0
    // again means all of the rest.
    const int count = static_cast<int>(random() % (size - static_cast<size_t>(first) + 1));
    const SortOrder order = round % 2 == 0 ? SortOrder::Ascending : SortOrder::Descending;
    // The order changes every round and the collation every second one, so four rounds in a row
    // cover all four pairings.
    const std::string_view collation = collations[(round / 2) % 2];

    Texts expected_keys = keys;
    Counts expected_tags = tags;
    reference::SortWithTags(expected_keys, first, count, &expected_tags, order, collation);
    // The table and its tags are taken before the next sort, which reorders keys and tags in
    // place.
    TextTable table = TableOf(keys);
    Counts table_tags = tags;
    SortWithTags(keys, first, count, &tags, order, collation);
    ASSERT_EQ(keys, expected_keys) << "round " << round;
    ASSERT_EQ(tags, expected_tags) << "round " << round;
    SortWithTags(table, first, count, &table_tags, order, collation);
    ASSERT_EQ(TextsOf(table), expected_keys) << "round " << round;
    ASSERT_EQ(table_tags, expected_tags) << "round " << round;
  }

  for (int round = 0; round < 300; ++round) {
    const size_t size = 1 + random() % 300;
    Counts keys(size);
    for (int16_t& key : keys) key = static_cast<int16_t>(static_cast<int>(random() % 9) - 4);
    Texts tags(size);
    for (size_t p = 0; p < size; ++p) tags[p] = std::to_string(p);
    const SortOrder order = round % 2 == 0 ? SortOrder::Ascending : SortOrder::Descending;
    Counts expected_keys = keys;
    Texts expected_tags = tags;
    reference::SortWithTags(expected_keys, 0, 0, &expected_tags, order);
    Counts table_keys = keys;
    TextTable table = TableOf(tags);
    // The conditional has the type of a pointer to Texts, so even a null value picks the overload
    // with string tags. In those rounds the tags stay unsorted, hence the condition on their check
    // below.
    SortWithTags(keys, 0, 0, round % 3 == 0 ? nullptr : &tags, order);
    ASSERT_EQ(keys, expected_keys) << "round " << round;
    if (round % 3 != 0) {
      ASSERT_EQ(tags, expected_tags) << "round " << round;
    }
    SortWithTags(table_keys, 0, 0, &table, order);
    ASSERT_EQ(table_keys, expected_keys) << "round " << round;
    ASSERT_EQ(TextsOf(table), expected_tags) << "round " << round;
  }
}

// Sorts `words` by their upper-cased text with `counts` as tags, and `counts`
// by value with `words` as tags, each beside the literal steps: both must
// give the steps' order, key for key and tag for tag.
void ExpectBothSortsAsTheSteps(const Texts& words, const Counts& counts, SortOrder text_order,
                               SortOrder count_order) {
  // The checks here are EXPECT, so a mismatch in one form still lets the other forms run and
  // report.
  Texts keys = words;
  Counts tags = counts;
  Texts expected_keys = keys;
  Counts expected_tags = tags;
  reference::SortWithTags(expected_keys, 0, 0, &expected_tags, text_order, AsciiUpperCollation());
  TextTable table = TableOf(keys);
  Counts table_tags = tags;
  SortWithTags(keys, 0, 0, &tags, text_order, AsciiUpperCollation());
  EXPECT_EQ(keys, expected_keys);
  EXPECT_EQ(tags, expected_tags);
  SortWithTags(table, 0, 0, &table_tags, text_order, AsciiUpperCollation());
  EXPECT_EQ(TextsOf(table), expected_keys);
  EXPECT_EQ(table_tags, expected_tags);

  Counts count_keys = counts;
  Texts word_tags = words;
  Counts expected_counts = count_keys;
  Texts expected_words = word_tags;
  reference::SortWithTags(expected_counts, 0, 0, &expected_words, count_order);
  Counts table_keys = count_keys;
  TextTable word_table = TableOf(word_tags);
  SortWithTags(count_keys, 0, 0, &word_tags, count_order);
  EXPECT_EQ(count_keys, expected_counts);
  EXPECT_EQ(word_tags, expected_words);
  SortWithTags(table_keys, 0, 0, &word_table, count_order);
  EXPECT_EQ(table_keys, expected_counts);
  EXPECT_EQ(TextsOf(word_table), expected_words);
}

// Tables of the tools' sizes, where some passes follow one of exactly twice
// their gap and others do not (20001: 625 then 312), full of ties; and the
// largest table whose places fit 16 bits, and the smallest whose do not.
TEST(SortWithTagsTest, MatchesTheStepsOnLargeTables) {
  std::mt19937 random(4097);
  // At 1024 every gap is exactly twice the next one, from 512 down to 1. At 20001 the gaps run
  // 10000, 5000, 2500, 1250, 625, 312, and 625 is one more than twice 312.
  for (const int size : {1024, 1500, 4097, 20001, 65535, 65536, 70000}) {
    Texts words(static_cast<size_t>(size));
    Counts counts(static_cast<size_t>(size));
    for (int p = 0; p < size; ++p) {
      std::string word;
      const int length = 1 + static_cast<int>(random() % 10);
      for (int k = 0; k < length; ++k) word += "aAbBcC"[random() % 6];
      words[static_cast<size_t>(p)] = word;
      counts[static_cast<size_t>(p)] = static_cast<int16_t>(static_cast<int>(random() % 7) - 3);
    }
    for (const SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
      // The helper reports its own lines, so the trace adds the table size to a failure.
      SCOPED_TRACE(size);
      ExpectBothSortsAsTheSteps(words, counts, order, order);
    }
  }
}

// Every array of up to 8 keys from {0, 1, 2}, both orders, with tags: the
// result is the steps' own, key for key and tag for tag.
TEST(SortWithTagsTest, EverySmallArrayOfThreeKeys) {
  for (size_t length = 1; length <= 8; ++length) {
    size_t arrays = 1;
    for (size_t k = 0; k < length; ++k) arrays *= 3;
    for (size_t code = 0; code < arrays; ++code) {
      Counts keys(length);
      // Reads code as base 3 digits, lowest first, so each code gives a different array: with
      // length 2, code 5 gives 2, 1.
      for (size_t k = 0, c = code; k < length; ++k, c /= 3) keys[k] = static_cast<int16_t>(c % 3);
      Texts tags(length);
      for (size_t p = 0; p < length; ++p) tags[p] = std::to_string(p);
      ASSERT_TRUE(SortsAsTheStepsBothWays(keys, tags)) << "length " << length << " code " << code;
    }
  }
}

// 20001 keys laid out as the hard case for halving gaps: within each chain of
// gap 39 (whose passes act as gaps 8, 4, 2, 1 of the chain) the larger values
// stand at the even places, then likewise modulo 4 and 8.  With distinct keys
// and with every key three times, as words and as counts.
TEST(SortWithTagsTest, MatchesTheStepsOnTheHardOrder) {
  constexpr int kSize = 20001;
  constexpr int kChainGap = 39;
  std::vector<int> values(kSize);
  for (int c = 0; c < kChainGap; ++c) {
    std::vector<int> places;
    for (int i = 0; c + kChainGap * i < kSize; ++i) places.push_back(i);
    // Places with a low key receive the small values. Bit 0 of the place weighs most, then bits 1
    // and 2, each inverted, so places 7, 15, 23 and so on come first and 0, 8, 16 and so on last;
    // i >> 3 orders places within a group.
    auto key = [](int i) {
      return std::make_pair((~i & 1) * 4 + ((~i >> 1) & 1) * 2 + ((~i >> 2) & 1), i >> 3);
    };
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) { return key(a) < key(b); });
    for (size_t r = 0; r < places.size(); ++r) {
      // Rank r in chain c gets c + 39 * r, so the chains together use each number from 0 to 20000
      // once. In chain 0 the value 0 goes to place 7 of the chain, index 273.
      values[static_cast<size_t>(c + kChainGap * places[r])] = c + kChainGap * static_cast<int>(r);
    }
  }
  std::mt19937 random(39);
  for (const int tie : {1, 3}) {
    Texts words;
    Counts counts;
    for (const int v : values) {
      std::string word;
      // Writes v / tie as four base 26 letters, highest first, so folded words sort as the numbers
      // do: 1000 becomes abmm. The random letter case makes words of equal value differ in their
      // bytes while still comparing equal.
      for (int k = 0, r = v / tie; k < 4; ++k, r /= 26) {
        word.insert(word.begin(), static_cast<char>((random() % 2 ? 'a' : 'A') + r % 26));
      }
      words.push_back(word);
      // Counts fall as the values rise, from 20001 downwards, which fits 16 bits. Sorting them in
      // descending order therefore meets the same hard layout as the words in ascending order.
      counts.push_back(static_cast<int16_t>(kSize - v / tie));
    }
    SCOPED_TRACE(tie);
    ExpectBothSortsAsTheSteps(words, counts, SortOrder::Ascending, SortOrder::Descending);
  }
}

}  // namespace
}  // namespace qm
