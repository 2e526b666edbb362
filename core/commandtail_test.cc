/*
 * Checks the joined tail against a table of argument lists, including blanks inside, before and
 * after arguments.
 */
#include "core/commandtail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(CommandTailTest, JoinsTheArgumentsWithSingleBlanks) {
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
    // CommandTail skips the first element, so a program name must stand there; with no arguments
    // argc is 1 and the tail is empty.
    std::vector<const char*> argv = {"cntsort"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(CommandTail(static_cast<int>(argv.size()), argv.data()), c.tail);
  }
}

}  // namespace
}  // namespace qm
