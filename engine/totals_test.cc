/*
 * Tests the printed totals of a count file, the box that only the interactive variant adds, and
 * the failures on the way. Each case compares the Outcome, console text included, and then the
 * host's events, which show whether the handler was in force.
 */
#include "engine/totals.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "testing/recordinghost.h"

namespace qm::testing {
namespace {

using Totals = ProcedureTest;

// Two blanks follow each "=": one ends the label, the other is printed before the number.
const char kTotalsOfThree[] = "Total number of words=  3 \r\nNumber of different words=  1 \r\n";

// The option "/X" is split off and not looked at, so it changes nothing.
TEST_F(Totals, OnlyTheInteractiveProgramShowsTheBox) {
  Put("WORDS.CNT", Lines({"THE, 3"}));
  const struct {
    bool interactive;
    std::vector<std::string> events;
  } cases[] = {
      {false, {"handler"}},
      {true,
       {"handler", "box Word Count 2000: Total Number of Words=  3\rNumber of Distinct Words=  1"}},
  };
  for (const auto& c : cases) {
    RecordingHost host(c.interactive);
    EXPECT_EQ(Run([&] { CountFileTotals("WORDS.CNT /X", host); }), ReturnedWith(kTotalsOfThree));
    EXPECT_EQ(host.events, c.events);
  }
}

// Only the empty command stops before the handler is installed. 20000 + 20000 = 40000 and -20000 -
// 12769 = -32769 both leave the 16-bit range; 20002 entries of count 1 stay inside it, so there
// the table bound alone fails.
TEST_F(Totals, FailuresAndTheirHandler) {
  const struct {
    const char* command;
    std::string file;
    Outcome outcome;
    std::vector<std::string> events;
  } cases[] = {
      {"", "", EndedWith(1, "No FileName Present on Command Line.\r\n"), {}},
      {"MISSING.CNT", "", FailedWith(kFileNotFound), {"handler"}},
      {"W.CNT", Lines({"X, 20000", "Y, 20000"}), FailedWith(kOverflow), {"handler"}},
      {"W.CNT", Lines({"X,-20000", "Y,-12769"}), FailedWith(kOverflow), {"handler"}},
      {"W.CNT", NumberedEntries(20002), FailedWith(kSubscriptOutOfRange), {"handler"}},
      {"W.CNT",
       NumberedEntries(20001, 12767),
       ReturnedWith("Total number of words=  20001 \r\nNumber of different words=  20001 \r\n"),
       {"handler"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Cases without text write no file, which is what makes MISSING.CNT missing.
    if (!c.file.empty()) Put(c.command, c.file);
    RecordingHost host(false);
    EXPECT_EQ(Run([&] { CountFileTotals(c.command, host); }), c.outcome);
    EXPECT_EQ(host.events, c.events);
  }
}

}  // namespace
}  // namespace qm::testing
