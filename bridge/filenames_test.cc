/*
 * Tests the matching of file names against real files in a scratch folder: listing by pattern,
 * lookup without regard to case, and the search for resource scripts over several folders. Touch
 * fills the folder with one-byte files, since only names and file types matter here. The last test
 * uses no folder of its own and checks the two ends of the search path.
 */
#include "bridge/filenames.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "bridge/resourcefiles.h"
#include "testing/testing.h"

namespace qm {
namespace {

namespace stdfs = std::filesystem;

class FolderTest : public ::testing::Test {
 protected:
  void Touch(const std::string& name) { testing::WriteFile(scratch_.Path(name), "x"); }
  testing::ScratchFolder scratch_{"qm_names"};
  // Declared after scratch_, since members are initialised in the order of their declaration.
  const std::string dir_ = scratch_.path();
};

TEST_F(FolderTest, ListsRegularFilesThatMatchInByteOrder) {
  // The expected order follows the byte values: 'A' is 65, '_' 95, 'a' 97 and 'b' 98.
  for (const char* name : {"b.cnt", "A.CNT", "C.txt", "_.CNT", "a.Cnt"}) Touch(name);
  stdfs::create_directory(dir_ + "/D.CNT");
  stdfs::create_symlink(dir_ + "/nowhere", dir_ + "/E.CNT");
  EXPECT_EQ(ListMatchingFiles(dir_, "*.CNT"),
            (std::vector<std::string>{"A.CNT", "_.CNT", "a.Cnt", "b.cnt"}));
  EXPECT_TRUE(ListMatchingFiles(dir_ + "/missing", "*").empty());
}

TEST_F(FolderTest, FindsNamesWithoutRegardToCaseExactNameFirst) {
  Touch("qmmenu.rc");
  EXPECT_EQ(FindFileNoCase(dir_, "QMMENU.RC"), dir_ + "/qmmenu.rc");
  Touch("QMMENU.RC");
  EXPECT_EQ(FindFileNoCase(dir_, "QMMENU.RC"), dir_ + "/QMMENU.RC");
  EXPECT_EQ(FindFileNoCase(dir_, "Qmmenu.rc"), dir_ + "/QMMENU.RC");  // first in byte order
  EXPECT_EQ(FindFileNoCase(dir_, "other.rc"), "");
  stdfs::create_directory(dir_ + "/x.rc");
  EXPECT_EQ(FindFileNoCase(dir_, "x.rc"), "");
}

TEST_F(FolderTest, FindsOnlyRegularFilesAndLinksToThem) {
  // In byte order: a folder, a dangling link, a link to a file, a file.
  stdfs::create_directory(dir_ + "/A.RC");
  stdfs::create_symlink(dir_ + "/nowhere", dir_ + "/A.Rc");
  Touch("target");
  stdfs::create_symlink(dir_ + "/target", dir_ + "/a.RC");
  Touch("a.rc");
  // The folder and the dangling link sort earlier but are passed over.
  EXPECT_EQ(FindFileNoCase(dir_, "A.rC"), dir_ + "/a.RC");
  stdfs::remove(dir_ + "/a.RC");
  EXPECT_EQ(FindFileNoCase(dir_, "A.rC"), dir_ + "/a.rc");
  EXPECT_EQ(FindFileNoCase(dir_ + "/missing", "a.rc"), "");
}

TEST_F(FolderTest, ResourceScriptsAreTakenFromTheFirstFolderThatHasThem) {
  stdfs::create_directory(dir_ + "/one");
  stdfs::create_directory(dir_ + "/two");
  Touch("two/qmmndlg.rc");
  Touch("two/QMMENU.RC");
  Touch("one/qmmenu.RC");
  std::vector<std::string> folders = {dir_ + "/one", dir_ + "/two"};
  EXPECT_EQ(FindResourceScript("QMMENU.RC", folders), dir_ + "/one/qmmenu.RC");
  EXPECT_EQ(FindResourceScript("qmmndlg.rc", folders), dir_ + "/two/qmmndlg.rc");
  EXPECT_EQ(FindResourceScript("none.rc", folders), "");
}

TEST(ResourceSearchPathTest, CurrentDirectoryFirstThenTheSourceTreeLast) {
  std::vector<std::string> folders = ResourceSearchPath();
  // An ASSERT, because front() and back() of an empty vector are undefined.
  ASSERT_GE(folders.size(), 2u);
  EXPECT_EQ(folders.front(), ".");
  EXPECT_EQ(folders.back(), QM_TEST_RESOURCES);
}

}  // namespace
}  // namespace qm
