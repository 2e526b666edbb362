// The formats of the written list, and the warnings for what the legacy
// tools cannot read.

#include "tools/cntwords/output.h"

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(OutputTest, Formats) {
  // The second count is the largest that 64 bits hold. The apostrophes are made of bytes above
  // 0x7f, which the JSON formats pass through unescaped.
  const std::vector<Entry> entries = {{"ROCK’N’ROLL", 2}, {"THE", 18446744073709551615u}};
  EXPECT_EQ(FormatEntries(entries, Format::kCnt),
            "ROCK’N’ROLL, 2\r\nTHE, 18446744073709551615\r\n");
  EXPECT_EQ(FormatEntries(entries, Format::kTsv), "ROCK’N’ROLL\t2\nTHE\t18446744073709551615\n");
  EXPECT_EQ(FormatEntries(entries, Format::kJson),
            "[\n[\"ROCK’N’ROLL\", 2],\n[\"THE\", 18446744073709551615]\n]\n");
  EXPECT_EQ(FormatEntries({{"A\"B\\C\x01", 1}}, Format::kJson),
            "[\n[\"A\\\"B\\\\C\\u0001\", 1]\n]\n");
  EXPECT_EQ(FormatEntries(entries, Format::kJsonl),
            "{\"word\": \"ROCK’N’ROLL\", \"count\": 2}\n"
            "{\"word\": \"THE\", \"count\": 18446744073709551615}\n");
  EXPECT_EQ(FormatEntries({{"A\"B\\C\x01", 1}}, Format::kJsonl),
            "{\"word\": \"A\\\"B\\\\C\\u0001\", \"count\": 1}\n");
  // Without a total these formats have neither head nor end, so an empty list is no bytes at all.
  for (Format format : {Format::kCnt, Format::kTsv, Format::kJsonl}) {
    EXPECT_EQ(FormatEntries({}, format), "");
  }
  // The opening bracket comes with the first entry, so for an empty list the end has to supply
  // both brackets.
  EXPECT_EQ(FormatEntries({}, Format::kJson), "[]\n");
  // A word larger than the writer's buffer goes out whole.
  const std::string large(3 << 20, 'W');
  // The held line of A must be flushed before the 3 MiB word goes straight to the sink, or the two
  // would change places.
  EXPECT_EQ(FormatEntries({{"A", 1}, {large, 2}}, Format::kCnt), "A, 1\r\n" + large + ", 2\r\n");
  // JSON takes the word in three slices of 1 MiB, each escaped and then flushed; the joined text
  // must show no seam.
  EXPECT_EQ(FormatEntries({{large, 2}}, Format::kJson), "[\n[\"" + large + "\", 2]\n]\n");
}

// The total line is of a form that no reader of the format takes for an
// entry; the sum is exact beyond 64 bits.
TEST(OutputTest, Totals) {
  // The sum is 2^64 + 2, which a 64-bit total would wrap to 2.
  const std::vector<Entry> entries = {{"A", 18446744073709551615u}, {"B", 3}};
  // There is no case for kTsv, whose output is the same with a total as without.
  struct Case {
    Format format;
    std::vector<Entry> entries;
    const char* text;
  } cases[] = {
      {Format::kCnt, entries,
       "A, 18446744073709551615\r\nB, 3\r\n' total 18446744073709551618, distinct 2\r\n"},
      {Format::kJsonl, entries,
       "{\"word\": \"A\", \"count\": 18446744073709551615}\n{\"word\": \"B\", \"count\": 3}\n"
       "{\"total\": 18446744073709551618, \"distinct\": 2}\n"},
      {Format::kJson, entries,
       "{\"entries\": [\n[\"A\", 18446744073709551615],\n[\"B\", 3]\n], "
       "\"total\": 18446744073709551618, \"distinct\": 2}\n"},
      {Format::kCnt, {}, "' total 0, distinct 0\r\n"},
      {Format::kJsonl, {}, "{\"total\": 0, \"distinct\": 0}\n"},
      {Format::kJson, {}, "{\"entries\": [], \"total\": 0, \"distinct\": 0}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatEntries(c.entries, c.format, true), c.text);
}

TEST(OutputTest, LegacyLimits) {
  // Entries, largest count and, after the next line, longest word each stand exactly at their
  // limit, which must not warn.
  std::vector<Entry> entries(20001, Entry{"W", 32767});
  entries[0].word.assign(32746, 'W');
  EXPECT_TRUE(LegacyLimitWarnings(entries).empty());
  // This entry passes two limits at once, as the 20002nd and by its count; the byte added next
  // brings the first word to 32747, the shortest length that warns.
  entries.push_back({"X", 32768});
  entries[0].word.push_back('W');
  EXPECT_EQ(LegacyLimitWarnings(entries),
            (std::vector<std::string>{
                "20002 entries: the legacy tools read at most 20001 entries",
                "a count of 32768: the legacy tools read counts up to 32767",
                "a word of 32747 bytes: the legacy tools read words of at most 32746 bytes"}));
}

}  // namespace
}  // namespace qm::words
