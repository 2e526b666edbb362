// The word table: words found again across the growth of its index, counts
// that refuse to pass 64 bits, and a failed allocation that changes nothing.

#include "tools/cntwords/wordtable.h"

#include <map>
#include <new>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tools/cntwords/failinggate.h"

namespace qm::words {
namespace {

std::map<std::string, uint64_t> Contents(const WordTable& table) {
  std::map<std::string, uint64_t> contents;
  table.ForEach([&](EntryRef ref) {
    EXPECT_TRUE(contents.emplace(table.arena().WordAt(ref), table.arena().CountAt(ref)).second);
  });
  return contents;
}

// Words of every length up to a few blocks, the same ones many times.
std::string RandomWord(std::mt19937& random) {
  const size_t length = random() % 50 == 0 ? random() % 9000 : 1 + random() % 12;
  std::string word(length, 'A');
  for (char& c : word) c = static_cast<char>('A' + random() % 26);
  return word;
}

TEST(WordTableTest, CountsWhatAMapCounts) {
  WordTable table(4096);
  std::map<std::string, uint64_t> expected;
  std::mt19937 random(3);
  for (int i = 0; i < 60000; ++i) {
    const std::string word = random() % 2 == 0 ? RandomWord(random) : std::to_string(i % 300);
    const uint64_t n = 1 + random() % 5;
    ASSERT_TRUE(table.Add(word, WordHash(word), n));
    expected[word] += n;
  }
  EXPECT_EQ(table.size(), expected.size());
  EXPECT_EQ(Contents(table), expected);

  // A removed word is gone until it comes again.
  table.ForEach([&](EntryRef ref) {
    if (table.arena().WordAt(ref) == "7") table.Remove(ref);
  });
  expected.erase("7");
  EXPECT_EQ(Contents(table), expected);
  ASSERT_TRUE(table.Add("7", WordHash("7"), 2));
  expected["7"] = 2;
  // Found again after the index was dropped.
  table.TakeIndex();
  ASSERT_TRUE(table.Add("7", WordHash("7"), 1));
  ++expected["7"];
  EXPECT_EQ(Contents(table), expected);

  table.Clear();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_TRUE(Contents(table).empty());
}

TEST(WordTableTest, ASumBeyond64BitsIsRefused) {
  WordTable table(4096);
  ASSERT_TRUE(table.Add("A", WordHash("A"), UINT64_MAX - 1));
  ASSERT_TRUE(table.Add("A", WordHash("A"), 1));
  EXPECT_FALSE(table.Add("A", WordHash("A"), 1));
  EXPECT_EQ(Contents(table), (std::map<std::string, uint64_t>{{"A", UINT64_MAX}}));
}

TEST(WordTableTest, AFailedAllocationLeavesTheTableAsItWas) {
  for (int fail = 1; fail <= 40; ++fail) {
    SCOPED_TRACE(fail);
    FailingGate gate(fail);
    WordTable table(512, &gate);
    std::map<std::string, uint64_t> expected;
    std::mt19937 random(static_cast<unsigned>(fail));
    int failures = 0;
    for (int i = 0; i < 3000; ++i) {
      const std::string word = RandomWord(random);
      try {
        ASSERT_TRUE(table.Add(word, WordHash(word), 1));
        ++expected[word];
      } catch (const std::bad_alloc&) {
        ++failures;
        ASSERT_EQ(Contents(table), expected);
      }
    }
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Contents(table), expected);
  }
}

}  // namespace
}  // namespace qm::words
