/*
 * Checks help texts by searching for fixed pieces of their layout, so spacing and line starts
 * matter as much as the words. Failures are recorded without stopping the test, and one run can
 * report several.
 */
#include "testing/usagechecks.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/testing.h"

namespace qm::testing {

void ExpectUsageText(std::string_view program_name, std::string_view usage, int highest_status) {
  const std::string program(program_name);
  if (usage.empty()) {
    ADD_FAILURE() << "no usage text for " << program;
    return;
  }
  const std::string first_line(usage.substr(0, usage.find('\n')));
  // The blank after the name keeps a longer program name with the same beginning from passing.
  EXPECT_TRUE(first_line == "Usage: " + program ||
              first_line.starts_with("Usage: " + program + " "))
      << usage;
  EXPECT_NE(usage.find(program + " --help | --version\n"), std::string_view::npos);
  EXPECT_NE(usage.find("\nExit status:\n"), std::string_view::npos);
  for (int status = 0; status <= highest_status; ++status) {
    // The line start before and the two blanks after keep status 1 from matching a line for 11.
    EXPECT_NE(usage.find("\n  " + std::to_string(status) + "  "), std::string_view::npos)
        << "status " << status;
  }
  EXPECT_EQ(usage.find("\n  " + std::to_string(highest_status + 1) + "  "), std::string_view::npos);
}

void ExpectPlainTerminalText(std::string_view text) {
  EXPECT_TRUE(text.ends_with('\n'));
  for (std::string_view line : SplitLines(text)) {
    EXPECT_LE(line.size(), 79u) << line;
    EXPECT_FALSE(line.ends_with(' ')) << line;
    for (char ch : line) {
      // Tabs, CR and bytes above 127 fail here, whether char is signed or not.
      EXPECT_TRUE(ch >= ' ' && ch <= '~') << line;
    }
  }
}

}  // namespace qm::testing
