// Partial counts as --merge reads them: which lines are counts, a file read
// line by line or in sorted order, and what is refused.

#include "tools/cntwords/partials.h"

#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(PartialLineTest, WhatIsAPartialCount) {
  struct Case {
    const char* line;
    bool accepted;
    const char* reason;
  } cases[] = {
      {"THE\t12", true, ""},
      {"THE\t12\r", true, ""},
      {"STRASSE\t18446744073709551615", true, ""},
      {"ROCK’N’ROLL\t1", true, ""},
      {"A B\t3", true, ""},  // a word as another tool wrote it
      {"THE 12", false, "no tab between word and count"},
      {"\t12", false, "an empty word"},
      {"THE\t", false, "a count that is not a number from 1 up"},
      {"THE\t0", false, "a count that is not a number from 1 up"},
      {"THE\t-1", false, "a count that is not a number from 1 up"},
      {"THE\t+1", false, "a count that is not a number from 1 up"},
      {"THE\t12x", false, "a count that is not a number from 1 up"},
      {"THE\t1\t2", false, "a count that is not a number from 1 up"},
      {"THE\t18446744073709551616", false, "a count beyond 64 bits"},
      {"T\x01HE\t1", false, "a control character in the word"},
      {"TH\xFF"
       "E\t1",
       false, "a word that is not valid UTF-8"},
  };
  for (const auto& c : cases) {
    std::string_view word;
    uint64_t count = 0;
    std::string reason;
    EXPECT_EQ(ParsePartialLine(c.line, word, count, reason), c.accepted) << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
    if (c.accepted) {
      EXPECT_EQ(word, std::string_view(c.line).substr(0, std::string_view(c.line).find('\t')));
    }
  }
}

// An in-memory file that holds `text`; the caller closes the descriptor.
int TextDescriptor(const std::string& text) {
  const int fd = memfd_create("cntwords-test", 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Writing left the offset at the end, where a reader would find nothing.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The entries of `text` read in `mode`, and the reason and line of the
// failure that ended them ("" and 0 for none).
struct Reading {
  std::vector<Entry> entries;
  std::string failure;
  unsigned long long line = 0;
};

Reading Read(const std::string& text, PartialReader::Mode mode) {
  const int fd = TextDescriptor(text);
  PartialReader reader(fd, mode);
  Reading reading;
  try {
    while (reader.Next()) reading.entries.push_back({std::string(reader.word()), reader.count()});
  } catch (const MessageError& error) {
    reading.failure = error.reason();
    reading.line = error.line();
  } catch (const OutOfOrder& disorder) {
    reading.failure = "out of order";
    reading.line = disorder.line();
  }
  close(fd);
  return reading;
}

TEST(PartialReaderTest, ReadsLinesAndNamesTheBadOne) {
  // A long line first, longer than the reading block.
  const std::string word(3 << 20, 'W');
  Reading read = Read(word + "\t2\nA\t1\nB\t2\nA\t5\n", PartialReader::Mode::kLines);
  EXPECT_EQ(read.failure, "");
  EXPECT_EQ(read.entries, (std::vector<Entry>{{word, 2}, {"A", 1}, {"B", 2}, {"A", 5}}));

  struct Case {
    std::string text;
    const char* failure;
    unsigned long long line;
  } cases[] = {
      {"C\t1\n\nD\t1\n", "no tab between word and count", 2},
      // A file cut short, inside its count or after it.
      {"A\t1\nB\t1", "a last line without its line end: the file was cut short", 2},
      {"A\t12\r", "a last line without its line end: the file was cut short", 1},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    for (PartialReader::Mode mode : {PartialReader::Mode::kLines, PartialReader::Mode::kSorted}) {
      read = Read(c.text, mode);
      EXPECT_EQ(read.failure, c.failure) << c.text;
      EXPECT_EQ(read.line, c.line) << c.text;
    }
  }
}

TEST(PartialReaderTest, SortedModeAddsUpAWordAndFindsDisorder) {
  Reading read = Read("A\t1\nA\t2\nB\t1\nC\t1\nB\t1\n", PartialReader::Mode::kSorted);
  EXPECT_EQ(read.entries, (std::vector<Entry>{{"A", 3}, {"B", 1}, {"C", 1}}));
  EXPECT_EQ(read.failure, "out of order");
  EXPECT_EQ(read.line, 5u);

  // Read on line by line, the line out of order comes next.
  const int fd = TextDescriptor("B\t1\nA\t1\nA\t1\n");
  PartialReader reader(fd, PartialReader::Mode::kSorted);
  ASSERT_TRUE(reader.Next());
  EXPECT_THROW(reader.Next(), OutOfOrder);
  reader.set_mode(PartialReader::Mode::kLines);
  ASSERT_TRUE(reader.Next());
  EXPECT_EQ(reader.word(), "A");
  EXPECT_EQ(reader.line(), 2u);
  ASSERT_TRUE(reader.Next());
  EXPECT_FALSE(reader.Next());
  close(fd);

  // The sum of one word's lines stays within 64 bits.
  read = Read("A\t18446744073709551614\nA\t1\n", PartialReader::Mode::kSorted);
  EXPECT_EQ(read.entries, (std::vector<Entry>{{"A", UINT64_MAX}}));
  read = Read("A\t18446744073709551614\nA\t1\nA\t1\n", PartialReader::Mode::kSorted);
  EXPECT_EQ(read.failure, "a sum of counts beyond 64 bits");
  EXPECT_EQ(read.line, 3u);
}

}  // namespace
}  // namespace qm::words
