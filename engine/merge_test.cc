/*
 * Tests how a merge request is split and what the merge does with it, in the tool and in the
 * interactive variant. A RecordingHost is built for one variant and takes down the host calls in
 * order in its events. Put writes the inputs, Run turns the way the merge comes back into an
 * Outcome, and Get and Names look at the files afterwards. The expected events therefore fix the
 * order of steps as well as the steps themselves.
 */
#include "engine/merge.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/strings.h"
#include "testing/recordinghost.h"

namespace qm::testing {
namespace {

using Merge = ProcedureTest;

struct SplitCase {
  bool interactive;
  const char* request;
  std::vector<std::string> inputs;
  std::string output;
};

// Blanks between inputs only separate them, and a name given twice stays twice. The output is what
// follows the first "/": "A.CNT /B/C" gives "B/C". A second "/" is dropped only when it follows
// directly, so "//C.CNT" gives "C.CNT" but "/ /C.CNT" gives "/C.CNT". Blanks after the output name
// stay in the tool and go in the interactive variant.
TEST_F(Merge, SplitsTheRequest) {
  const SplitCase cases[] = {
      {false, "A.CNT B.CNT /C.CNT", {"A.CNT", "B.CNT"}, "C.CNT"},
      {false, "A.CNT   B.CNT   /  C.CNT  ", {"A.CNT", "B.CNT"}, "C.CNT  "},
      {false, "A.CNT/C.CNT", {"A.CNT"}, "C.CNT"},
      {false, "A.CNT B.CNT //C.CNT", {"A.CNT", "B.CNT"}, "C.CNT"},
      {false, "A.CNT / /C.CNT", {"A.CNT"}, "/C.CNT"},
      {false, "A.CNT /B/C", {"A.CNT"}, "B/C"},
      {false, "A.CNT B.CNT", {"A.CNT", "B.CNT"}, ""},
      {false, "A.CNT A.CNT /", {"A.CNT", "A.CNT"}, ""},
      {true, " A.CNT B.CNT /C.CNT  ", {"A.CNT", "B.CNT"}, "C.CNT"},
      {true, " /C.CNT", {}, "C.CNT"},
      {true, " A B C D E /F", {"A", "B", "C", "D", "E"}, "F"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.request);
    RecordingHost host(c.interactive);
    const MergeRequest split = SplitMergeRequest(c.request, host);
    EXPECT_EQ(split.inputs, c.inputs);
    EXPECT_EQ(split.output, c.output);
  }
}

struct EndCase {
  bool interactive;
  const char* request;
  const char* console;
};

// Five inputs pass the split, so six is the first number refused. An interactive request starts
// with a blank: "/C.CNT" without it is refused for having no inputs, while " /C.CNT" passes the
// split with none and ends at the later check for two lines.
TEST_F(Merge, RefusesRequestsBeforeReadingAnything) {
  const EndCase cases[] = {
      {false, "", "No Input Files Found.\r\n"},
      {false, "/C.CNT", "No Input Files Found.\r\n"},
      {true, "/C.CNT", "No Input Files Found.\r\n"},
      {false, "A B C D E F /G", "Too Many Input Files: 6 \r\n"},
      {true, " A B C D E F G /H", "Too Many Input Files: 7 \r\n"},
      {true, " /C.CNT", "File has less than two lines.\r\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.request);
    RecordingHost host(c.interactive);
    EXPECT_EQ(Run([&] { MergeCountFiles(c.request, host); }), EndedWith(1, c.console));
    // Not even an empty output may be left behind.
    EXPECT_EQ(Names(), std::vector<std::string>{});
  }
}

// The tool puts its handler in force after the name checks, the interactive
// program before them; only the interactive program marks lines and shows
// boxes, whatever button the user presses.
TEST_F(Merge, VariantsAskTheirHostForDifferentThings) {
  Put("A.CNT", Lines({"THE, 3", "CAT, 1"}));
  // The comment line adds no entry, so THE comes to 3 + 2 = 5.
  Put("B.CNT", "'comment\r\nTHE, 2\r\n");

  RecordingHost tool(false);
  EXPECT_EQ(Run([&] { MergeCountFiles("/C.CNT", tool); }).kind, Outcome::Ended);
  // The same host is used again below, so this also makes sure that the single "handler" there
  // comes from the second merge.
  EXPECT_EQ(tool.events, std::vector<std::string>{});
  EXPECT_EQ(Run([&] { MergeCountFiles("A.CNT B.CNT /C.CNT ", tool); }), ReturnedWith());
  EXPECT_EQ(tool.events, std::vector<std::string>{"handler"});
  // The blank at the end of the tool's request is part of the output's name.
  EXPECT_EQ(Get("C.CNT "), Lines({"CAT, 1 ", "THE, 5 "}));

  for (int16_t button : {int16_t{6}, int16_t{7}}) {
    RecordingHost shell(true);
    shell.button = button;
    EXPECT_EQ(Run([&] { MergeCountFiles(" A.CNT B.CNT /D.CNT  ", shell); }), ReturnedWith());
    EXPECT_EQ(shell.events, (std::vector<std::string>{
                                "handler",
                                "mark 100",
                                "mark 101",
                                "box Find the Problem 2004: Interesting FileName=A.CNT",
                                "mark 102",
                                "mark 200",
                                "mark 200",
                                "mark 101",
                                "box Find the Problem 2004: Interesting FileName=B.CNT",
                                "mark 102",
                                "mark 200",
                                "mark 200",
                                "mark 300",
                                "mark 500",
                                "box The Output File Observer 2004: Interesting FileName=D.CNT| 5",
                                "mark 600",
                            }));
    // Here the blanks after the name were dropped. The second round writes over the D.CNT of the
    // first.
    EXPECT_EQ(Get("D.CNT"), Lines({"CAT, 1 ", "THE, 5 "}));
  }
}

// A box's text is built only where it is shown: an input name too long to
// go into one fails the interactive merge there, and the tool's when it is
// opened.
TEST_F(Merge, OnlyTheInteractiveMergeBuildsTheBoxesTexts) {
  // Ten below the limit leaves room for the rest of the request: the blank in front and " /C.CNT"
  // add 8. The label "Interesting FileName=" adds 21, which takes the box's text 11 past the
  // limit.
  const std::string name(TextLimit - 10, 'A');
  RecordingHost tool(false);
  EXPECT_EQ(Run([&] { MergeCountFiles(name + " /C.CNT", tool); }), FailedWith(kBadFileName));
  RecordingHost shell(true);
  EXPECT_EQ(Run([&] { MergeCountFiles(" " + name + " /C.CNT", shell); }), FailedWith(kTextTooLong));
  // The failure comes while the text is built, so no box event follows the mark.
  EXPECT_EQ(shell.events.back(), "mark 101");
}

// The box naming an input is shown before that input is opened, so for a missing file it is the
// last event, and mark 101 is still the latest mark when the error is raised.
TEST_F(Merge, InteractiveMarksTellWhereAnErrorCame) {
  Put("A.CNT", Lines({"X, 1"}));
  RecordingHost shell(true);
  EXPECT_EQ(Run([&] { MergeCountFiles(" A.CNT MISSING.CNT /C.CNT", shell); }),
            FailedWith(kFileNotFound));
  EXPECT_EQ(shell.events.back(), "box Find the Problem 2004: Interesting FileName=MISSING.CNT");
  EXPECT_EQ(shell.events[shell.events.size() - 2], "mark 101");
}

struct BoundCase {
  bool interactive;
  std::vector<int> files;  // entries in each input
  Outcome outcome;
};

// The tables hold the entries of all inputs together: 20001 in the tool,
// 10001 in the interactive program.
TEST_F(Merge, TableBound) {
  // Two files share one table: 10000 + 10002 = 20002 entries are one too many for the tool, and
  // 5001 + 5001 = 10002 for the interactive program, though each file alone would fit.
  const BoundCase cases[] = {
      {false, {20001}, ReturnedWith()},
      {false, {20002}, FailedWith(kSubscriptOutOfRange)},
      {false, {10000, 10002}, FailedWith(kSubscriptOutOfRange)},
      {true, {10001}, ReturnedWith()},
      {true, {5001, 5001}, FailedWith(kSubscriptOutOfRange)},
  };
  for (const BoundCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.files) + (c.interactive ? " interactive" : " tool"));
    std::string request = c.interactive ? " " : "";
    std::vector<std::string> names;
    int first = 0;
    for (size_t i = 0; i < c.files.size(); ++i) {
      names.push_back("IN" + std::to_string(i) + ".CNT");
      Put(names.back(), NumberedEntries(c.files[i], first));
      // Numbering goes on from file to file, so no word occurs twice and the merged file has as
      // many entries as all inputs together.
      first += c.files[i];
      request += names.back() + " ";
    }
    request += "/OUT.CNT";
    RecordingHost host(c.interactive);
    EXPECT_EQ(Run([&] { MergeCountFiles(request, host); }), c.outcome);
    // Only a merge that returns leaves an output; after a failure the folder must hold the inputs
    // alone.
    if (c.outcome.kind == Outcome::Returned) {
      names.push_back("OUT.CNT");
      // Each entry comes back with the blank after its count.
      EXPECT_EQ(Get("OUT.CNT").size(), static_cast<size_t>(first) * 12);
    }
    EXPECT_EQ(Names(), names);
    // The next case compares the whole folder again, so it has to start empty.
    for (const std::string& name : names) std::remove(name.c_str());
  }
}

// The limit holds for the sum of each word, not for the whole file: -20000 - 12768 = -32768 still
// fits and one less fails, while X at 32767 beside Y at 1 passes.
TEST_F(Merge, SumsBeyondSixteenBitsFail) {
  const struct {
    const char* entries;
    Outcome outcome;
  } cases[] = {
      {"X, 20000\r\nX, 20000\r\n", FailedWith(kOverflow)},
      {"X,-20000\r\nX,-12769\r\n", FailedWith(kOverflow)},
      {"X,-20000\r\nX,-12768\r\n", ReturnedWith()},
      {"X, 32767\r\nX, 0\r\nY, 1\r\n", ReturnedWith()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    Put("A.CNT", c.entries);
    RecordingHost host(false);
    // The output is also the input, so a failed merge must leave the old text in place, byte for
    // byte.
    EXPECT_EQ(Run([&] { MergeCountFiles("A.CNT /A.CNT", host); }), c.outcome);
    if (c.outcome.kind == Outcome::Failed) {
      EXPECT_EQ(Get("A.CNT"), c.entries);
    }
  }
}

}  // namespace
}  // namespace qm::testing
