/*
 * Compares the complete text UsageText returns with the expected one, so a single blank out of
 * place fails, and checks Spellings by itself on a few lists. The arrays at the top are shared:
 * one test takes all of them, another just the synopsis and the first entry, so the order of the
 * entries matters. A table holds only views of these arrays, and a constexpr table needs them in
 * static storage.
 */
#include "core/optiontable.h"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qm {
namespace {

constexpr std::string_view kSynopsis[] = {"demo [OPTION]... FILE", "demo --help"};
constexpr Choice kColours[] = {{"red", "padded"}, {"blue", "also padded"}};
// FILE has no help and so gets no row, while --colour has its rows from its choices.
constexpr OptionEntry kEntries[] = {
    {.spellings = "--colour", .value = "COLOUR", .choices = kColours},
    {.spellings = "-w, --width", .value = "NUM", .help = "reaches the column"},
    {.spellings = "--quiet, --no-quiet", .help = "past the column,\nin two lines"},
    {.reading = Reading::kPosition, .spellings = "/", .value = "OUT", .help = "a prefix"},
    {.reading = Reading::kWholeLine, .spellings = "--help", .help = "this text"},
    {.reading = Reading::kOperand, .value = "FILE"},
    {.reading = Reading::kEnvironment, .spellings = "DEMO_HOME", .help = "its folder"},
    {.reading = Reading::kEnvironment, .spellings = "DEMO_A, DEMO_B", .help = "past it"},
};
constexpr ExitStatus kStatuses[] = {{0, "done"}, {1, "a fault,\nof any kind"}};

TEST(UsageText, LaysOutTheRowsOfTheTable) {
  constexpr OptionTable table{.program = "demo",
                              .synopsis = kSynopsis,
                              .summary = "Demonstrates.\n",
                              .entries = kEntries,
                              .column = 17,
                              .environment_column = 12,
                              .outcome = "Prints nothing.\n",
                              .statuses = kStatuses,
                              .see_also = "demo(1)"};
  // With its two leading blanks "--colour=blue" is 15 wide and is padded to 17; "-w, --width=NUM"
  // is exactly 17 and keeps two blanks, so its help starts at 19; "--quiet, --no-quiet" is 21 and
  // stands alone. DEMO_HOME ends at 11, one short of its column, and still keeps two blanks.
  EXPECT_EQ(UsageText(table),
            "Usage: demo [OPTION]... FILE\n"
            "       demo --help\n"
            "Demonstrates.\n"
            "  --colour=red   padded\n"
            "  --colour=blue  also padded\n"
            "  -w, --width=NUM  reaches the column\n"
            "  --quiet, --no-quiet\n"
            "                 past the column,\n"
            "                 in two lines\n"
            "  /OUT           a prefix\n"
            "  --help         this text\n"
            "Prints nothing.\n"
            "Environment:\n"
            "  DEMO_HOME  its folder\n"
            "  DEMO_A, DEMO_B\n"
            "            past it\n"
            "Exit status:\n"
            "  0  done\n"
            "  1  a fault,\n"
            "     of any kind\n"
            "See demo(1).\n");
}

TEST(UsageText, NoEnvironmentHeadingWithoutVariables) {
  constexpr OptionTable table{.program = "demo",
                              .synopsis = kSynopsis,
                              .entries = std::span(kEntries).first(1),
                              .column = 15,
                              .see_also = "demo(1)"};
  EXPECT_EQ(UsageText(table).find("Environment:"), std::string::npos);
}

TEST(Spellings, SplitsAtCommaAndBlank) {
  // An entry without spellings must give an empty list, not a list of one empty text.
  const struct {
    std::string_view spellings;
    std::vector<std::string_view> split;
  } cases[] = {
      {"", {}},
      {"--help", {"--help"}},
      {"-o, --output", {"-o", "--output"}},
      {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM",
       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Spellings(OptionEntry{.spellings = c.spellings}), c.split) << c.spellings;
  }
}

}  // namespace
}  // namespace qm
