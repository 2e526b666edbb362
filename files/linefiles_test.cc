/*
 * Runs the numbered-file calls against real files in a test folder and compares the error number
 * raised, or the bytes and entries left on the disk. Two of the tests walk tables of lambdas,
 * nearly all of which use file number 1. The file table is shared by the whole process, so each
 * case has to give its number back before the next one opens it, through CloseFile where the
 * output is wanted and CloseAllFiles where it is not.
 */
#include "files/linefiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "testing/filefolder.h"

namespace qm {
namespace {

// The file table: numbers, modes and printing.
class LineFilesTest : public FileFolderTest {};

TEST_F(LineFilesTest, FileOperationErrors) {
  WriteBytes("in.txt", "A\r\n");
  // The rows that open "folder" and "FOLDER" reach this one directory because letter case is
  // ignored; they expect kAccessDenied, where a name that matched nothing would give
  // kFileNotFound.
  std::filesystem::create_directory(Path("Folder"));
  const std::string in = Path("in.txt");
  const std::string out = Path("out.txt");
  // The length rows come in pairs around each limit. A name of 255 characters passes the length
  // check and is merely missing (kFileNotFound), while 256 is kBadFileName; a path of 4095 gets as
  // far as the lookup (kPathNotFound), while 4096 is kBadFileName.
  const struct {
    const char* what;
    std::function<void()> action;
    int number;
  } cases[] = {
      {"ReadLine of a closed number", [] { ReadLine(1); }, kBadFileNumber},
      {"AtEndOfData of a closed number", [] { AtEndOfData(2); }, kBadFileNumber},
      {"PrintText to a closed number", [] { PrintText(1, "x"); }, kBadFileNumber},
      {"PrintNumber to a closed number", [] { PrintNumber(1, int16_t{1}); }, kBadFileNumber},
      {"EndPrintLine to a closed number", [] { EndPrintLine(3); }, kBadFileNumber},
      {"open under number 256", [&] { OpenFile(256, in, FileMode::Reading); }, kBadFileNumber},
      {"open under number -1", [&] { OpenFile(-1, in, FileMode::Reading); }, kBadFileNumber},
      {"ReadLine of a file being written",
       [&] {
         // This open succeeds; the expected error comes from the read after it, when the table
         // finds number 1 in the other mode.
         OpenFile(1, out, FileMode::Writing);
         ReadLine(1);
       },
       kBadFileMode},
      {"AtEndOfData of a file being written",
       [&] {
         OpenFile(1, out, FileMode::Writing);
         AtEndOfData(1);
       },
       kBadFileMode},
      {"PrintText to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         PrintText(1, "x");
       },
       kBadFileMode},
      {"PrintNumber to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         // 2.5 is a double, so this row takes the double overload, where the closed-number row
         // above takes the int16_t one.
         PrintNumber(1, 2.5);
       },
       kBadFileMode},
      {"EndPrintLine to a file being read",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         EndPrintLine(1);
       },
       kBadFileMode},
      {"a number opened twice",
       [&] {
         OpenFile(1, in, FileMode::Reading);
         // The number is what clashes, not the file: the check for a taken number runs before the
         // name is resolved.
         OpenFile(1, in, FileMode::Reading);
       },
       kFileAlreadyOpen},
      {"a missing file to read", [&] { OpenFile(1, Path("missing.txt"), FileMode::Reading); },
       kFileNotFound},
      {"an empty name", [] { OpenFile(1, "", FileMode::Reading); }, kBadFileName},
      {"an empty name to write", [] { OpenFile(1, "", FileMode::Writing); }, kBadFileName},
      {"a name with *", [&] { OpenFile(1, Path("*.txt"), FileMode::Reading); }, kBadFileName},
      {"a name with ? to write", [&] { OpenFile(1, Path("in.tx?"), FileMode::Writing); },
       kBadFileName},
      {"a name with a NUL", [&] { OpenFile(1, in + std::string(1, '\0'), FileMode::Reading); },
       kBadFileName},
      {"a name of 255 characters", [] { OpenFile(1, std::string(255, 'n'), FileMode::Reading); },
       kFileNotFound},
      {"a name of 256 characters is refused, not cut",
       [] { OpenFile(1, std::string(256, 'n'), FileMode::Writing); }, kBadFileName},
      {"a 256-character directory name",
       [] { OpenFile(1, std::string(256, 'd') + "/x", FileMode::Reading); }, kBadFileName},
      {"a path of 4095 characters", [] { OpenFile(1, LongPath(4095), FileMode::Reading); },
       kPathNotFound},
      {"a path of 4096 characters", [] { OpenFile(1, LongPath(4096), FileMode::Writing); },
       kBadFileName},
      {"a missing directory to read", [&] { OpenFile(1, Path("nodir/in.txt"), FileMode::Reading); },
       kPathNotFound},
      {"a missing directory to write", [&] { OpenFile(1, Path("nodir/o.txt"), FileMode::Writing); },
       kPathNotFound},
      {"a file used as a directory", [&] { OpenFile(1, Path("in.txt/x"), FileMode::Reading); },
       kPathNotFound},
      {"a file used as a directory to write",
       [&] { OpenFile(1, Path("in.txt\\x"), FileMode::Writing); }, kPathNotFound},
      {"a directory opened to read", [&] { OpenFile(1, Path("folder"), FileMode::Reading); },
       kAccessDenied},
      {"a directory opened to write", [&] { OpenFile(1, Path("FOLDER"), FileMode::Writing); },
       kAccessDenied},
      {"the root directory opened to read", [] { OpenFile(1, "/", FileMode::Reading); },
       kAccessDenied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.action), c.number);
    // Several rows leave number 1 open. Without this, the next row's open would raise
    // kFileAlreadyOpen in place of its own error.
    CloseAllFiles();
  }
  // Rows that opened out.txt for writing never closed it properly, so neither it nor a temporary
  // may remain.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Folder", "in.txt"}));
}

TEST_F(LineFilesTest, FailedOpenLeavesTheNumberFree) {
  WriteBytes("in.txt", "A\r\n");
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("gone.txt"), FileMode::Reading); }), kFileNotFound);
  // Had the failed open left a record behind, this one would raise kFileAlreadyOpen.
  OpenFile(1, Path("in.txt"), FileMode::Reading);
  EXPECT_EQ(ReadLine(1), "A");
  CloseFile(1);
  CloseFile(1);  // a number that is not open is ignored
  CloseFile(7);
}

TEST_F(LineFilesTest, NameWithoutWritePermissionIsError75) {
  // The superuser may open a file whatever its mode bits say, so neither refusal below would
  // occur.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  WriteBytes("locked.txt", "old");
  // Renaming over a file needs write permission on its folder only, so a refusal here shows that
  // the target's own permission is looked at too.
  chmod(Path("locked.txt").c_str(), 0444);
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("locked.txt"), FileMode::Writing); }), kAccessDenied);
  chmod(Path("locked.txt").c_str(), 0);
  EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path("locked.txt"), FileMode::Reading); }), kAccessDenied);
  EXPECT_EQ(ReadBytes("locked.txt"), "");  // unreadable now, but kept
  // With the file readable again, its bytes show that the refused open for writing changed
  // nothing.
  chmod(Path("locked.txt").c_str(), 0644);
  EXPECT_EQ(ReadBytes("locked.txt"), "old");
}

// --- printing to a file ---

TEST_F(LineFilesTest, PrintedItemsAndLineEnds) {
  // A number that is not negative starts with a blank in the sign's place, and every number ends
  // with one; -32768 is the lowest int16_t.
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
         // The pieces "THE", ",", " 12 " and CR LF join with nothing added between them: the blank
         // after the comma is the sign's place of 12.
         PrintText(1, "THE");
         PrintText(1, ",");
         PrintNumber(1, int16_t{12});
         EndPrintLine(1);
       },
       "THE, 12 \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    // Every case writes the same out.txt, so from the second on the close replaces an earlier
    // result. The empty text must therefore leave an empty file, not the bytes of the case before.
    OpenFile(1, Path("out.txt"), FileMode::Writing);
    c.print();
    CloseFile(1);
    EXPECT_EQ(ReadBytes("out.txt"), c.bytes);
  }
  OpenFile(1, Path("out.txt"), FileMode::Writing);
  // An infinity has no text: the error comes from the conversion, before the destination is looked
  // up.
  EXPECT_EQ(ErrorOf([] { PrintNumber(1, std::numeric_limits<double>::infinity()); }), kOverflow);
}

TEST_F(LineFilesTest, LargeOutputIsWrittenWhole) {
  std::string expected;
  OpenFile(1, Path("big.cnt"), FileMode::Writing);
  // A line takes 9 bytes plus twice the digits of i, from 11 for 0 to 19 for 20000, which makes
  // 357799 bytes in all, far more than one small buffer would hold.
  for (int16_t i = 0; i < 20001; ++i) {
    const std::string word = "WORD" + std::to_string(i);
    PrintText(1, word);
    PrintText(1, ",");
    PrintNumber(1, i);
    EndPrintLine(1);
    // NumberToText brings the leading blank itself, so i = 7 adds "WORD7, 7 " and CR LF.
    expected += word + "," + NumberToText(i) + " \r\n";
  }
  PrintText(1, std::string(100 * 1024, 'z'));  // one item larger than the buffer
  expected += std::string(100 * 1024, 'z');
  CloseFile(1);
  EXPECT_EQ(ReadBytes("big.cnt"), expected);
}

TEST_F(LineFilesTest, CloseAllFilesAbandonsUnfinishedWrites) {
  WriteBytes("kept.cnt", "old");
  WriteBytes("in.txt", "A\r\n");
  OpenFile(1, Path("kept.cnt"), FileMode::Writing);
  PrintText(1, std::string(200 * 1024, 'n'));  // some of it reached the disk
  // This target does not exist yet, so abandoning the write must leave no such entry, while
  // kept.cnt above must keep its old bytes.
  OpenFile(2, Path("absent.cnt"), FileMode::Writing);
  PrintText(2, "new");
  OpenFile(3, Path("in.txt"), FileMode::Reading);
  CloseAllFiles();
  EXPECT_EQ(ReadBytes("kept.cnt"), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"in.txt", "kept.cnt"}));
  // Every number is free again.
  EXPECT_EQ(ErrorOf([] { ReadLine(3); }), kBadFileNumber);
  // Number 1 belonged to an abandoned writer; opening it again would raise kFileAlreadyOpen if its
  // record were still in the table.
  OpenFile(1, Path("in.txt"), FileMode::Reading);
}

}  // namespace
}  // namespace qm
