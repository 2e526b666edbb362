#include "engine/wordindex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

std::string Numbered(int k) {
  std::string word = "W";
  word += std::to_string(k);
  return word;
}

// WordHash reads the word in groups of eight bytes: the copy leaves room.
uint64_t HashOf(std::string_view word) {
  std::string padded(word);
  padded.append(8, '?');
  return WordHash(std::string_view(padded.data(), word.size()));
}

// An index and the list of words it adds to.  The index reads words in
// groups of eight bytes: each is given from a copy that leaves room.
struct Counted {
  WordIndex index;
  TextTable words;
  std::pair<size_t, bool> Add(const std::string& word, uint64_t hash) {
    std::string padded = word;
    padded.append(8, '?');
    return index.Insert(std::string_view(padded.data(), word.size()), hash, words);
  }
};

// Every word gets the next place the first time and that place ever after,
// through every growth of the table (20001 words: the most a text holds),
// and words differing in one byte, in length only or by a zero byte stay
// apart.
TEST(WordIndexTest, EachWordKeepsTheFirstPlaceItWasGiven) {
  std::vector<std::string> distinct;
  for (int k = 0; k < 20001; ++k) distinct.push_back(Numbered(k));
  for (const char* extra : {"", "A", "AA", "AB", "BA"}) distinct.emplace_back(extra);
  distinct.push_back(std::string("A\0", 2));
  Counted table;
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < distinct.size(); ++k) {
      const auto [place, added] = table.Add(distinct[k], HashOf(distinct[k]));
      ASSERT_EQ(place, k) << distinct[k];
      ASSERT_EQ(added, round == 0) << distinct[k];
    }
  }
  EXPECT_EQ(TextsOf(table.words), distinct);
}

// Words whose hashes agree, wholly or in the bits that pick the slot, are
// told apart by their text.
TEST(WordIndexTest, CollidingHashesStayApart) {
  const struct {
    const char* name;
    uint64_t (*hash)(int k);
  } cases[] = {
      {"one hash for all", [](int) { return uint64_t{42}; }},
      {"four hashes", [](int k) { return static_cast<uint64_t>(k % 4) << 62; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Counted table;
    for (int round = 0; round < 2; ++round) {
      for (int k = 0; k < 600; ++k) {
        const auto [place, added] = table.Add(Numbered(k), c.hash(k));
        ASSERT_EQ(place, static_cast<size_t>(k));
        ASSERT_EQ(added, round == 0);
      }
    }
  }
}

// The hash reads whole groups of eight bytes: what follows a word in its
// group must not change it, or a word would count apart from itself.
TEST(WordHashTest, TheBytesAfterAWordDoNotCount) {
  for (size_t size = 1; size <= 17; ++size) {
    const std::string word(size, 'W');
    const std::string one = word + "12345678";
    const std::string other = word + std::string(8, '\0');
    EXPECT_EQ(WordHash(std::string_view(one.data(), size)),
              WordHash(std::string_view(other.data(), size)))
        << size;
    EXPECT_NE(WordHash(std::string_view(one.data(), size)),
              WordHash(std::string_view(one.data(), size + 1)))
        << size;
  }
}

}  // namespace
}  // namespace qm
