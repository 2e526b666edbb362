/*
 * Checks the help and version texts of the five programs for layout rather than full wording. A
 * table gives each program and its highest exit status, and the tests walk it, fetching the texts
 * by name. Names that are close to a real one must yield nothing.
 */
#include "text/usage.h"

#include <algorithm>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

struct ProgramCase {
  std::string_view program;
  // For cntmerge this is 2: statuses 0, 1 and 2 must appear and 3 must not.
  int highest_status;  // the statuses 0 to this one are each explained
};

// Kept apart from the table that holds the texts, so a program added there is not tested until it
// has a row here.
constexpr ProgramCase kPrograms[] = {
    {"cntmerge", 2}, {"cntstat", 2}, {"cntsort", 2}, {"cntcount", 2}, {"quillmere", 4},
};

// Splits at line ends and drops them. A final line end adds no empty line: "a\nb\n" gives "a" and
// "b". The views point into the caller's text, which must outlive them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a further line end, find returns npos, and the minimum turns that into the rest of
    // the text.
    const size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    // Skips the line end too. For a last line "b" without one, end + 1 is 2 but only 1 character
    // is left, hence the minimum.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

TEST(UsageText, NamesTheCommandLineOptionsAndExitStatuses) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const std::string_view text = UsageText(c.program);
    const std::string program(c.program);
    ASSERT_FALSE(text.empty());
    const std::string first_line(text.substr(0, text.find('\n')));
    // The name must end the line or be followed by a blank, so a longer name that merely begins
    // with it fails.
    EXPECT_TRUE(first_line == "Usage: " + program ||
                first_line.starts_with("Usage: " + program + " "))
        << text;
    EXPECT_NE(text.find(program + " --help | --version\n"), std::string_view::npos);
    EXPECT_NE(text.find("\nExit status:\n"), std::string_view::npos);
    for (int status = 0; status <= c.highest_status; ++status) {
      EXPECT_NE(text.find("\n  " + std::to_string(status) + "  "), std::string_view::npos)
          << "status " << status;
    }
    EXPECT_EQ(text.find("\n  " + std::to_string(c.highest_status + 1) + "  "),
              std::string_view::npos);
  }
}

TEST(UsageText, IsPlainTerminalText) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const std::string_view text = UsageText(c.program);
    EXPECT_TRUE(text.ends_with('\n'));
    for (std::string_view line : Lines(text)) {
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_FALSE(line.ends_with(' ')) << line;
      for (char ch : line) {
        EXPECT_TRUE(ch >= ' ' && ch <= '~') << line;
      }
    }
  }
}

TEST(VersionText, NamesTheProgramThenCopyrightAndLicence) {
  for (const ProgramCase& c : kPrograms) {
    SCOPED_TRACE(c.program);
    const std::string text(VersionText(c.program));
    EXPECT_TRUE(std::regex_match(
        text, std::regex(std::string(c.program) +
                         R"( \(Quillmere\) [0-9]+\.[0-9]+\.[0-9]+\n)"
                         R"(Copyright \(C\) 2026 the Quillmere developers\.\n)"
                         R"(License MIT: <https://opensource\.org/license/mit>\.\n)"
                         R"(This is free software: you are free to change and redistribute it\.\n)"
                         R"(There is NO WARRANTY, to the extent permitted by law\.\n)")))
        << text;
  }
}

TEST(VersionText, MatchesTheProjectVersion) {
  // The build supplies QM_PROJECT_VERSION as a string literal; the test fails if the texts were
  // built with another version.
  EXPECT_TRUE(VersionText("cntsort").starts_with("cntsort (Quillmere) " QM_PROJECT_VERSION "\n"));
}

TEST(UsageText, OtherNamesHaveNoTexts) {
  for (std::string_view name : {"", "cnt", "CNTSORT", "cntsort.exe", "quillmere "}) {
    EXPECT_TRUE(UsageText(name).empty()) << name;
    EXPECT_TRUE(VersionText(name).empty()) << name;
  }
}

}  // namespace
}  // namespace qm
