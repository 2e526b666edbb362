// Counting in chunks on several workers gives the count of the whole text,
// wherever the chunks end: inside a multi-byte character, inside a word, in
// a text with no ASCII separator at all; by every word rule; and whatever
// the memory, which only decides how much goes to sorted runs on the way.

#include "tools/cntwords/counter.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/testing.h"
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/failinggate.h"
#include "tools/cntwords/ngrams.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/splitter.h"
#include "tools/cntwords/wordfinder.h"

namespace qm::words {
namespace {

// A descriptor that reads `text`.
int TextDescriptor(const std::string& text) {
  const int fd = memfd_create("cntwords-test", 0);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::map<std::string, uint64_t> Expected(const std::string& text) {
  std::map<std::string, uint64_t> counts;
  for (const std::string& word : SplitWords(text)) ++counts[word];
  return counts;
}

std::vector<Entry> CountedEntries(const std::vector<std::string>& texts,
                                  const CounterSettings& settings, Order order = Order::kAlpha) {
  const testing::ScratchFolder scratch;
  TemporaryFolder folder(scratch.path());
  Counter counter(settings, folder);
  for (const std::string& text : texts) {
    const int fd = TextDescriptor(text);
    counter.CountInput(fd);
    close(fd);
  }
  std::vector<Entry> entries = CollectEntries(*counter.Finish(order));
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{});
  return entries;
}

std::map<std::string, uint64_t> Counted(const std::vector<std::string>& texts, int jobs,
                                        size_t chunk_size, size_t ngrams = 1, WordRule rule = {}) {
  std::map<std::string, uint64_t> counts;
  for (const Entry& e : CountedEntries(
           texts, {.jobs = jobs, .chunk_size = chunk_size, .rule = rule, .ngrams = ngrams})) {
    EXPECT_TRUE(counts.emplace(e.word, e.count).second) << "twice: " << e.word;
  }
  return counts;
}

const std::string kTexts[] = {
    "Straße straße STRASSE, ǆ Ǆ ǅ; naïve na\xC3\xAF"
    "ve café cafe\u0301 rock’n’roll\n",
    // No ASCII byte at all: chunks end after the ideographic full stop.
    "日本語。日本語。テスト。中文中文中文。",
    // One word and nothing else: the chunk grows to the end.
    "Donaudampfschifffahrtsgesellschaftskapitän",
    // Invalid bytes between letters; a cut after them would change them.
    "a\xE2\x80\x99"
    "b c\xE2\x80"
    "d \xF0\x9D\x90\x80\xF0\x9D\x90\x80 e\xC3",
};

TEST(CounterTest, ChunksEndingAnywhereGiveTheCountOfTheWhole) {
  for (const std::string& text : kTexts) {
    const auto expected = Expected(text);
    for (size_t chunk_size : {1u, 2u, 3u, 5u, 7u, 64u, 1u << 20}) {
      for (int jobs : {1, 3}) {
        EXPECT_EQ(Counted({text}, jobs, chunk_size), expected)
            << "chunk " << chunk_size << ", jobs " << jobs << ", text " << text;
      }
    }
  }
}

// The other word rules cut the chunks where no word can change.
TEST(CounterTest, ChunksEndingAnywhereUnderEveryRuleGiveTheCountOfTheWhole) {
  const std::string text =
      "我们今天去学校。\n私は学生です ﬁne cafe\u0301 café\r\nR2D2 e.g. x\u0301\n"
      "😀\u0301 ab\xFF"
      "cd Silben\u00ADtrennung \u0301a\n\u0301b  c";
  for (WordRule rule : {WordRule{Segmentation::kUax29, Normalization::kNone},
                        WordRule{Segmentation::kRuns, Normalization::kNfc},
                        WordRule{Segmentation::kUax29, Normalization::kNfkc}}) {
    std::map<std::string, uint64_t> expected;
    for (const std::string& word : WordFinder(rule).Words(text)) ++expected[word];
    for (size_t chunk_size : {1u, 2u, 3u, 5u, 7u, 64u}) {
      for (int jobs : {1, 3}) {
        EXPECT_EQ(Counted({text}, jobs, chunk_size, 1, rule), expected)
            << "chunk " << chunk_size << ", jobs " << jobs;
      }
    }
  }
}

TEST(CounterTest, WordsNeverJoinAcrossInputs) {
  EXPECT_EQ(Counted({"ab", "cd ab"}, 2, 1),
            (std::map<std::string, uint64_t>{{"AB", 2}, {"CD", 1}}));
}

TEST(CounterTest, ManyChunksOnManyWorkers) {
  std::string text;
  for (int i = 0; i < 20000; ++i) {
    text += 'w';
    text += std::to_string(i % 97);
    text += "x ünï-\r\n";
  }
  EXPECT_EQ(Counted({text}, 8, 100), Expected(text));
}

// N-grams run to the end of their line wherever a chunk would end: each
// chunk holds whole lines.
TEST(CounterTest, NgramsOfChunksEndingAnywhereAreThoseOfTheWhole) {
  std::string text;
  for (const std::string& part : kTexts) text += part + "\r\n" + part + "\r";
  text += "one two, three\nfour five six seven";
  const std::vector<std::string> inputs = {text, "eight nine ten"};  // no line runs on
  for (size_t n : {2u, 3u}) {
    std::map<std::string, uint64_t> expected;
    for (const std::string& input : inputs) {
      for (const std::string& ngram : SplitNgrams(input, n)) ++expected[ngram];
    }
    for (size_t chunk_size : {1u, 2u, 5u, 64u, 1u << 20}) {
      for (int jobs : {1, 3}) {
        EXPECT_EQ(Counted(inputs, jobs, chunk_size, n), expected)
            << "chunk " << chunk_size << ", jobs " << jobs << ", n " << n;
      }
    }
  }
}

// Words drawn from a vocabulary of `vocabulary`, some of letters beyond
// ASCII whose full upper-casing meets another word ("straße" and
// "STRASSE", "ǅ" and "ǆ"), some longer than a table holds, between
// separators of every kind.
std::string RandomText(std::mt19937& random, size_t words, size_t vocabulary) {
  static const char* const kPieces[] = {"a", "b", "ss", "ß", "é", "e\u0301", "ǅ", "ǆ", "Ǆ",
                                        "o", "-", "’",  "ü", "Я", "я",       "ΐ", "x", "q"};
  static const char* const kSeparators[] = {" ", "\n", ", ", "\r\n", "。", "\xFF", "1"};
  std::vector<std::string> words_of(vocabulary);
  for (size_t i = 0; i < vocabulary; ++i) {
    std::mt19937 seeded(static_cast<unsigned>(i));
    const size_t n = i % 97 == 0 ? 3 : 2 + seeded() % 9;
    for (size_t k = 0; k < n; ++k) words_of[i] += kPieces[seeded() % std::size(kPieces)];
    if (i == 5) words_of[i] = std::string(70 << 10, 'L');
  }
  std::string text;
  for (size_t w = 0; w < words; ++w) {
    text += words_of[random() % vocabulary];
    text += kSeparators[random() % std::size(kSeparators)];
  }
  return text;
}

// The budget decides only how much goes to runs: the entries are those of
// a count in memory, in either order, on one worker or several.
TEST(CounterTest, AnyMemoryGivesTheCountOfUnboundedMemory) {
  std::mt19937 random(11);
  const std::string text = RandomText(random, 40000, 6000);
  for (Order order : {Order::kAlpha, Order::kFreq}) {
    const std::vector<Entry> expected = CountedEntries({text}, {.jobs = 1}, order);
    ASSERT_GT(expected.size(), 3000u);
    for (int jobs : {1, 3}) {
      for (uint64_t memory : {uint64_t{16} << 10, uint64_t{200} << 10}) {
        EXPECT_EQ(
            CountedEntries({text}, {.jobs = jobs, .chunk_size = 4096, .memory = memory}, order),
            expected)
            << jobs << " jobs, " << memory << " bytes";
      }
    }
  }
}

// However the memory of a table runs out, the count ends with
// std::bad_alloc and nothing worse.
TEST(CounterTest, AFailedAllocationEndsTheCountCleanly) {
  std::mt19937 random(5);
  const std::string text = RandomText(random, 20000, 3000);
  int failed = 0;
  for (int fail = 1; fail <= 80; fail += 4) {
    SCOPED_TRACE(fail);
    FailingGate gate(fail);
    try {
      CountedEntries({text}, {.jobs = 3, .chunk_size = 4096, .memory = 64 << 10, .gate = &gate});
      EXPECT_FALSE(gate.failed());
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(gate.failed());
      ++failed;
    }
  }
  EXPECT_GT(failed, 10);
}

TEST(ChunkEndTest, AfterTheLastSeparatorThatCannotChange) {
  struct Case {
    std::string data;
    size_t end;
  } cases[] = {
      {"ab cd", 3},
      {"ab cd ", 6},
      {"abcd", 0},
      {"ab\xE2\x80\x99", 0},  // U+2019 is a word character
      {"ab\xE3\x80\x82"
       "cd",
       5},                // after U+3002, a separator
      {"ab\xE3\x80", 0},  // a separator not yet complete
      {"\xFF\xFE", 0},    // invalid bytes may join what follows
      {"x-y'z", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ChunkEnd(c.data.data(), c.data.size()), c.end) << c.data;
}

TEST(ChunkEndTest, WholeLinesEndAfterTheLastLineEnd) {
  struct Case {
    std::string data;
    size_t end;
  } cases[] = {
      {"ab\ncd ef", 3}, {"ab\r\ncd\r", 7}, {"ab\r", 3}, {"ab cd.", 0}, {"\xE2\x80\xA8", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineChunkEnd(c.data.data(), c.data.size()), c.end) << c.data;
  }
}

}  // namespace
}  // namespace qm::words
