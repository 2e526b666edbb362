#include "files/blockreader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "testing/filefolder.h"

namespace qm {
namespace {

// Lines as the numbered line files take them from the block reader.
class BlockReaderTest : public FileFolderTest {};

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// Lines of `length` x's ended by CR LF, so that a CR lies at offset
// `cr_offset` of the file and its LF right after it; then the line "END".
LineCase LineEndAt(const char* what, size_t cr_offset) {
  LineCase c{what, "", {}};
  while (c.bytes.size() + 1000 + 2 <= cr_offset) {
    c.lines.emplace_back(1000, 'x');
    c.bytes += std::string(1000, 'x') + "\r\n";
  }
  const size_t last = cr_offset - c.bytes.size();
  c.lines.emplace_back(last, 'y');
  c.bytes += std::string(last, 'y') + "\r\nEND";
  c.lines.emplace_back("END");
  return c;
}

std::vector<LineCase> LineCases() {
  std::vector<LineCase> cases = {
      {"CR LF ends lines", "A\r\nB\r\n", {"A", "B"}},
      {"last line without line end", "A\r\nB", {"A", "B"}},
      {"CR alone ends a line", "A\rB", {"A", "B"}},
      {"LF alone ends a line", "A\nB\n", {"A", "B"}},
      {"LF then CR are two line ends", "A\n\rB", {"A", "", "B"}},
      {"CR CR LF ends a line and an empty one", "A\r\r\n", {"A", ""}},
      {"empty line before the end", "A\r\n\r\n", {"A", ""}},
      {"empty lines between", "\r\n\n\rA", {"", "", "", "A"}},
      {"Ctrl-Z after a line ends the data",
       "A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"Ctrl-Z in mid-line ends the data",
       "AB\x1a"
       "CD",
       {"AB"}},
      {"Ctrl-Z first",
       "\x1a"
       "AB\r\n",
       {}},
      {"empty file", "", {}},
      {"other control bytes are ordinary",
       std::string("A\0B\tC\x1b", 6),
       {std::string("A\0B\tC\x1b", 6)}},
      {"line of 300 characters", std::string(300, 'w') + "\r\nB", {std::string(300, 'w'), "B"}},
      {"line of the longest length",
       std::string(TextLimit, 'L') + "\r\n",
       {std::string(TextLimit, 'L')}},
      {"CR as the very last byte", "A\r", {"A"}},
  };
  // The 128th byte is a CR and the 129th a LF: one line end across the
  // read-ahead block, also where the file is read in larger pieces.
  cases.push_back(LineEndAt("CR at byte 128, LF at byte 129", 127));
  cases.push_back(LineEndAt("CR at byte 64 Ki, LF after it", 64 * 1024 - 1));
  cases.push_back(LineEndAt("CR at byte 128 Ki, LF after it", 128 * 1024 - 1));
  LineCase lone = LineEndAt("CR ending the block, no LF after it", 64 * 1024 - 1);
  lone.bytes[64 * 1024] = 'E';
  lone.lines.back() = "EEND";
  cases.push_back(lone);
  return cases;
}

TEST_F(BlockReaderTest, ReadsLinesAsTheirEndsSay) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes("in.txt", c.bytes);
    EXPECT_EQ(ReadLines("in.txt"), c.lines);
    // After the last line no line is left: AtEndOfData holds and ReadLine
    // fails, again and again (a Ctrl-Z is never consumed).
    OpenFile(1, Path("in.txt"), FileMode::Reading);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(ReadLine(1), c.lines[i]);
    EXPECT_TRUE(AtEndOfData(1));
    EXPECT_EQ(ErrorOf([] { ReadLine(1); }), kInputPastEnd);
    EXPECT_EQ(ErrorOf([] { ReadLine(1); }), kInputPastEnd);
    EXPECT_TRUE(AtEndOfData(1));
    CloseFile(1);
  }
}

// The lines of `bytes` as the line ends and a Ctrl-Z say, one byte at a time.
std::vector<std::string> LinesByteByByte(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (size_t i = 0; i < bytes.size() && bytes[i] != BlockReader::kCtrlZ; ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += c;
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

// Random files of line ends among bytes that differ from them in one bit
// (the line ends are looked for eight bytes at a time), across block
// boundaries: read as views and as copies, the lines are those of one byte
// at a time.
TEST_F(BlockReaderTest, RandomLinesAsByteByByte) {
  std::mt19937 random(64);
  const char alphabet[] = {'a', '\r', '\n', '\0', '\x8d', '\x8a', '\x9a', '\x0c', '\x0b', '\x1b'};
  for (int round = 0; round < 40; ++round) {
    const size_t size = random() % 3 == 0 ? random() % 300 : random() % (200 * 1024);
    std::string bytes(size, 'a');
    for (char& c : bytes) {
      if (random() % 3 == 0) c = alphabet[random() % std::size(alphabet)];
    }
    if (round % 4 == 3 && size > 0) bytes[random() % size] = BlockReader::kCtrlZ;
    WriteBytes("in.txt", bytes);
    const std::vector<std::string> expected = LinesByteByByte(bytes);
    OpenFile(1, Path("in.txt"), FileMode::Reading);
    std::vector<std::string> lines;
    while (!AtEndOfData(1)) {
      if (lines.size() % 3 == 0) {
        lines.push_back(ReadLine(1));
      } else {
        lines.emplace_back(LineReader(1).ReadLineView());
      }
    }
    CloseFile(1);
    ASSERT_EQ(lines, expected) << "round " << round;
  }
}

TEST_F(BlockReaderTest, LineLongerThanTextLimitIsError15WithoutReadingOn) {
  WriteBytes("long.txt", "A\r\n" + std::string(TextLimit + 1, 'x') + "\r\nB\r\n");
  OpenFile(1, Path("long.txt"), FileMode::Reading);
  EXPECT_EQ(ReadLine(1), "A");
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), kTextTooLong);
  CloseFile(1);

  // A large file without line ends fails once a line is too long, not
  // after reading it all.
  WriteBytes("huge.txt", std::string(4 * 1024 * 1024, 'x'));
  OpenFile(1, Path("huge.txt"), FileMode::Reading);
  testing::FailFileSystemCall(0, 0);
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), kTextTooLong);
  EXPECT_LE(testing::FileSystemCallCount(), 2);
}

}  // namespace
}  // namespace qm
