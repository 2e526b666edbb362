/*
 * Runs CopyFile on real files in a fresh folder and checks the bytes, the names left there and the
 * error numbers. The error test counts the file system calls of one good copy, then repeats the
 * copy with each of them failing in turn.
 */
#include "files/filecopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/filesystem.h"
#include "testing/filefolder.h"

namespace qm {
namespace {

// Copies made in a fresh directory.
class FileCopyTest : public FileFolderTest {};

TEST_F(FileCopyTest, CopyFileCopiesEveryByte) {
  std::string bytes;
  // 7 and 256 share no factor, so each run of 256 bytes (0, 7, 14 and so on) holds every byte
  // value once.
  for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(i * 7 % 256);
  // The literal is split because "\x1a" would otherwise take the "af" of "after" as more hex
  // digits.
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

TEST_F(FileCopyTest, CopyFileOntoItselfChangesNothing) {
  WriteBytes("W.BNT", "kept");
  struct stat before, after;
  ASSERT_EQ(stat(Path("W.BNT").c_str(), &before), 0);
  CopyFile(Path("W.BNT"), Path("w.bnt"));
  ASSERT_EQ(stat(Path("W.BNT").c_str(), &after), 0);
  // The bytes would match even after a needless copy; only an unchanged inode shows that no new
  // file took the name.
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(ReadBytes("W.BNT"), "kept");
  EXPECT_EQ(Entries(), std::vector<std::string>{"W.BNT"});
}

TEST_F(FileCopyTest, CopyFileRaisesTheErrorsOfOpenFile) {
  WriteBytes("b.bnt", "old");
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("missing.cnt"), Path("b.bnt")); }), kFileNotFound);
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), Path("none/c.bnt")); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), ""); }), kBadFileName);
  // Calls are numbered from 1, so 0 fails none and just restarts the count.
  testing::FailFileSystemCall(0, 0);
  CopyFile(Path("b.bnt"), Path("c.bnt"));
  const int calls = testing::FileSystemCallCount();
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE(k);
    testing::FailFileSystemCall(k, ENOSPC);
    WriteBytes("c.bnt", "previous");
    EXPECT_EQ(ErrorOf([&] { CopyFile(Path("b.bnt"), Path("c.bnt")); }), kDiskFull);
    EXPECT_EQ(ReadBytes("c.bnt"), "previous");
  }
  // No temporary name may outlive a failed copy.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b.bnt", "c.bnt"}));
  EXPECT_EQ(ReadBytes("b.bnt"), "old");
}

}  // namespace
}  // namespace qm
