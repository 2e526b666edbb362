// The formats of the written list, and the warnings for what the legacy
// tools cannot read.

#include "tools/cntwords/output.h"

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(OutputTest, Formats) {
  const std::vector<Entry> entries = {{"ROCK’N’ROLL", 2}, {"THE", 18446744073709551615u}};
  EXPECT_EQ(FormatEntries(entries, Format::kCnt),
            "ROCK’N’ROLL, 2\r\nTHE, 18446744073709551615\r\n");
  EXPECT_EQ(FormatEntries(entries, Format::kTsv), "ROCK’N’ROLL\t2\nTHE\t18446744073709551615\n");
  EXPECT_EQ(FormatEntries(entries, Format::kJson),
            "[\n[\"ROCK’N’ROLL\", 2],\n[\"THE\", 18446744073709551615]\n]\n");
  EXPECT_EQ(FormatEntries({{"A\"B\\C\x01", 1}}, Format::kJson),
            "[\n[\"A\\\"B\\\\C\\u0001\", 1]\n]\n");
  for (Format format : {Format::kCnt, Format::kTsv}) EXPECT_EQ(FormatEntries({}, format), "");
  EXPECT_EQ(FormatEntries({}, Format::kJson), "[]\n");
  // A word larger than the writer's buffer goes out whole.
  const std::string large(3 << 20, 'W');
  EXPECT_EQ(FormatEntries({{"A", 1}, {large, 2}}, Format::kCnt), "A, 1\r\n" + large + ", 2\r\n");
  EXPECT_EQ(FormatEntries({{large, 2}}, Format::kJson), "[\n[\"" + large + "\", 2]\n]\n");
}

TEST(OutputTest, LegacyLimits) {
  std::vector<Entry> entries(20001, Entry{"W", 32767});
  entries[0].word.assign(32746, 'W');
  EXPECT_TRUE(LegacyLimitWarnings(entries).empty());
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
