/*
 * Checks the parser on texts held in memory and the program folder against the link the kernel
 * keeps for the running process. No build tree file is read here.
 */
#include "bridge/buildtree.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm {
namespace {

TEST(ParseBuildTree, ReadsTheTwoPathsAndIgnoresTheRest) {
  const struct {
    const char* text;
    const char* resources;
    const char* module;
  } kCases[] = {
      {"resources /src/resources\nmodule /build/w.so\n", "/src/resources", "/build/w.so"},
      {"module /b/w.so", "", "/b/w.so"},         // no final line end
      {"resources /a b/res\n", "/a b/res", ""},  // blanks belong to the path
      {"# comment\nresources\nother /x\n\nmodule /m.so\n", "", "/m.so"},
      {"", "", ""},
  };
  // In the fourth case "# comment" splits into the key "#", which matches neither field, and
  // "resources" has no blank, so the line is skipped.
  for (const auto& c : kCases) {
    const BuildTreePaths paths = ParseBuildTree(c.text);
    EXPECT_EQ(paths.resources, c.resources) << c.text;
    EXPECT_EQ(paths.module, c.module) << c.text;
  }
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram) {
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramFolder(), program.parent_path().string());
}

}  // namespace
}  // namespace qm
