/*
 * Runs the path functions over tables of cases. Joined serves both directions: JoinPath goes from
 * the first two members to the third, DirectoryOf and EntryOf go back. The NormalPath table holds
 * no expected texts, because std::filesystem works them out during the test; a new case needs only
 * a folder and a path.
 */
#include "core/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qm {
namespace {

// A directory, an entry, and the path of the entry in the directory.
struct Joined {
  std::string_view directory, entry, path;
};

TEST(JoinPathTest, JoinsWithOneSeparator) {
  constexpr Joined kCases[] = {
      {"", "x", "x"},  // the current directory
      {".", "x", "./x"},     {"/", "x", "/x"}, {"a/", "x", "a/x"},
      {"a", "b/c", "a/b/c"}, {"a", "", "a/"},
  };
  for (const Joined& c : kCases) {
    EXPECT_EQ(JoinPath(c.directory, c.entry), c.path) << c.directory << " " << c.entry;
  }
}

// The same relation read backwards: a path split at its last separator.
TEST(DirectoryOfTest, SplitsAtTheLastSeparator) {
  // This table differs from the one for joining because not every join can be undone: "a/" and "x"
  // give "a/x", which splits into "a" and "x".
  constexpr Joined kCases[] = {
      {"", "x", "x"},          {"/", "x", "/x"},    {"a", "b", "a/b"},
      {"/a/b", "c", "/a/b/c"}, {"a/b", "", "a/b/"}, {"", "", ""},
  };
  for (const Joined& c : kCases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(EntryOf(c.path), c.entry) << c.path;
  }
}

TEST(NormalPathTest, GivesTheLibrarysNormalForm) {
  const struct {
    const char* folder;
    const char* path;
  } kCases[] = {
      {"/usr/bin", "../share/quillmere"},
      {"/opt/q/bin/", "../share/quillmere"},
      {"/", "../share/quillmere"},
      {"/usr/bin", "../lib/quillmere/quillmere-window.so"},
      {"/opt/q/bin", "../lib/quillmere//quillmere-window.so"},
      {"/a/b", "/etc/../x"},
      {"/a/b", "../../../x"},
      {"/a/b", "../.."},
      {"/a/b", "."},
      {"/a/b", "./"},
      {"/a/b", "c/."},
      {"/a/b", "c/.."},
      {"//a//b/", "c//d/"},
      {"a", ".."},
      {"a/b", "../.."},
      {"a", "../../.."},
      {"a", "../../x/../"},
      {"", "."},
      {".", "x/./y/../z"},
      {"..", "../a/"},
      {"/a", "b/../../../c/"},
      {"a", "./../b"},
      {"/", ".."},
      {"a/", "/"},
      {"x", ""},
  };
  for (const auto& c : kCases) {
    // The library's "/" operator drops the folder when the path is absolute, as NormalPath does,
    // so "/a/b" with "/etc/../x" is "/x" on both sides.
    const std::string normal =
        (std::filesystem::path(c.folder) / c.path).lexically_normal().string();
    EXPECT_EQ(NormalPath(c.folder, c.path), normal) << c.folder << " " << c.path;
  }
}

}  // namespace
}  // namespace qm
