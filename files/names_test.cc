#include "files/names.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/filecopy.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "testing/filefolder.h"
#include "testing/testing.h"

namespace qm {
namespace {

// Names resolved in a fresh directory.
class NamesTest : public FileFolderTest {};

TEST_F(NamesTest, NamesMatchWithoutRegardToLetterCase) {
  std::filesystem::create_directories(Path("Sub/Inner"));
  WriteBytes("Sub/Inner/F.Txt", "deep");
  WriteBytes("a.txt", "lower");
  WriteBytes("A.TXT", "upper");
  WriteBytes("A.txt", "mixed");
  WriteBytes("\x84.TXT", "umlaut");  // a code-page-437 small letter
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
      EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path(c.name), FileMode::Reading); }), kFileNotFound);
    } else {
      EXPECT_EQ(ReadLines(c.name), std::vector<std::string>{c.content});
    }
  }
  // The path of the existing file a name reaches, or the path a new file
  // would get; a failure is kept in the result.
  EXPECT_EQ(ResolveName(Path("sub\\INNER\\f.txt")).path, Path("Sub/Inner/F.Txt"));
  EXPECT_EQ(ResolveName(Path("SUB/New.Cnt")).path, Path("Sub/New.Cnt"));
  EXPECT_EQ(ResolveName(Path("nosub/x")).error, kPathNotFound);
  EXPECT_EQ(ResolveName("a?").error, kBadFileName);
}

// The two look-ups side by side, in the current directory so that the
// calls of one look-up can be counted: a stat of the name, the listing,
// then a stat of the match where the listing does not tell its type.
TEST_F(NamesTest, AnyEntryAndARegularFileAreFoundByOneRule) {
  WriteBytes("a.TXT", "");
  WriteBytes("b.txt", "");
  WriteBytes("c.txt", "");
  std::filesystem::create_symlink(Path("nowhere"), Path("A.TXT"));
  std::filesystem::create_directory(Path("B.TXT"));
  const testing::CurrentFolder inside(dir_);
  const struct {
    const char* what;
    const char* name;
    int failing_call, error;  // a call made to fail, 0 for none
    const char* resolved;     // the path ResolveName gives; "" when it fails
    const char* regular;      // as FindRegularFile has it
  } cases[] = {
      {"the exact name", "c.txt", 0, 0, "c.txt", "c.txt"},
      {"the only match", "C.TXT", 0, 0, "c.txt", "c.txt"},
      {"a first match that is a link to nothing", "a.txt", 0, 0, "a.txt", "a.TXT"},
      {"a first match that is a directory", "b.TXT", 0, 0, "B.TXT", "b.txt"},
      {"a directory that may not be listed", "C.TXT", 2, EACCES, "C.TXT", ""},
      {"a failed listing", "C.TXT", 2, EIO, "", ""},
      {"a failed look at the exact name", "C.TXT", 1, EIO, "", "c.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::FailFileSystemCall(c.failing_call, c.error);
    const ResolvedName resolved = ResolveName(c.name);
    EXPECT_EQ(resolved.error == 0 ? resolved.path : "", c.resolved);
    EXPECT_EQ(resolved.error, *c.resolved == '\0' ? kDeviceIOError : 0);
    testing::FailFileSystemCall(c.failing_call, c.error);
    EXPECT_EQ(FindRegularFile("", c.name), c.regular);
  }
  testing::FailFileSystemCall(0, 0);
  EXPECT_EQ(FindRegularFile("nodir", "c.txt"), "");
  EXPECT_EQ(FindRegularFile(dir_, "C.TXT"), Path("c.txt"));
}

TEST_F(NamesTest, SameFile) {
  WriteBytes("One.cnt", "1");
  WriteBytes("two.cnt", "2");
  std::filesystem::create_hard_link(Path("One.cnt"), Path("hard.cnt"));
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

// A name looked up once keeps what stopped the lookup, and the first step
// that needs the file raises it, in the order the step takes its names.
TEST_F(NamesTest, AFailedLookUpFailsTheStepThatUsesTheName) {
  WriteBytes("in.cnt", "A, 1\r\n");
  const ResolvedName in = ResolveName(Path("IN.CNT"));
  const ResolvedName bad = ResolveName(Path("w*.cnt"));
  const ResolvedName no_directory = ResolveName(Path("nodir/x.cnt"));
  const ResolvedName missing = ResolveName(Path("missing.cnt"));
  testing::FailFileSystemCall(1, EIO);
  const ResolvedName failing = ResolveName(Path("in.cnt"));
  testing::FailFileSystemCall(0, 0);

  EXPECT_FALSE(SameFile(bad, in));
  EXPECT_FALSE(SameFile(in, no_directory));
  EXPECT_FALSE(SameFile(in, missing));
  EXPECT_TRUE(SameFile(in, ResolveName(Path("in.cnt"))));
  const struct {
    const char* what;
    std::function<void()> action;
    int number;
  } cases[] = {
      {"a failure of the file system is no answer", [&] { SameFile(in, failing); }, kDeviceIOError},
      {"the number before the name", [&] { OpenFile(256, bad, FileMode::Reading); },
       kBadFileNumber},
      {"a bad name to write", [&] { OpenFile(1, bad, FileMode::Writing); }, kBadFileName},
      {"a missing directory to read", [&] { OpenFile(1, no_directory, FileMode::Reading); },
       kPathNotFound},
      {"a missing file to read", [&] { OpenFile(1, missing, FileMode::Reading); }, kFileNotFound},
      {"a failed look-up to read", [&] { OpenFile(1, failing, FileMode::Reading); },
       kDeviceIOError},
      {"a copy's source before its target", [&] { CopyFile(missing, bad); }, kFileNotFound},
      {"a copy's target", [&] { CopyFile(in, no_directory); }, kPathNotFound},
      {"a link's source before its target", [&] { LinkFile(missing, bad); }, kFileNotFound},
      {"a link's target", [&] { LinkFile(in, bad); }, kBadFileName},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ErrorOf(c.action), c.number);
    CloseAllFiles();
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"in.cnt"});
  OpenFile(1, in, FileMode::Reading);
  EXPECT_EQ(ReadLine(1), "A, 1");
}

}  // namespace
}  // namespace qm
