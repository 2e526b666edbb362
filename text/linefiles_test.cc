// Tests of the numbered line files, printed output and the command tail.

#include "text/linefiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "text/console.h"
#include "text/errors.h"
#include "text/filesystem.h"
#include "text/strings.h"

namespace qm {
namespace {

// The number of the NumberedError that `action` raised; 0 when it raised none.
int ErrorOf(const std::function<void()>& action) {
  // Catches nothing but NumberedError, so another exception, such as the ProgramEnd of a check
  // line, passes through to the test framework instead of being counted as "no error".
  try {
    action();
  } catch (const NumberedError& error) {
    return error.number();
  }
  return 0;
}

// A relative path of `size` characters, through directories that do not
// exist, no name in it longer than 201 characters.
std::string LongPath(size_t size) {
  // A round adds 201 characters and runs while at least one more would remain, so the last name
  // has 1 to 201 characters. For 4095, 20 rounds give 4020 characters and 75 f's follow; for 4096
  // it is 76 f's. As no single name passes 255 characters, an error 64 for such a path comes from
  // its total length.
  std::string path;
  while (path.size() + 201 < size) path += std::string(200, 'd') + "/";
  path += std::string(size - path.size(), 'f');
  return path;
}

// A fresh directory for each test, and helpers that put bytes into it and
// take them out again.
class LineFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's in place, so it needs a writable string of its
    // own and the length does not change.
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-linefiles-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    // Tests leave numbers open on purpose after an expected error. The open files outlive the
    // fixture object, so without this the next test would meet error 55 on number 1.
    CloseAllFiles();
    // Disarms a planned failure that a test left behind, so that it cannot strike a call of the
    // next test.
    testing::FailFileSystemCall(0, 0);
    std::filesystem::remove_all(dir_);
  }

  // Joins the text as it stands: letter case and "\" reach the code under test unresolved. With an
  // empty name the result is the test directory itself, which Entries relies on.
  std::string Path(std::string_view name) const { return dir_ + "/" + std::string(name); }

  // Uses a standard stream in binary mode rather than the functions under test, so line ends and
  // Ctrl-Z reach the disk exactly as given. The ASSERT leaves this helper and not the test that
  // called it, though the test is still marked as failed.
  void WriteBytes(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  // A missing or unreadable file yields an empty string, not a failure. Tests that must tell a
  // missing file from an empty one therefore look at Entries as well.
  std::string ReadBytes(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in the test directory (temporaries would show here), sorted.
  std::vector<std::string> Entries(std::string_view subdirectory = "") const {
    std::vector<std::string> names;
    // The order of a directory iterator is unspecified, hence the sort before the names are
    // compared.
    for (const auto& entry : std::filesystem::directory_iterator(Path(subdirectory))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The lines a reader takes from `name`: ReadLine while AtEndOfData is false.
  std::vector<std::string> ReadLines(std::string_view name) {
    // Works through number 1, which must be free when this is called. If a read raises an error
    // the number stays open until TearDown closes it.
    std::vector<std::string> lines;
    OpenFile(1, Path(name), FileMode::Reading);
    std::string line;
    // The end has to be asked for before each read, because ReadLine at the end of the data raises
    // error 62 instead of returning an empty line.
    while (!AtEndOfData(1)) {
      ReadLine(1, line);
      lines.push_back(line);
    }
    CloseFile(1);
    return lines;
  }

  // Writes `text` to `name` through file 1.
  void WriteText(std::string_view name, std::string_view text) {
    OpenFile(1, Path(name), FileMode::Writing);
    PrintText(1, text);
    // The target changes at this close; until then the text is in the buffer or in the temporary
    // file.
    CloseFile(1);
  }

  // Has no trailing slash; Path adds it.
  std::string dir_;
};

// --- reading lines ---

struct LineCase {
  // Shown by SCOPED_TRACE, so that a failure inside the loop over the cases names its case.
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
};

// Lines of `length` x's ended by CR LF, so that a CR lies at offset
// `cr_offset` of the file and its LF right after it; then the line "END".
LineCase LineEndAt(const char* what, size_t cr_offset) {
  // Fills up with 1002-byte lines and then sizes one more line to put the CR exactly at cr_offset.
  // For 127 no full line fits and 127 y's come first. For 65535, 65 full lines take 65130 bytes
  // and 405 y's fill the rest.
  LineCase c{what, "", {}};
  while (c.bytes.size() + 1000 + 2 <= cr_offset) {
    c.lines.emplace_back(1000, 'x');
    c.bytes += std::string(1000, 'x') + "\r\n";
  }
  // Lies between 0 and 1001, since the loop stops when another full line would pass cr_offset.
  const size_t last = cr_offset - c.bytes.size();
  c.lines.emplace_back(last, 'y');
  c.bytes += std::string(last, 'y') + "\r\nEND";
  c.lines.emplace_back("END");
  return c;
}

std::vector<LineCase> LineCases() {
  // The literals with Ctrl-Z are split in two because a hex escape takes in every hex digit that
  // follows: "\x1aB" would be one escape and not Ctrl-Z and a B. The case with a NUL gives its
  // length, 6, as the conversion from a plain literal would stop at the NUL and keep just "A".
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
  // Offsets count from 0, so the 65536th byte is at 64 * 1024 - 1 and its LF is the first byte of
  // the next 64 KiB.
  cases.push_back(LineEndAt("CR at byte 64 Ki, LF after it", 64 * 1024 - 1));
  cases.push_back(LineEndAt("CR at byte 128 Ki, LF after it", 128 * 1024 - 1));
  LineCase lone = LineEndAt("CR ending the block, no LF after it", 64 * 1024 - 1);
  // Overwrites the LF, which stands one byte after the CR. The bytes then run CR, E, E, N, D, so
  // the CR ends its line alone and the next line is "EEND". A reader that dropped the byte after a
  // CR at a block boundary without looking at it would return "END".
  lone.bytes[64 * 1024] = 'E';
  lone.lines.back() = "EEND";
  cases.push_back(lone);
  return cases;
}

TEST_F(LineFilesTest, ReadsLinesAsTheirEndsSay) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes("in.txt", c.bytes);
    // Reads with an AtEndOfData before each line; the second pass below calls ReadLine back to
    // back. Both must split the bytes alike, which shows that looking ahead consumes nothing, not
    // even the LF of a CR LF pair.
    EXPECT_EQ(ReadLines("in.txt"), c.lines);
    // After the last line no line is left: AtEndOfData holds and ReadLine
    // fails, again and again (a Ctrl-Z is never consumed).
    OpenFile(1, Path("in.txt"), FileMode::Reading);
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(ReadLine(1), c.lines[i]);
    EXPECT_TRUE(AtEndOfData(1));
    EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 62);
    EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 62);
    EXPECT_TRUE(AtEndOfData(1));
    CloseFile(1);
  }
}

TEST_F(LineFilesTest, LineLongerThanTextLimitIsError15WithoutReadingOn) {
  // One character over the limit; LineCases holds the matching line of exactly TextLimit
  // characters, which must still be read.
  WriteBytes("long.txt", "A\r\n" + std::string(TextLimit + 1, 'x') + "\r\nB\r\n");
  OpenFile(1, Path("long.txt"), FileMode::Reading);
  EXPECT_EQ(ReadLine(1), "A");
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 15);
  CloseFile(1);

  // A large file without line ends fails once a line is too long, not
  // after reading it all.
  WriteBytes("huge.txt", std::string(4 * 1024 * 1024, 'x'));
  OpenFile(1, Path("huge.txt"), FileMode::Reading);
  // Restarts the call count after the open, so the count below covers ReadLine alone.
  testing::FailFileSystemCall(0, 0);
  EXPECT_EQ(ErrorOf([] { ReadLine(1); }), 15);
  // Two calls bound how much was read before the error; going through all 4 MiB in blocks would
  // take many more.
  EXPECT_LE(testing::FileSystemCallCount(), 2);
}

// --- errors of the file operations ---

TEST_F(LineFilesTest, FileOperationErrors) {
  WriteBytes("in.txt", "A\r\n");
  // The directory cases below ask for "folder" and "FOLDER", so they get their error 75 only if
  // the name is first matched without regard to case.
  std::filesystem::create_directory(Path("Folder"));
  const std::string in = Path("in.txt");
  const std::string out = Path("out.txt");
  // In the cases with two steps the first must succeed and the second raises the number. The long
  // names show the order of the checks: 255 characters are accepted and the lookup then fails with
  // 53, while 256 are refused with 64 before anything is looked up. In the same way a path of 4095
  // characters gets as far as its missing directory, error 76.
  const struct {
    const char* what;
    std::function<void()> action;
    int number;
  } cases[] = {
      {"ReadLine of a closed number", [] { ReadLine(1); }, 52},
      {"AtEndOfData of a closed number", [] { AtEndOfData(2); }, 52},
      {"PrintText to a closed number", [] { PrintText(1, "x"); }, 52},
      {"PrintNumber to a closed number", [] { PrintNumber(1, int16_t{1}); }, 52},
      {"EndPrintLine to a closed number", [] { EndPrintLine(3); }, 52},
      {"open under number 256", [&] { OpenFile(256, in, FileMode::Reading); }, 52},
      {"open under number -1", [&] { OpenFile(-1, in, FileMode::Reading); }, 52},
      {"ReadLine of a file being written",
       [&] {
         OpenFile(1, out, FileMode::Writing);
         ReadLine(1);
       },
       54},
      {"AtEndOfData of a file being written",
       [&] {
         OpenFile(1, out, FileMode::Writing);
         AtEndOfData(1);
       },
       54},
      {"PrintText to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         PrintText(1, "x");
       },
       54},
      {"PrintNumber to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         PrintNumber(1, 2.5);
       },
       54},
      {"EndPrintLine to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         EndPrintLine(1);
       },
       54},
      {"a number opened twice",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         OpenFile(1, in, FileMode::Reading);
       },
       55},
      {"a missing file to read", [&] { OpenFile(1, Path("missing.txt"), FileMode::Reading); }, 53},
      {"an empty name", [] { OpenFile(1, "", FileMode::Reading); }, 64},
      {"an empty name to write", [] { OpenFile(1, "", FileMode::Writing); }, 64},
      {"a name with *", [&] { OpenFile(1, Path("*.txt"), FileMode::Reading); }, 64},
      {"a name with ? to write", [&] { OpenFile(1, Path("in.tx?"), FileMode::Writing); }, 64},
      {"a name with a NUL", [&] { OpenFile(1, in + std::string(1, '\0'), FileMode::Reading); }, 64},
      {"a name of 255 characters", [] { OpenFile(1, std::string(255, 'n'), FileMode::Reading); },
       53},
      {"a name of 256 characters is refused, not cut",
       [] { OpenFile(1, std::string(256, 'n'), FileMode::Writing); }, 64},
      {"a 256-character directory name",
       [] { OpenFile(1, std::string(256, 'd') + "/x", FileMode::Reading); }, 64},
      {"a path of 4095 characters", [] { OpenFile(1, LongPath(4095), FileMode::Reading); }, 76},
      {"a path of 4096 characters", [] { OpenFile(1, LongPath(4096), FileMode::Writing); }, 64},
      {"a missing directory to read", [&] { OpenFile(1, Path("nodir/in.txt"), FileMode::Reading); },
       76},
      {"a missing directory to write", [&] { OpenFile(1, Path("nodir/o.txt"), FileMode::Writing); },
       76},
      {"a file used as a directory", [&] { OpenFile(1, Path("in.txt/x"), FileMode::Reading); }, 76},
      {"a file used as a directory to write",
       [&] { OpenFile(1, Path("in.txt\\x"), FileMode::Writing); }, 76},
      {"a directory opened to read", [&] { OpenFile(1, Path("folder"), FileMode::Reading); }, 75},
      {"a directory opened to write", [&] { OpenFile(1, Path("FOLDER"), FileMode::Writing); }, 75},
      {"the root directory opened to read", [] { OpenFile(1, "/", FileMode::Reading); }, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.action), c.number);
    // Many cases leave number 1 open, and the next open would then fail with 55. For the cases
    // that were writing out.txt this also discards the temporary.
    CloseAllFiles();
  }
  // No out.txt may appear: the cases that opened it for writing were abandoned and not closed with
  // CloseFile.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Folder", "in.txt"}));
}

TEST_F(LineFilesTest, FailedOpenLeavesTheNumberFree) {
  WriteBytes("in.txt", "A\r\n");
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("gone.txt"), FileMode::Reading); }), 53);
  // Would raise 55 if the failed open had kept number 1.
  OpenFile(1, Path("in.txt"), FileMode::Reading);
  EXPECT_EQ(ReadLine(1), "A");
  CloseFile(1);
  CloseFile(1);  // a number that is not open is ignored
  CloseFile(7);
}

TEST_F(LineFilesTest, NameWithoutWritePermissionIsError75) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  WriteBytes("locked.txt", "old");
  // The directory stays writable, so a rename over the file would succeed whatever the file's own
  // mode is. Error 75 here shows that the missing write permission of the target itself is
  // respected.
  chmod(Path("locked.txt").c_str(), 0444);
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("locked.txt"), FileMode::Writing); }), 75);
  chmod(Path("locked.txt").c_str(), 0);
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("locked.txt"), FileMode::Reading); }), 75);
  EXPECT_EQ(ReadBytes("locked.txt"), "");  // unreadable now, but kept
  // Read permission has to come back before the test can see that the content survived both
  // refused opens.
  chmod(Path("locked.txt").c_str(), 0644);
  EXPECT_EQ(ReadBytes("locked.txt"), "old");
}

// --- names ---

TEST_F(LineFilesTest, NamesMatchWithoutRegardToLetterCase) {
  // The three spellings of a.txt below are separate files, so this test needs a file system that
  // tells letter case apart.
  std::filesystem::create_directories(Path("Sub/Inner"));
  WriteBytes("Sub/Inner/F.Txt", "deep");
  WriteBytes("a.txt", "lower");
  WriteBytes("A.TXT", "upper");
  WriteBytes("A.txt", "mixed");
  WriteBytes("\x84.TXT", "umlaut");  // a code-page-437 small letter
  // For "a.TXT" no entry matches exactly and three match when folded. In byte order capitals come
  // before small letters, so "A.TXT" is ahead of "A.txt" and "a.txt" and is the one opened.
  const struct {
    std::string name;
    std::string content;  // "" for error 53
  } cases[] = {
      {"a.txt", "lower"},  // an exact match first
      {"A.TXT", "upper"},
      {"A.txt", "mixed"},
      {"a.TXT", "upper"},  // otherwise the first match in byte order
      {"a.Txt", "upper"},
      {"SUB/INNER/F.TXT", "deep"},
      {"sub\\inner\\f.txt", "deep"},  // "\" separates directories too
      {"Sub//Inner/./f.txt", "deep"},
      {"\x84.txt", "umlaut"},
      {"\x8e.TXT", ""},  // only a to z are folded
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.content.empty()) {
      EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path(c.name), FileMode::Reading); }), 53);
    } else {
      // The contents have no line end, so a file comes back as a single line equal to its content.
      EXPECT_EQ(ReadLines(c.name), std::vector<std::string>{c.content});
    }
  }
  // An existing file is reported in the spelling stored on disk. For a new file, as in the next
  // check, the directory takes its stored spelling while the last name keeps the caller's.
  EXPECT_EQ(ResolveFileName(Path("sub\\INNER\\f.txt")), Path("Sub/Inner/F.Txt"));
  EXPECT_EQ(ResolveFileName(Path("SUB/New.Cnt")), Path("Sub/New.Cnt"));
  EXPECT_EQ(ErrorOf([&] { ResolveFileName(Path("nosub/x")); }), 76);
  EXPECT_EQ(ErrorOf([] { ResolveFileName("a?"); }), 64);
}

TEST_F(LineFilesTest, WritingReplacesTheFileThatMatchesWithoutRegardToCase) {
  std::filesystem::create_directory(Path("Sub"));
  // Longer than the new content, so writing over the old bytes without replacing the file would
  // leave a tail behind.
  WriteBytes("Out.Cnt", "old content that is longer\r\n");
  WriteText("OUT.CNT", "new\r\n");
  WriteText("sub\\New.CNT", "created\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Out.Cnt", "Sub"}));
  EXPECT_EQ(ReadBytes("Out.Cnt"), "new\r\n");
  EXPECT_EQ(Entries("Sub"), std::vector<std::string>{"New.CNT"});
  EXPECT_EQ(ReadBytes("Sub/New.CNT"), "created\r\n");
}

TEST_F(LineFilesTest, ReplacementKeepsPermissionsAndLinks) {
  WriteBytes("real.cnt", "old");
  chmod(Path("real.cnt").c_str(), 0640);
  // The link's target is relative, so it is resolved from the directory of the link and not from
  // the working directory.
  std::filesystem::create_symlink("real.cnt", Path("link.cnt"));
  WriteText("LINK.CNT", "new");
  // A rename over the name as given would have put a regular file in place of the link and left
  // real.cnt unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.cnt")));
  EXPECT_EQ(ReadBytes("real.cnt"), "new");
  struct stat status;
  ASSERT_EQ(stat(Path("real.cnt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.cnt", "real.cnt"}));
}

// A user who may not give the new file the old one's group (no member of
// it) replaces the file with one of the user's own group, which then gets
// no more access than everyone else had.
TEST_F(LineFilesTest, ANewGroupGainsNoAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs the superuser";
  constexpr uid_t kUser = 4242;
  constexpr gid_t kOldGroup = 4343, kUsersGroup = 4545;
  const struct {
    // The new group keeps just the rights that both the old group and everyone else had. 0660
    // becomes 0600 because others had none; 0664 becomes 0644 because others could read; 0646
    // stays, as the group's read right was shared by others.
    mode_t before, after;
  } cases[] = {{0660, 0600}, {0664, 0644}, {0646, 0646}, {0600, 0600}};
  // mkdtemp makes the directory accessible to its owner alone, here the superuser. The other user
  // must be able to create and rename files in it.
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    WriteBytes("w.cnt", "old");
    ASSERT_EQ(chown(Path("w.cnt").c_str(), kUser, kOldGroup), 0);
    ASSERT_EQ(chmod(Path("w.cnt").c_str(), c.before), 0);
    // The group goes first: once the effective user is no longer the superuser, the process may
    // not switch to an arbitrary group. The way back runs in the opposite order for the same
    // reason.
    ASSERT_EQ(setegid(kUsersGroup), 0);
    ASSERT_EQ(seteuid(kUser), 0);
    // The number is kept and checked after the superuser's rights are back, so that the checks and
    // the next round do not run as the other user.
    const int number = ErrorOf([&] { WriteText("w.cnt", "new"); });
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_EQ(setegid(0), 0);
    EXPECT_EQ(number, 0);
    struct stat status;
    ASSERT_EQ(stat(Path("w.cnt").c_str(), &status), 0);
    EXPECT_EQ(ReadBytes("w.cnt"), "new");
    EXPECT_EQ(status.st_uid, kUser);
    EXPECT_EQ(status.st_gid, kUsersGroup);
    EXPECT_EQ(status.st_mode & 07777, c.after);
  }
}

TEST_F(LineFilesTest, DevicesAreWrittenInPlace) {
  OpenFile(1, "/dev/null", FileMode::Writing);
  PrintText(1, "discarded");
  CloseFile(1);
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  // Closing by rename would have replaced the device with a regular file, so the type is checked
  // after the close.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// --- printing to a file ---

TEST_F(LineFilesTest, PrintedItemsAndLineEnds) {
  // A number that is not negative has a blank where the minus sign would stand, and one blank
  // follows either kind: 0 prints as " 0 " and -3 as "-3 ". The braces and the f suffix choose the
  // overload under test.
  const struct {
    std::function<void()> print;
    std::string bytes;
  } cases[] = {
      {[] { PrintNumber(1, int16_t{0}); }, " 0 "},
      {[] { PrintNumber(1, int16_t{-3}); }, "-3 "},
      {[] { PrintNumber(1, int16_t{-32768}); }, "-32768 "},
      {[] { PrintNumber(1, 2.5f); }, " 2.5 "},
      {[] { PrintNumber(1, 2.5); }, " 2.5 "},
      {[] { PrintText(1, "no blank"); }, "no blank"},
      {[] { PrintText(1, ""); }, ""},
      {[] { EndPrintLine(1); }, "\r\n"},
      {[] {
         PrintText(1, "THE");
         PrintText(1, ",");
         PrintNumber(1, int16_t{12});
         EndPrintLine(1);
       },
       "THE, 12 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    OpenFile(1, Path("out.txt"), FileMode::Writing);
    c.print();
    CloseFile(1);
    EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
  }
  OpenFile(1, Path("out.txt"), FileMode::Writing);
  EXPECT_EQ(ErrorOf([] { PrintNumber(1, std::numeric_limits<double>::infinity()); }), 6);
}

TEST_F(LineFilesTest, LargeOutputIsWrittenWhole) {
  std::string expected;
  OpenFile(1, Path("big.cnt"), FileMode::Writing);
  // The counter stops at 20001, within the int16_t range of at most 32767.
  for (int16_t i = 0; i < 20001; ++i) {
    const std::string word = "WORD" + std::to_string(i);
    PrintText(1, word);
    PrintText(1, ",");
    PrintNumber(1, i);
    EndPrintLine(1);
    // to_string gives the bare digits while NumberToText brings the sign blank, so for 12 the line
    // is "WORD12, 12 " and the line end.
    expected += word + "," + NumberToText(i) + " \r\n";
  }
  PrintText(1, std::string(100 * 1024, 'z'));  // one item larger than the buffer
  expected += std::string(100 * 1024, 'z');
  CloseFile(1);
  EXPECT_EQ(ReadBytes("big.cnt"), expected);
}

// --- replacing files only when they are finished ---

TEST_F(LineFilesTest, TargetKeepsItsContentUntilTheClose) {
  WriteBytes("out.cnt", "old");
  OpenFile(1, Path("out.cnt"), FileMode::Writing);
  PrintText(1, "new");
  // The new text is still pending or in the temporary, so a reader of the target sees the old
  // bytes.
  EXPECT_EQ(ReadBytes("out.cnt"), "old");
  CloseFile(1);
  EXPECT_EQ(ReadBytes("out.cnt"), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
}

TEST_F(LineFilesTest, CloseAllFilesAbandonsUnfinishedWrites) {
  WriteBytes("kept.cnt", "old");
  WriteBytes("in.txt", "A\r\n");
  OpenFile(1, Path("kept.cnt"), FileMode::Writing);
  PrintText(1, std::string(200 * 1024, 'n'));  // some of it reached the disk
  // This target does not exist yet, so abandoning it must leave no file of that name, whereas
  // kept.cnt must keep its old bytes.
  OpenFile(2, Path("absent.cnt"), FileMode::Writing);
  PrintText(2, "new");
  OpenFile(3, Path("in.txt"), FileMode::Reading);
  CloseAllFiles();
  EXPECT_EQ(ReadBytes("kept.cnt"), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"in.txt", "kept.cnt"}));
  // Every number is free again.
  EXPECT_EQ(ErrorOf([] { ReadLine(3); }), 52);
  OpenFile(1, Path("in.txt"), FileMode::Reading);
}

// Every file-system call of an open, a write and a close is made to fail in
// turn: each failure raises its number, and the target keeps its old content
// with no temporary left beside it.
TEST_F(LineFilesTest, FailingCallsLeaveTheTargetAsItWas) {
  const std::string content(150 * 1024, 'c');  // more than one buffer
  // Runs through an open, writes larger than the buffer, a small write and a close, so that a
  // failure can be placed in any of these stages.
  const auto write_all = [&] {
    OpenFile(1, Path("out.cnt"), FileMode::Writing);
    PrintText(1, content);
    PrintText(1, content);
    EndPrintLine(1);
    CloseFile(1);
  };
  const struct {
    int error;
    int number;
  } cases[] = {{ENOSPC, 61}, {EFBIG, 61}, {EIO, 57}, {EACCES, 75}, {EROFS, 70}, {EMFILE, 67}};
  for (const auto& c : cases) {
    WriteBytes("out.cnt", "old");
    // A run without failures counts the calls that write_all makes; the loop below then fails them
    // one at a time.
    testing::FailFileSystemCall(0, 0);
    write_all();
    const int calls = testing::FileSystemCallCount();
    // Guards the loop: with a count of zero it would not run at all and the test would pass
    // without testing anything.
    ASSERT_GT(calls, 5);
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE("errno " + std::to_string(c.error) + " at call " + std::to_string(k));
      // The counting run replaced the file with the new content, so the old content is put back
      // before each attempt.
      WriteBytes("out.cnt", "old");
      testing::FailFileSystemCall(k, c.error);
      // The error may surface in the open, in a print or only in the close, depending on k; the
      // number must be the same in each case.
      EXPECT_EQ(ErrorOf(write_all), c.number);
      // A failed writer stays open until closed; its close repeats the error.
      const int at_close = ErrorOf([] { CloseFile(1); });
      // 0 covers an open that failed and left the number free, where the close is ignored.
      EXPECT_TRUE(at_close == 0 || at_close == c.number) << at_close;
      testing::FailFileSystemCall(0, 0);
      EXPECT_EQ(ReadBytes("out.cnt"), "old");
      EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
    }
    // One call past the last is armed, so the run must succeed. That confirms the count was
    // complete and the loop reached the final call.
    testing::FailFileSystemCall(calls + 1, c.error);
    write_all();
    EXPECT_EQ(ReadBytes("out.cnt"), content + content + "\r\n");
  }
}

// A real full disk: the file size limit stops the writes of a child process.
TEST_F(LineFilesTest, FullDiskLeavesNoPartialFile) {
  WriteBytes("out.cnt", "old");
  // The size limit is set in a child because it holds for a whole process and would also stop
  // later writes of the tests.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal ends the process. When it is ignored, a write past the limit fails
    // with EFBIG instead, which is reported as error 61.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, 16 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int number = ErrorOf([&] {
      OpenFile(1, Path("out.cnt"), FileMode::Writing);
      // 10000 lines of 27 bytes make 270000 bytes, far over the limit of 16384, so the limit is
      // met whatever the buffering.
      for (int i = 0; i < 10000; ++i) {
        PrintText(1, "A LINE OF THE NEW CONTENT");
        EndPrintLine(1);
      }
      CloseFile(1);
    });
    // Hands the error number to the parent as the exit status and skips TearDown, which would
    // delete the directory the parent still examines. As CloseAllFiles does not run either, the
    // temporary must already be gone when the error is raised.
    _exit(number);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);
  EXPECT_EQ(ReadBytes("out.cnt"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
}

// An interrupt or a termination signal removes the temporaries of the files
// being written, and the signal still ends the program.
TEST_F(LineFilesTest, StopSignalsRemoveTemporaries) {
  WriteText("warmup.cnt", "");  // the handlers are in place from the first write
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    struct sigaction action {};
    // With no new action given, this only asks for the current one. A signal that is ignored would
    // not end the child, and the check for an end by signal would fail.
    sigaction(signal_number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // ignored where the tests run
    WriteBytes("out.cnt", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // SIGQUIT normally writes a core file; the limit of 0 prevents it.
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      OpenFile(1, Path("out.cnt"), FileMode::Writing);
      OpenFile(2, Path("new.cnt"), FileMode::Writing);
      PrintText(1, std::string(200 * 1024, 'n'));
      kill(getpid(), signal_number);
      // Reached only if the signal did not end the child; the normal exit then fails the parent's
      // WIFSIGNALED check.
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadBytes("out.cnt"), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.cnt", "warmup.cnt"}));
  }
}

// --- copies and same files ---

TEST_F(LineFilesTest, CopyFileCopiesEveryByte) {
  std::string bytes;
  // As 7 is odd, i * 7 % 256 takes every byte value within 256 steps. CR comes at i = 75 and
  // Ctrl-Z at i = 150, so a copy that treated the data as text would change it or stop early.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  bytes +=
      "A\r\n\x1a"
      "after the end";
  WriteBytes("Words.Cnt", bytes);
  CopyFile(Path("WORDS.CNT"), Path("words.bnt"));
  EXPECT_EQ(ReadBytes("words.bnt"), bytes);

  WriteBytes("Small.Cnt", "small");
  CopyFile(Path("small.cnt"), Path("WORDS.BNT"));  // replaces words.bnt
  EXPECT_EQ(ReadBytes("words.bnt"), "small");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Small.Cnt", "Words.Cnt", "words.bnt"}));
}

TEST_F(LineFilesTest, CopyFileOntoItselfChangesNothing) {
  WriteBytes("W.BNT", "kept");
  struct stat before, after;
  ASSERT_EQ(stat(Path("W.BNT").c_str(), &before), 0);
  CopyFile(Path("W.BNT"), Path("w.bnt"));
  ASSERT_EQ(stat(Path("W.BNT").c_str(), &after), 0);
  // A copy renamed into place would have a new inode, so an equal number shows that the file was
  // left alone and not rewritten with the same bytes.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadBytes("W.BNT"), "kept");
  EXPECT_EQ(Entries(), std::vector<std::string>{"W.BNT"});
}

TEST_F(LineFilesTest, CopyFileRaisesTheErrorsOfOpenFile) {
  WriteBytes("b.bnt", "old");
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("missing.cnt"), Path("b.bnt")); }), 53);
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), Path("none/c.bnt")); }), 76);
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), ""); }), 64);
  testing::FailFileSystemCall(0, 0);
  CopyFile(Path("b.bnt"), Path("c.bnt"));
  // Counted over one successful copy, as in the test of failing writes above.
  const int calls = testing::FileSystemCallCount();
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE(k);
    testing::FailFileSystemCall(k, ENOSPC);
    // Written through a standard stream, so it does not use up the call that was just armed for
    // CopyFile.
    WriteBytes("c.bnt", "previous");
    EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), Path("c.bnt")); }), 61);
    EXPECT_EQ(ReadBytes("c.bnt"), "previous");
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.bnt", "c.bnt"}));
  EXPECT_EQ(ReadBytes("b.bnt"), "old");
}

TEST_F(LineFilesTest, SameFile) {
  WriteBytes("One.cnt", "1");
  WriteBytes("two.cnt", "2");
  std::filesystem::create_hard_link(Path("One.cnt"), Path("hard.cnt"));
  // A file is told by what it is and not by its name: a hard link and a detour through ".." count
  // as the same. Two equal names of a missing file do not, since no file is reached.
  const struct {
    std::string a, b;
    bool same;
  } cases[] = {
      {Path("One.cnt"), Path("ONE.CNT"), true},
      {Path("one.cnt"), Path("hard.cnt"), true},
      {Path("one.cnt"),
       dir_ + "/../" + std::filesystem::path(dir_).filename().string() + "/one.cnt", true},
      {Path("one.cnt"), Path("two.cnt"), false},
      {Path("missing.cnt"), Path("missing.cnt"), false},
      {Path("one.cnt"), "", false},
      {Path("nodir/one.cnt"), Path("one.cnt"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " " + c.b);
    EXPECT_EQ(SameFile(c.a, c.b), c.same);
  }
}

// --- the command tail ---

TEST(CommandTailTest, JoinsTheArgumentsWithSingleBlanks) {
  // Only blanks at the front are dropped. " " and "x.cnt " join to "  x.cnt ", which becomes
  // "x.cnt " with its last blank kept. An empty argument still gets its separator, so "a", "" and
  // "B" give two blanks between the letters.
  const struct {
    std::vector<const char*> arguments;  // after the program's name
    std::string tail;
  } cases[] = {
      {{}, ""},
      {{"A.CNT", "/F"}, "A.CNT /F"},
      {{"  A.CNT /F"}, "A.CNT /F"},
      {{" ", "x.cnt "}, "x.cnt "},
      {{"a", "", "B"}, "a  B"},
      {{"one.cnt", "two.cnt", "/Out.Cnt"}, "one.cnt two.cnt /Out.Cnt"},
  };
  for (const auto& c : cases) {
    // Stands for the program's name, which must not show up in the tail. The array has no closing
    // null pointer, so argc alone marks its end.
    std::vector<const char*> argv = {"cntsort"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(CommandTail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

// --- the console ---

// Sends standard output to a file while it lives.
class CapturedOutput {
 public:
  CapturedOutput() {
    // Output from before the capture is flushed first, both stdio's and the console's own buffer;
    // otherwise it would end up in the captured file.
    std::fflush(stdout);
    FlushConsole();
    path_ = (std::filesystem::temp_directory_path() / ("qm-console-" + std::to_string(getpid())))
                .string();
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Keeps the real standard output under another descriptor, so that Take can put it back.
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    // Descriptor 1 now refers to the same open file, so the first descriptor is no longer needed.
    close(fd);
  }
  ~CapturedOutput() {
    // Restores standard output when a test ends without calling Take; after a Take saved_ is -1
    // and nothing is left to do.
    if (saved_ >= 0) Take();
  }
  // Ends the capture and returns its bytes; to be called once at most, since it gives up the saved
  // descriptor. The flush has to come before standard output is switched back, or pending text
  // would go to the real output and be missing from the result.
  std::string Take() {
    FlushConsole();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path_.c_str());
    return bytes;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

class ConsoleTest : public ::testing::Test {
 protected:
  // The width is kept outside the fixture, so one set by a test would otherwise carry over to the
  // next.
  void TearDown() override { testing::SetConsoleWidth(-1); }
};

TEST_F(ConsoleTest, ItemsThatDoNotFitStartANewLine) {
  CapturedOutput output;
  testing::SetConsoleWidth(10);
  PrintText(Console, "abcdef");
  PrintText(Console, "ghijk");        // 5 do not fit the 4 left
  PrintNumber(Console, int16_t{12});  // ' 12 ' fits: 9 columns
  PrintText(Console, "xy");           // 2 do not fit the 1 left
  EndPrintLine(Console);
  // At the start of a line there is nothing to break, so no line end comes first and the item is
  // not cut. Its 25 characters leave column 5 of a 10-column line, "abcde" brings that to 10, and
  // "z" then counts as starting a new line without a CR LF being written.
  PrintText(Console, "0123456789012345678901234");  // longer than a line: goes on
  PrintText(Console, "abcde");                      // fills the line exactly
  PrintText(Console, "z");                          // at the start of the next one
  EndPrintLine(Console);
  testing::SetConsoleWidth(0);  // unlimited
  PrintText(Console, std::string(300, 'u'));
  PrintText(Console, std::string(300, 'v'));
  EndPrintLine(Console);
  EXPECT_EQ(output.Take(),
            "abcdef\r\nghijk 12 \r\nxy\r\n"
            "0123456789012345678901234abcdez\r\n" +
                std::string(300, 'u') + std::string(300, 'v') + "\r\n");
}

TEST_F(ConsoleTest, CheckLineEndsTheProgramWithStatus1) {
  CapturedOutput output;
  testing::SetConsoleWidth(0);
  int status = -1;
  // EndWithCheckLine ends the program by throwing ProgramEnd, which lets a test observe the
  // status. The starting value of -1 would show that no such exception came.
  try {
    EndWithCheckLine("No Input Files Found.");
  } catch (const ProgramEnd& end) {
    status = end.status();
  }
  EXPECT_EQ(status, kStatusCheckLine);
  EXPECT_EQ(output.Take(), "No Input Files Found.\r\n");
}

}  // namespace
}  // namespace qm
