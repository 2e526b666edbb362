// Bad input for the built tools: a file of 100 MB without a line end, files
// of nothing but CR, Ctrl-Z or NUL bytes, over-full tables and out-of-range
// counts.  Each ends with its own line, status and files, quickly and in
// little memory: a line is given up as soon as it is too long, whatever the
// size of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace qm::testing {
namespace {

// Peak memory allowed to a run that fails on a huge file.  Generous, so it
// also holds for the sanitizer builds; reading the file into memory would
// take more than 100 MB.
constexpr long kPeakLimitKib = 64 * 1024;

constexpr long kMiB = 1024 * 1024;

// Writes `mib` MiB of the letter a, in 1 MiB pieces.
void WriteLineFree(const std::string& path, long mib) {
  const std::string piece(static_cast<size_t>(kMiB), 'a');
  std::ofstream out(path, std::ios::binary);
  for (long i = 0; i < mib; ++i)
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
  ASSERT_TRUE(out.flush());
}

// True when the file holds exactly `mib` MiB of the letter a.
bool IsLineFree(const std::string& path, long mib) {
  std::ifstream in(path, std::ios::binary);
  std::string piece(static_cast<size_t>(kMiB), '\0');
  for (long i = 0; i < mib; ++i) {
    if (!in.read(piece.data(), static_cast<std::streamsize>(piece.size()))) return false;
    if (piece.find_first_not_of('a') != std::string::npos) return false;
  }
  return in.peek() == std::char_traits<char>::eof();
}

std::vector<std::string> Names(const Folder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The file is named BIG.BNT, its own backup name, so cntsort makes no copy
// of it before it reads it.
TEST(BadInputTest, HugeFileWithoutLineEnd) {
  const std::vector<std::string> runs[] = {
      {CNTSTAT_PATH, "BIG.BNT"},
      {CNTSORT_PATH, "BIG.BNT", "/A"},
      {CNTMERGE_PATH, "BIG.BNT", "/OUT.CNT"},
  };
  Folder folder;
  WriteLineFree(folder.path() + "/BIG.BNT", 100);
  for (const std::vector<std::string>& command : runs) {
    SCOPED_TRACE(command[0]);
    const std::vector<std::string> args(command.begin() + 1, command.end());
    const ProgramRun run = RunProgram(command[0], args, folder.path(), {});
    EXPECT_EQ(run.out, "Error 15  Ocurred\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_LT(run.seconds, 3.0);
    EXPECT_LT(run.peak_kib, kPeakLimitKib);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"BIG.BNT"});
  }
  EXPECT_TRUE(IsLineFree(folder.path() + "/BIG.BNT", 100));
}

// The backup of a line-free file is made whole; the sort then fails and
// leaves the input as it was.
TEST(BadInputTest, SortKeepsABackupOfALineFreeFile) {
  Folder folder;
  WriteLineFree(folder.path() + "/W.CNT", 2);
  const ProgramRun run = RunProgram(CNTSORT_PATH, {"W.CNT", "/F"}, folder.path(), {});
  EXPECT_EQ(run.out, "Error 15  Ocurred\r\n");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"W.BNT", "W.CNT"}));
  EXPECT_TRUE(IsLineFree(folder.path() + "/W.CNT", 2));
  EXPECT_TRUE(IsLineFree(folder.path() + "/W.BNT", 2));
}

std::string Repeat(int n, const std::string& line) {
  std::string bytes;
  for (int i = 0; i < n; ++i) bytes += line;
  return bytes;
}

TEST(BadInputTest, StrangeBytes) {
  struct Case {
    const char* name;
    std::string bytes;   // of W.CNT
    std::string totals;  // what cntstat prints
    int totals_status;
    std::string sort_out;  // what cntsort W.CNT /A prints
    int sort_status;
    std::string sorted;  // W.CNT afterwards (the backup W.BNT holds `bytes`)
  };
  const std::string kTotals0 = "Total number of words=  0 \r\nNumber of different words=  ";
  const std::string kLessThanTwo = "File has less than two lines.\r\n";
  const std::string nuls("\0\0\0\0", 4);
  const std::string nul_words = std::string("A\0B, 3\r\n", 8) + std::string("\0, 2\r\n", 6);
  const Case cases[] = {
      // Each CR ends an empty line: entries with the empty word and count 0.
      {"only CR", "\r\r\r", kTotals0 + "3 \r\n", 0, "", 0, ", 0 \r\n, 0 \r\n, 0 \r\n"},
      // Ctrl-Z ends the data at once.
      {"only Ctrl-Z", "\x1a\x1a\x1a", kTotals0 + "0 \r\n", 0, kLessThanTwo, 1, "\x1a\x1a\x1a"},
      {"Ctrl-Z after one entry",
       "A, 1\r\n\x1a"
       "B, 2\r\n",
       "Total number of words=  1 \r\nNumber of different words=  1 \r\n", 0, kLessThanTwo, 1,
       "A, 1\r\n\x1a"
       "B, 2\r\n"},
      // NUL is an ordinary byte: one line, one entry whose count text reads as 0.
      {"only NUL", nuls, kTotals0 + "1 \r\n", 0, kLessThanTwo, 1, nuls},
      {"NUL inside words", nul_words,
       "Total number of words=  5 \r\nNumber of different words=  2 \r\n", 0, "", 0,
       std::string("\0, 2 \r\n", 7) + std::string("A\0B, 3 \r\n", 9)},
      {"a count beyond 16 bits", "A, 1\r\nX, 40000\r\n", "Error 6  Ocurred\r\n", 2,
       "Error 6  Ocurred\r\n", 2, "A, 1\r\nX, 40000\r\n"},
      {"one entry more than the table holds", Repeat(20002, "A,0\r\n"), "Error 9  Ocurred\r\n", 2,
       "Error 9  Ocurred\r\n", 2, Repeat(20002, "A,0\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      Folder folder;
      folder.Put({{"W.CNT", c.bytes}});
      const ProgramRun run = RunProgram(CNTSTAT_PATH, {"W.CNT"}, folder.path(), {});
      EXPECT_EQ(run.out, c.totals);
      EXPECT_EQ(run.status, c.totals_status);
      EXPECT_EQ(folder.List(), (Files{{"W.CNT", c.bytes}}));
    }
    {
      Folder folder;
      folder.Put({{"W.CNT", c.bytes}});
      const ProgramRun run = RunProgram(CNTSORT_PATH, {"W.CNT", "/A"}, folder.path(), {});
      EXPECT_EQ(run.out, c.sort_out);
      EXPECT_EQ(run.status, c.sort_status);
      EXPECT_EQ(folder.List(), (Files{{"W.BNT", c.bytes}, {"W.CNT", c.sorted}}));
    }
  }
}

}  // namespace
}  // namespace qm::testing
