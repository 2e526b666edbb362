// Partial counts as --merge reads them: which lines are counts, and what is
// refused.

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
    WordCounts counts;
    std::string reason;
    EXPECT_EQ(AddPartialLine(c.line, counts, reason), c.accepted) << c.line;
    EXPECT_EQ(reason, c.reason) << c.line;
    EXPECT_EQ(counts.size(), c.accepted ? 1u : 0u) << c.line;
  }
}

TEST(PartialLineTest, SumsAddUpAndRefuseToOverflow) {
  WordCounts counts;
  std::string reason;
  ASSERT_TRUE(AddPartialLine("A\t18446744073709551614", counts, reason));
  ASSERT_TRUE(AddPartialLine("A\t1", counts, reason));
  EXPECT_EQ(counts["A"], UINT64_MAX);
  EXPECT_FALSE(AddPartialLine("A\t1", counts, reason));
  EXPECT_EQ(reason, "a sum of counts beyond 64 bits");
  EXPECT_EQ(counts["A"], UINT64_MAX);
}

int TextDescriptor(const std::string& text) {
  const int fd = memfd_create("cntwords-test", 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  lseek(fd, 0, SEEK_SET);
  return fd;
}

TEST(PartialCountsTest, ReadsLinesAndNamesTheBadOne) {
  WordCounts counts;
  // A long line first, longer than the reading block, and no LF at the end.
  const std::string word(3 << 20, 'W');
  int fd = TextDescriptor(word + "\t2\nA\t1\nB\t2\nA\t5");
  AddPartialCounts(fd, counts);
  close(fd);
  EXPECT_EQ(counts.size(), 3u);
  EXPECT_EQ(counts[word], 2u);
  EXPECT_EQ(counts["A"], 6u);

  fd = TextDescriptor("C\t1\n\nD\t1\n");
  try {
    AddPartialCounts(fd, counts);
    ADD_FAILURE() << "an empty line was taken";
  } catch (const MessageError& error) {
    EXPECT_EQ(error.line(), 2u);
    EXPECT_EQ(error.reason(), "no tab between word and count");
  }
  close(fd);
  EXPECT_EQ(counts["C"], 1u);  // the lines before stay added
}

}  // namespace
}  // namespace qm::words
