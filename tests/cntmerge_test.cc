// cntmerge as a user runs it: the command line, the console, the exit
// status and every file of the folder afterwards.

#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "testing/programs.h"

namespace qm::testing {
namespace {

// Neither input is in word order, and THE is in both while CAT and DOG are in one each, so a merge
// of the two has to sort, add and carry over. These strings must stay above the table: objects in
// one source file are initialized in order of definition, and the table copies them.
const std::string kA = Lines({"THE, 3", "CAT, 1"});
const std::string kB = Lines({"THE, 2", "DOG, 4"});
// THE is 3 + 2 = 5, and the other two keep their counts. The blank after each count belongs to the
// form cntmerge writes; the inputs have none, so an input copied through unchanged would not
// match.
const std::string kMerged = Lines({"CAT, 1 ", "DOG, 4 ", "THE, 5 "});

// The first cases succeed and list the one file written; the later ones fail with status 1 or 2
// and list no change, so an old C.CNT must survive them. The limits of a sum are tried from both
// sides: 32000 + 767 = 32767 is accepted, while 20000 + 20000 = 40000 and its negative give error
// 6. Words are added only when identical, yet their order ignores letter case, so the, THE, the
// and The stay four entries in input order. File names also ignore case: /OUT.CNT writes to the
// existing out.cnt, and the expected map must use that spelling.
const ToolCase kCases[] = {
    {"two files",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"A.CNT", "B.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", kMerged}}},
    {"output names an input",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"A.CNT", "B.CNT", "/A.CNT"},
     "",
     0,
     {{"A.CNT", kMerged}}},
    {"one file onto itself: sorted, repeated words added",
     {{"A.CNT", Lines({"b, 1", "a, 2", "b, 3"})}},
     {"A.CNT", "/A.CNT"},
     "",
     0,
     {{"A.CNT", Lines({"a, 2 ", "b, 4 "})}}},
    {"a file named twice counts twice",
     {{"A.CNT", Lines({"CAT, 1", "THE, 12"})}},
     {"A.CNT", "A.CNT", "/B.CNT"},
     "",
     0,
     {{"B.CNT", Lines({"CAT, 2 ", "THE, 24 "})}}},
    {"extra blanks everywhere",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"  A.CNT   B.CNT   /  C.CNT"},
     "",
     0,
     {{"C.CNT", kMerged}}},
    {"no blank before the slash",
     {{"A.CNT", kA}},
     {"A.CNT/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"CAT, 1 ", "THE, 3 "})}}},
    {"several slashes",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"A.CNT", "B.CNT", "//C.CNT"},
     "",
     0,
     {{"C.CNT", kMerged}}},
    {"trailing blanks stay in the output name",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"A.CNT", "B.CNT", "/C.CNT "},
     "",
     0,
     {{"C.CNT ", kMerged}}},
    {"two one-entry files",
     {{"A.CNT", Lines({"B, 1"})}, {"B.CNT", Lines({"A, 2"})}},
     {"A.CNT", "B.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"A, 2 ", "B, 1 "})}}},
    {"only identical words are added",
     {{"A.CNT", Lines({"the, 1", "THE, 2", "the, 3", "The, 4"})}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"the, 1 ", "THE, 2 ", "the, 3 ", "The, 4 "})}}},
    {"negative and zero counts",
     {{"A.CNT", Lines({"A, 5", "A,-2", "B, 0"})}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"A, 3 ", "B, 0 "})}}},
    {"a negative sum",
     {{"A.CNT", Lines({"A,-5", "A, 2"})}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"A,-3 "})}}},
    {"an empty line is the empty word",
     {{"A.CNT", "\r\nB, 1\r\n"}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({", 0 ", "B, 1 "})}}},
    {"comment lines, also the last",
     {{"A.CNT", "'made by hand\r\nY, 2\r\nX, 1\r\n'end"}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"X, 1 ", "Y, 2 "})}}},
    {"LF and CR line ends, data end at Ctrl-Z",
     {{"A.CNT",
       "B, 1\nA, 2\rC, 3\r\n\x1a"
       "D, 4\r\n"}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"A, 2 ", "B, 1 ", "C, 3 "})}}},
    {"a sum of 32767 fits",
     {{"A.CNT", Lines({"X, 32000", "X, 767"})}},
     {"A.CNT", "/C.CNT"},
     "",
     0,
     {{"C.CNT", Lines({"X, 32767 "})}}},
    {"names without regard to letter case",
     {{"a.cnt", kA}, {"B.Cnt", kB}},
     {"A.CNT", "b.cnt", "/c.cnt"},
     "",
     0,
     {{"c.cnt", kMerged}}},
    {"the output replaces a file of another letter case",
     {{"A.CNT", kA}, {"out.cnt", "old"}},
     {"A.CNT", "/OUT.CNT"},
     "",
     0,
     {{"out.cnt", Lines({"CAT, 1 ", "THE, 3 "})}}},
    // A slash ends the input names, so they name folders with backslashes.
    {"backslash separates folders",
     {{"sub/", ""}, {"sub/A.CNT", kA}, {"sub/B.CNT", kB}},
     {"sub\\A.CNT", "SUB\\b.cnt", "/sub/C.CNT"},
     "",
     0,
     {{"sub/C.CNT", kMerged}}},
    {"a slash in an input name ends the inputs",
     {{"sub/", ""}, {"sub/A.CNT", kA}},
     {"sub/A.CNT", "/C.CNT"},
     "Error 75  Ocurred\r\n",
     2,
     {}},

    {"no arguments", {}, {}, "No Input Files Found.\r\n", 1, {}},
    {"nothing before the slash",
     {{"C.CNT", "old"}},
     {"/C.CNT"},
     "No Input Files Found.\r\n",
     1,
     {}},
    {"six names, none read",
     {},
     {"A.CNT", "B.CNT", "C.CNT", "D.CNT", "E.CNT", "F.CNT", "/G.CNT"},
     "Too Many Input Files: 6 \r\n",
     1,
     {}},
    {"seven names", {}, {"A B C D E F G /H"}, "Too Many Input Files: 7 \r\n", 1, {}},
    {"one entry in all",
     {{"A.CNT", Lines({"X, 1"})}, {"B.CNT", "'only a comment\r\n"}},
     {"A.CNT", "B.CNT", "/C.CNT"},
     "File has less than two lines.\r\n",
     1,
     {}},
    {"no slash: read and sorted, then no output name",
     {{"A.CNT", kA}, {"B.CNT", kB}},
     {"A.CNT", "B.CNT"},
     "Error 64  Ocurred\r\n",
     2,
     {}},
    {"a missing input",
     {{"A.CNT", kA}, {"C.CNT", "old"}},
     {"A.CNT", "MISSING.CNT", "/C.CNT"},
     "Input File Not Found\r\n",
     2,
     {}},
    {"a sum beyond 32767",
     {{"A.CNT", Lines({"X, 20000"})}, {"B.CNT", Lines({"X, 20000"})}},
     {"A.CNT", "B.CNT", "/C.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a sum below -32768",
     {{"A.CNT", Lines({"X,-20000", "X,-20000"})}},
     {"A.CNT", "/A.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a count beyond 32767",
     {{"A.CNT", Lines({"X, 1", "Y, 40000"})}},
     {"A.CNT", "/C.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a wildcard in the output name",
     {{"A.CNT", kA}},
     {"A.CNT", "/C*.CNT"},
     "Error 64  Ocurred\r\n",
     2,
     {}},
    {"a missing folder",
     {{"A.CNT", kA}},
     {"A.CNT", "/none\\C.CNT"},
     "Error 76  Ocurred\r\n",
     2,
     {}},
    {"a line longer than a text",
     {{"A.CNT", "X, 1\r\n" + std::string(32751, 'W') + "\r\n"}},
     {"A.CNT", "/C.CNT"},
     "Error 15  Ocurred\r\n",
     2,
     {}},
};

class CntmergeTable : public ::testing::TestWithParam<ToolCase> {};

// The arguments reach the runner as separate strings, and some cases put several names or blanks
// inside one string, to show that cntmerge splits its command line by its own rules.
TEST_P(CntmergeTable, Case) {
  CheckToolCase(CNTMERGE_PATH, GetParam());
}

// The part of the test name after the slash comes from the case's name, with each run of other
// characters turned into one "_", so "several slashes" becomes several_slashes. Two names that
// differ only in punctuation would become the same, and GoogleTest needs them distinct.
INSTANTIATE_TEST_SUITE_P(Cases, CntmergeTable, ::testing::ValuesIn(kCases), NameOfCase());

// A merge whose output names an input, on a disk that fills up while the
// result is written: the input keeps its bytes and no temporary is left.
TEST(Cntmerge, FullDiskLeavesTheInputAsItWas) {
  std::string a;
  std::string b;
  // Every entry is 13 bytes, such as WORD1000, 1 with CR LF, so each input has 1300. The numbers
  // start at 1000 and 2000, so no word is in both files and the merge keeps all 200 entries. With
  // the blank after each count they take 14 bytes each, 2800 in all.
  for (int i = 0; i < 100; ++i) {
    a += "WORD" + std::to_string(1000 + i) + ", 1\r\n";
    b += "WORD" + std::to_string(2000 + i) + ", 2\r\n";
  }
  Folder folder;
  folder.Put({{"A.CNT", a}, {"B.CNT", b}});
  // Both inputs fit under the limit; the merged output does not.
  const long limit = static_cast<long>(a.size() + b.size() / 2);
  // The limit works out at 1300 + 650 = 1950 bytes for a file, between the size of an input and
  // the 2800 of the result. If the entries or their number change, it must stay between the two,
  // or the write would succeed and the test would no longer reach the failure.
  const ProgramRun run =
      RunProgram(CNTMERGE_PATH, {"A.CNT", "B.CNT", "/A.CNT"}, folder.path(), {.file_size = limit});
  EXPECT_EQ(run.out, "Error 61  Ocurred\r\n");
  EXPECT_EQ(run.status, 2);
  // The output name is also an input, so writing straight into A.CNT would show here as lost or
  // cut entries. The comparison takes in every name in the folder, so a partly written file under
  // another name would fail it too.
  EXPECT_EQ(folder.List(), (Files{{"A.CNT", a}, {"B.CNT", b}}));
}

}  // namespace
}  // namespace qm::testing
