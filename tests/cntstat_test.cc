// cntstat as a user runs it: the command line, the console, the exit status,
// and a folder that it never changes.

#include <string>

#include <gtest/gtest.h>

#include "testing/programs.h"

namespace qm::testing {
namespace {

// Callers pass the numbers with the blanks the console shows around them: " 3 " for a count that
// is not negative, "-2 " for a negative one, whose sign takes the place of the leading blank.
std::string Totals(const std::string& total, const std::string& different) {
  return Lines({"Total number of words= " + total, "Number of different words= " + different});
}

// One entry with a count of 3 gives a total of 3 and 1 different word. Rows that test the command
// line or the finding of the file share it, so their expected totals are the same.
const std::string kWords = Lines({"THE, 3"});

// The total adds the counts, while the number of different words is the number of entries,
// repeated or not. In the row without a comma, HELLO and the empty line add 0, the line "12" adds
// 12 and the two "A, 1" lines add 1 apiece: 14 in 5 entries. The Ctrl-Z literal is split because
// the B after \x1a would otherwise be read as one more hexadecimal digit.
const ToolCase kCases[] = {
    {"one entry", {{"WORDS.CNT", kWords}}, {"WORDS.CNT"}, Totals(" 3 ", " 1 "), 0, {}},
    {"entries as merging writes them",
     {{"W.CNT", Lines({"CAT, 1 ", "DOG, 4 ", "THE, 5 "})}},
     {"W.CNT"},
     Totals(" 10 ", " 3 "),
     0,
     {}},
    {"an empty file", {{"E.CNT", ""}}, {"E.CNT"}, Totals(" 0 ", " 0 "), 0, {}},
    {"comment lines add nothing",
     {{"W.CNT", "'a\r\nA, 2\r\n'b\r\nB, 3\r\n'c"}},
     {"W.CNT"},
     Totals(" 5 ", " 2 "),
     0,
     {}},
    {"a line without a comma, an empty line, a repeated word",
     {{"W.CNT", Lines({"HELLO", "", "12", "A, 1", "A, 1"})}},
     {"W.CNT"},
     Totals(" 14 ", " 5 "),
     0,
     {}},
    {"negative counts lower the total",
     {{"W.CNT", Lines({"A, 5", "B,-7"})}},
     {"W.CNT"},
     Totals("-2 ", " 2 "),
     0,
     {}},
    {"a total of 32767 fits",
     {{"W.CNT", Lines({"A, 32767", "B, 0"})}},
     {"W.CNT"},
     Totals(" 32767 ", " 2 "),
     0,
     {}},
    {"LF line ends", {{"W.CNT", "A, 1\nB, 2\n"}}, {"W.CNT"}, Totals(" 3 ", " 2 "), 0, {}},
    {"data end at Ctrl-Z",
     {{"W.CNT",
       "A, 1\r\n\x1a"
       "B, 2\r\n"}},
     {"W.CNT"},
     Totals(" 1 ", " 1 "),
     0,
     {}},
    {"an option after a blank is ignored",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/A"},
     Totals(" 3 ", " 1 "),
     0,
     {}},
    {"leading blanks of the tail",
     {{"WORDS.CNT", kWords}},
     {"  WORDS.CNT"},
     Totals(" 3 ", " 1 "),
     0,
     {}},
    {"the name without regard to letter case",
     {{"words.cnt", kWords}},
     {"WORDS.CNT"},
     Totals(" 3 ", " 1 "),
     0,
     {}},
    {"backslash separates folders",
     {{"sub/", ""}, {"sub/W.CNT", kWords}},
     {"SUB\\w.cnt"},
     Totals(" 3 ", " 1 "),
     0,
     {}},

    {"no arguments", {}, {}, "No FileName Present on Command Line.\r\n", 1, {}},
    {"a missing file", {}, {"MISSING.CNT"}, "Input File Not Found\r\n", 2, {}},
    {"no blank before the option",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT/A"},
     "Error 76  Ocurred\r\n",
     2,
     {}},
    {"a total beyond 32767",
     {{"W.CNT", Lines({"X, 20000", "Y, 20000"})}},
     {"W.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a total below -32768",
     {{"W.CNT", Lines({"X,-32768", "Y,-1"})}},
     {"W.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a count beyond 32767",
     {{"W.CNT", Lines({"X, 40000"})}},
     {"W.CNT"},
     "Error 6  Ocurred\r\n",
     2,
     {}},
    {"a wildcard in the name", {}, {"W*.CNT"}, "Error 64  Ocurred\r\n", 2, {}},
    {"a folder as the name", {{"sub/", ""}}, {"sub"}, "Error 75  Ocurred\r\n", 2, {}},
};

class CntstatTable : public ::testing::TestWithParam<ToolCase> {};

TEST_P(CntstatTable, Case) {
  // The row alone decides what is run and expected, so a new behaviour needs a new row in kCases
  // and no new test body.
  CheckToolCase(CNTSTAT_PATH, GetParam());
}

// ValuesIn takes the table as it stands, and NameOfCase() supplies the test names.
INSTANTIATE_TEST_SUITE_P(Cases, CntstatTable, ::testing::ValuesIn(kCases), NameOfCase());

}  // namespace
}  // namespace qm::testing
