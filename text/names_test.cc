/*
 * Checks that file names are found without regard to letter case and that different spellings of
 * one file are recognised as the same. The tests put real files into a directory of their own,
 * then run a table of names against them. The expected results need a file system that keeps
 * a.txt, A.TXT and A.txt as three files.
 */
#include "text/names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "text/errors.h"
#include "text/filefolder_test_support.h"
#include "text/linefiles.h"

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
    // The umlaut case ends here: \x84 and \x8e are different bytes, and no folding joins them.
    if (c.content.empty()) {
      EXPECT_EQ(ErrorOf([&] { OpenFile(1, Path(c.name), FileMode::Reading); }), kFileNotFound);
    } else {
      EXPECT_EQ(ReadLines(c.name), std::vector<std::string>{c.content});
    }
  }
  EXPECT_EQ(ResolveFileName(Path("sub\\INNER\\f.txt")), Path("Sub/Inner/F.Txt"));
  // A last name that matches nothing is kept as typed, so a new file can be named; only its
  // directory takes the existing spelling.
  EXPECT_EQ(ResolveFileName(Path("SUB/New.Cnt")), Path("Sub/New.Cnt"));
  EXPECT_EQ(ErrorOf([&] { ResolveFileName(Path("nosub/x")); }), kPathNotFound);
  EXPECT_EQ(ErrorOf([] { ResolveFileName("a?"); }), kBadFileName);
}

TEST_F(NamesTest, SameFile) {
  WriteBytes("One.cnt", "1");
  WriteBytes("two.cnt", "2");
  // The two names share no spelling, so comparing resolved names alone would miss this pair.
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
    // A missing file is not even the same as itself, and an empty or unresolvable name gives
    // false, not an error.
    EXPECT_EQ(SameFile(c.a, c.b), c.same);
  }
}

}  // namespace
}  // namespace qm
