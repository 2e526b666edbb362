#include "engine/countfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "files/linefiles.h"

namespace qm {
namespace {

using Entries = std::vector<std::pair<std::string, int16_t>>;

class CountFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qm-countfile-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    CloseAllFiles();
    std::filesystem::remove_all(dir_);
  }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  std::string WriteBytes(const std::string& bytes) const {
    const std::string path = Path("IN.CNT");
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::string ReadBytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // Reads every entry of a file holding `bytes` into a table of `bound`.
  Entries ReadAll(const std::string& bytes, int bound = WordTableBound) const {
    OpenFile(1, WriteBytes(bytes), FileMode::Reading);
    CountTable table(bound);
    try {
      ReadCountEntries(1, table);
    } catch (...) {
      CloseFile(1);
      throw;
    }
    CloseFile(1);
    Entries entries;
    for (int k = 0; k < table.size(); ++k) {
      entries.emplace_back(table.words[static_cast<size_t>(k)],
                           table.counts[static_cast<size_t>(k)]);
    }
    return entries;
  }

  std::filesystem::path dir_;
};

TEST_F(CountFileTest, ReadsSingleLines) {
  struct Case {
    std::string line;
    bool entry;  // false: a comment line
    std::string word;
    int16_t count;
  };
  const Case cases[] = {
      {"THE, 12", true, "THE", 12},
      {"THE, 12 ", true, "THE", 12},
      {"THE,12", true, "THE", 12},
      {"THE , 12", true, "THE ", 12},  // the word is not trimmed
      {"'THE, 12", false, "", 0},
      {" 'THE, 12", true, " 'THE", 12},
      {"", true, "", 0},
      {"HELLO", true, "HELLO", 0},
      {"12", true, "12", 12},
      {"A,A,7", true, "A", 7},    // the repeated word and comma go before the number
      {"AB,A,7", true, "AB", 0},  // only repeats of the whole word and comma go
      {",,5", true, "", 5},
      {"X, 3.6", true, "X", 4},
      {"X, 2.5", true, "X", 2},
      {"X, 3.5", true, "X", 4},
      {"X, 12abc", true, "X", 12},
      {"X, 1 2", true, "X", 1},
      {"X,-5", true, "X", -5},
      {"X,\t 7", true, "X", 7},
      {"X, -32768", true, "X", -32768},
  };
  for (const Case& c : cases) {
    OpenFile(1, WriteBytes(c.line + "\r\n"), FileMode::Reading);
    std::string word = "previous";
    int16_t count = 99;
    ASSERT_FALSE(AtEndOfData(1));
    EXPECT_EQ(ReadCountEntry(1, word, count), c.entry) << "'" << c.line << "'";
    if (c.entry) {
      EXPECT_EQ(word, c.word) << "'" << c.line << "'";
      EXPECT_EQ(count, c.count) << "'" << c.line << "'";
    }
    EXPECT_TRUE(AtEndOfData(1));
    CloseFile(1);
  }
}

TEST_F(CountFileTest, LinesThatCannotBeEntriesFail) {
  struct Case {
    std::string line;
    int error;
  };
  const Case cases[] = {
      {"X, 40000", kOverflow},
      {"X, -32769", kOverflow},
      {"X, 32767.5", kOverflow},
      // The word and its comma make a text one longer than the limit.
      {std::string(TextLimit, 'X'), kTextTooLong},
  };
  for (const Case& c : cases) {
    const std::string shown = c.line.substr(0, 12);
    OpenFile(1, WriteBytes(c.line + "\r\n"), FileMode::Reading);
    std::string word;
    int16_t count = 0;
    try {
      ReadCountEntry(1, word, count);
      ADD_FAILURE() << shown;
    } catch (const NumberedError& e) {
      EXPECT_EQ(e.number(), c.error) << shown;
    }
    CloseFile(1);
  }
  // With a comma in it, a line of the limit's length is an entry.
  OpenFile(1, WriteBytes("X," + std::string(TextLimit - 3, ' ') + "7\r\n"), FileMode::Reading);
  std::string word;
  int16_t count = 0;
  EXPECT_TRUE(ReadCountEntry(1, word, count));
  EXPECT_EQ(count, 7);
  CloseFile(1);
}

TEST_F(CountFileTest, ReadsWholeFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    Entries entries;
  };
  const Case cases[] = {
      {"comment as last line", "A, 1\r\nB, 2\r\n'the end\r\n", {{"A", 1}, {"B", 2}}},
      {"comment lines anywhere", "'x\r\nA, 1\r\n'y\r\n'z", {{"A", 1}}},
      {"ends with an empty line", "A, 1\r\nB, 2\r\n\r\n", {{"A", 1}, {"B", 2}, {"", 0}}},
      {"no line end at the end", "A, 1\r\nB, 2", {{"A", 1}, {"B", 2}}},
      {"Ctrl-Z ends the data",
       "A, 1\r\n\x1a"
       "B, 2\r\n",
       {{"A", 1}}},
      {"LF line ends", "A, 1\nB, 2\nC, 3\n", {{"A", 1}, {"B", 2}, {"C", 3}}},
      {"CR line ends", "A, 1\rB, 2\r", {{"A", 1}, {"B", 2}}},
      {"mixed line ends", "A, 1\r\nB, 2\nC, 3\rD, 4", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.bytes), c.entries) << c.what;
}

// The common line forms are taken straight from the read block, with their
// line end; every other line, and one whose line end is not yet known to be
// whole in the block, is left to the general path (0).
TEST(TakePlainEntryTest, TakesTheCommonFormsOnly) {
  struct Case {
    std::string bytes;
    size_t taken;
    std::string word;
    int16_t count;
  };
  const Case cases[] = {
      {"THE, 12\r\nA", 9, "THE", 12},
      {"THE, 12 \r\n", 10, "THE", 12},
      {"THE,12\nA", 7, "THE", 12},
      {"THE, 12\rA", 8, "THE", 12},
      {",5\n", 3, "", 5},
      {"LONGERTHANEIGHT, 32767\n", 23, "LONGERTHANEIGHT", 32767},
      {"\x81\xe4, 00001\n", 10, "\x81\xe4", 1},
      {"THE, 12\r", 0, "", 0},  // the byte after the CR is not in the block yet
      {"THE, 12", 0, "", 0},
      {"THE, 12\x1a", 0, "", 0},
      {"'THE, 12\n", 0, "", 0},
      {"THE, 123456\n", 0, "", 0},
      {"THE, 40000\n", 0, "", 0},
      {"THE,-5\n", 0, "", 0},
      {"THE, 1 2\n", 0, "", 0},
      {"A\tB, 1\n", 0, "", 0},
      {"A,A,7\n", 0, "", 0},
      {"HELLO\n", 0, "", 0},
      {"\n", 0, "", 0},
      {"", 0, "", 0},
  };
  for (const Case& c : cases) {
    std::string_view word;
    int16_t count = 0;
    const char* const begin = c.bytes.data();
    EXPECT_EQ(TakePlainEntry(begin, begin + c.bytes.size(), word, count), c.taken) << c.bytes;
    if (c.taken == 0) continue;
    EXPECT_EQ(word, c.word) << c.bytes;
    EXPECT_EQ(count, c.count) << c.bytes;
  }
}

// Random files of common and uncommon lines, long enough to run past the
// read block, give the same entries, line marks and error as reading them
// entry by entry.
TEST_F(CountFileTest, ReadsRandomFilesAsEntryByEntry) {
  struct Result {
    Entries entries;
    int lines = 0;
    int error = 0;
    bool operator==(const Result&) const = default;
  };
  auto read = [&](const std::string& path, bool whole) {
    Result result;
    CountTable table(WordTableBound);
    OpenFile(1, path, FileMode::Reading);
    try {
      if (whole) {
        ReadCountEntries(1, table, [&] { ++result.lines; });
      } else {
        std::string_view word;
        int16_t count = 0;
        while (!AtEndOfData(1)) {
          ++result.lines;
          if (ReadCountEntry(1, word, count)) table.Add(word, count);
        }
      }
    } catch (const NumberedError& e) {
      result.error = e.number();
    }
    CloseFile(1);
    for (int k = 0; k < table.size(); ++k) {
      result.entries.emplace_back(table.words[static_cast<size_t>(k)],
                                  table.counts[static_cast<size_t>(k)]);
    }
    return result;
  };
  uint64_t state = 14;
  auto next = [&](uint64_t n) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % n;
  };
  const char* const ends[] = {"\r\n", "\n", "\r"};
  const char* const odd_lines[] = {"'comment, 1", "",      "HELLO",   "A,A,7",      "X, 3.5",
                                   "X,-5",        "X,\t7", "A\tB, 2", "X, 0012345", " 'X, 1"};
  for (int file = 0; file < 12; ++file) {
    SCOPED_TRACE(file);
    std::string bytes;
    if (file == 8) {
      // A CR ends the first block, its LF opens the next.
      for (int k = 0; k < 10922; ++k) bytes += "W, 1\r\n";
      bytes += "X,1\r\n";
    }
    const int lines = file < 2 ? 21000 : 8000;  // the first two fill the table
    for (int k = 0; k < lines; ++k) {
      if (next(40) == 0) {
        bytes += odd_lines[next(std::size(odd_lines))];
      } else {
        const uint64_t length = next(20);
        for (uint64_t i = 0; i < length; ++i) {
          bytes += static_cast<char>(next(8) == 0 ? 0x80 + next(128) : 'A' + next(26));
        }
        bytes += ',';
        bytes.append(next(3), ' ');
        bytes += std::to_string(next(4) == 0 ? next(32768) : 1 + next(9));
        bytes.append(next(3), ' ');
      }
      bytes += ends[file % 4 == 3 ? next(3) : static_cast<uint64_t>(file % 3)];
    }
    if (file == 5) bytes += "X, 40000\r\n";     // the error of a number out of range
    if (file == 6) bytes += "LAST, 1";          // no line end
    if (file == 7) bytes += "LAST, 1\r\n\x1a";  // Ctrl-Z ends the data
    const std::string path = WriteBytes(bytes);
    const Result expected = read(path, false);
    EXPECT_EQ(read(path, true), expected);
    EXPECT_EQ(expected.error, file < 2 ? kSubscriptOutOfRange : file == 5 ? kOverflow : 0);
  }
}

TEST_F(CountFileTest, TableHoldsBoundPlusOneEntries) {
  std::string bytes;
  for (int k = 0; k <= WordTableBound; ++k) {
    bytes += 'W';
    bytes += std::to_string(k);
    bytes += ", 1 \r\n";
  }
  const Entries entries = ReadAll(bytes);
  ASSERT_EQ(entries.size(), 20001u);
  EXPECT_EQ(entries.back(), (std::pair<std::string, int16_t>{"W20000", 1}));

  bytes += "ONE MORE, 1 \r\n";
  try {
    ReadAll(bytes);
    ADD_FAILURE() << "the 20002nd entry fitted";
  } catch (const NumberedError& e) {
    EXPECT_EQ(e.number(), kSubscriptOutOfRange);
  }

  // A comment line after the 20001st entry takes no place.
  bytes.resize(bytes.size() - 14);
  bytes += "'ONE MORE, 1\r\n";
  EXPECT_EQ(ReadAll(bytes).size(), 20001u);

  CountTable merge(MergeTableBound);
  for (int k = 0; k <= MergeTableBound; ++k) merge.Add("W", 1);
  EXPECT_EQ(merge.size(), 10001);
  EXPECT_THROW(merge.Add("W", 1), NumberedError);
  EXPECT_EQ(merge.size(), 10001);
}

TEST_F(CountFileTest, WritesBothLayouts) {
  const Entries entries = {{"THE", 12}, {"", 0}, {"A B", -5}, {"MAX", 32767}, {"MIN", -32768}};
  struct Case {
    CountLayout layout;
    const char* bytes;
  };
  const Case cases[] = {
      {CountLayout::NumberText, "THE, 12\r\n, 0\r\nA B,-5\r\nMAX, 32767\r\nMIN,-32768\r\n"},
      {CountLayout::PrintedNumber, "THE, 12 \r\n, 0 \r\nA B,-5 \r\nMAX, 32767 \r\nMIN,-32768 \r\n"},
  };
  for (const Case& c : cases) {
    const std::string path = Path("OUT.CNT");
    OpenFile(1, path, FileMode::Writing);
    for (const auto& [word, count] : entries) WriteCountEntry(1, word, count, c.layout);
    CloseFile(1);
    const std::string written = ReadBytes(path);
    EXPECT_EQ(written, c.bytes);
    EXPECT_EQ(ReadAll(written), entries);  // what is written reads back
  }
}

// A whole table written at once gives the bytes of its entries written one
// by one, also for words of the longest length and tables whose lines run
// past the pieces the lines are gathered in.
TEST_F(CountFileTest, WritesWholeTablesAsEntryByEntry) {
  std::vector<Entries> tables = {
      {},
      {{"THE", 12}, {"", 0}, {"MIN", -32768}},
      {{std::string(TextLimit, 'x'), 32767}, {"A", 1}, {std::string(TextLimit, 'y'), -1}},
  };
  Entries many;
  for (int k = 0; k < 20001; ++k) {
    many.emplace_back(std::to_string(k * 7919), static_cast<int16_t>(k % 300 - 100));
  }
  tables.push_back(many);
  // Every count, with words of every length around the steps of eight bytes.
  Entries every;
  for (int k = 0; k < 65536; ++k) {
    every.emplace_back(std::string(static_cast<size_t>(k % 21), static_cast<char>('a' + k % 26)),
                       static_cast<int16_t>(k - 32768));
  }
  tables.push_back(every);
  for (const CountLayout layout : {CountLayout::NumberText, CountLayout::PrintedNumber}) {
    for (const Entries& entries : tables) {
      SCOPED_TRACE(entries.size());
      const std::string one_by_one = Path("ONE.CNT");
      OpenFile(1, one_by_one, FileMode::Writing);
      for (const auto& [word, count] : entries) WriteCountEntry(1, word, count, layout);
      CloseFile(1);

      CountTable table(static_cast<int>(entries.size()));
      for (const auto& [word, count] : entries) table.Add(word, count);
      const std::string whole = Path("WHOLE.CNT");
      OpenFile(1, whole, FileMode::Writing);
      WriteCountEntries(1, table.words, table.counts, entries.size(), layout);
      CloseFile(1);
      EXPECT_EQ(ReadBytes(whole), ReadBytes(one_by_one));
    }
  }
}

// A table whose elements were rearranged, as a sort leaves it, is written in
// its elements' order: the last text of the store first.
TEST_F(CountFileTest, WritesRearrangedTablesInTheirOrder) {
  CountTable table(WordTableBound);
  for (const char* word : {"ONE", "TWOTWOTWO", "", "THREE", "FOURFOURFOURFOURFOUR", "X"}) {
    table.Add(word, static_cast<int16_t>(table.size() * 1111));
  }
  std::reverse(table.words.elements().begin(), table.words.elements().end());
  std::reverse(table.counts.begin(), table.counts.end());
  const std::string path = Path("OUT.CNT");
  OpenFile(1, path, FileMode::Writing);
  WriteCountEntries(1, table.words, table.counts, 6, CountLayout::PrintedNumber);
  CloseFile(1);
  EXPECT_EQ(ReadBytes(path),
            "X, 5555 \r\nFOURFOURFOURFOURFOUR, 4444 \r\nTHREE, 3333 \r\n, 2222 \r\n"
            "TWOTWOTWO, 1111 \r\nONE, 0 \r\n");
}

TEST(BaseNameTest, UpToTheFirstDot) {
  const std::pair<const char*, const char*> cases[] = {
      {"WORDS.CNT", "WORDS"}, {"WORDS", "WORDS"},  {"C:\\WORK.1\\TEXT.TXT", "C:\\WORK"},
      {"a.b.c", "a"},         {".CNT", ""},        {"", ""},
      {"dir/x.txt", "dir/x"}, {"../up/x.txt", ""},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(BaseName(name), base) << name;
}

}  // namespace
}  // namespace qm
