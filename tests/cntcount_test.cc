// cntcount as a user runs it, and the count files it writes against those of
// the interactive program's count on the same texts.

#include <string>

#include <gtest/gtest.h>

#include "engine/count.h"
#include "files/linefiles.h"
#include "testing/programs.h"

namespace qm::testing {
namespace {

// The callers pass each number with its blanks, so " 4 " yields two blanks after the first "=" and
// one at the line's end.
std::string Totals(const std::string& total, const std::string& different) {
  return Lines({"Total Number of Words= " + total, "Number of Different Words is= " + different});
}

const ToolCase kCases[] = {
    {"case-folded words, counts without a trailing blank",
     {{"NOTES.TXT", "the The THE\r\ncat\r\n"}},
     {"NOTES.TXT"},
     Totals(" 4 ", " 2 "),
     0,
     {{"NOTES.CNT", Lines({"CAT, 1", "THE, 3"})}}},
    {"the order of apostrophe, hyphen and letters; comment lines count nothing",
     {{"T.TXT", "dont don-t don't\n'Tis ignored\nab a b\n"}},
     {"T.TXT"},
     Totals(" 6 ", " 6 "),
     0,
     {{"T.CNT", Lines({"A, 1", "AB, 1", "B, 1", "DON'T, 1", "DON-T, 1", "DONT, 1"})}}},
    {"an existing count file is replaced",
     {{"A.B.TXT", "word\r\n"}, {"A.CNT", "OLD, 9\r\n"}},
     {"A.B.TXT"},
     Totals(" 1 ", " 1 "),
     0,
     {{"A.CNT", Lines({"WORD, 1"})}}},
    {"a name without a dot",
     {{"NOTES", "x"}},
     {"NOTES"},
     Totals(" 1 ", " 1 "),
     0,
     {{"NOTES.CNT", Lines({"X, 1"})}}},
    {"the count file beside the text, named from the file's own name",
     {{"my.dir/", ""}, {"my.dir/notes.txt", "Hello hello\n"}},
     {"my.dir/notes.txt"},
     Totals(" 2 ", " 1 "),
     0,
     {{"my.dir/notes.CNT", Lines({"HELLO, 2"})}}},
    {"words after the name are ignored",
     {{"T.TXT", "a"}},
     {"T.TXT", "/X", "more"},
     Totals(" 1 ", " 1 "),
     0,
     {{"T.CNT", Lines({"A, 1"})}}},
    {"no name", {}, {}, "No FileName Present on Command Line.\r\n", 1, {}},
    {"no words", {{"D.TXT", "1999, 42!\r\n"}}, {"D.TXT"}, "No Words Found\r\n", 1, {}},
    {"a missing file", {}, {"GONE.TXT"}, "Input File Not Found\r\n", 2, {}},
    {"more than 501 words on a line",
     {{"L.TXT",
       [] {
         std::string line;
         // 502 words are one more than a line may hold, the smallest number that fails.
         for (int i = 0; i < 502; ++i) line += "a ";
         return line;
       }()}},
     {"L.TXT"},
     "Error 9  Ocurred\r\n",
     2,
     {}},
};

class CntcountTable : public ::testing::TestWithParam<ToolCase> {};

// Each case gets its own folder inside CheckToolCase, so no case depends on files of another or on
// the order of the table.
TEST_P(CntcountTable, Case) {
  CheckToolCase(CNTCOUNT_PATH, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CntcountTable, ::testing::ValuesIn(kCases), NameOfCase());

// The interactive program's host, as far as counting needs it: nothing is
// shown.
class InteractiveHost : public EngineHost {
 public:
  InteractiveHost() : EngineHost(InteractiveVariant(nullptr, nullptr)) {}
  void InstallErrorHandler() override {}
};

TEST(Cntcount, WritesTheInteractiveCountsBytes) {
  // The second text mixes CR, LF and CR LF line ends, a comment line, loose apostrophes and
  // hyphens, and a Ctrl-Z with words after it, where two ways of reading would most easily part.
  const std::string texts[] = {
      "The quick brown fox -- jumps over the lazy dog's back.\r\nTHE END, the end.\r\n",
      "a\rb\nc\r\nA B C\r\n'comment\r\nrock'n'roll well-\r\nknown --'- x\x1a y z\r\n",
      ReadFile(std::string(QM_SOURCE_DIR_PATH) + "/samples/FABLE.TXT"),
  };
  for (const std::string& text : texts) {
    Folder tool;
    tool.Put({{"IN.TXT", text}});
    const ProgramRun run = RunProgram(CNTCOUNT_PATH, {"IN.TXT"}, tool.path());
    // A failed run ends the test here, with its output as the message, since comparing the folders
    // would then say little.
    ASSERT_EQ(run.status, 0) << run.out;

    Folder interactive;
    interactive.Put({{"IN.TXT", text}});
    WordCount count;
    {
      // CountWords gets a bare name, so the folder must be current during the call. The inner
      // block restores the old directory before the folder itself is removed.
      const CurrentFolder in_folder(interactive.path());
      InteractiveHost host;
      count = CountWords("IN.TXT", host);
      FlushConsole();
    }

    EXPECT_EQ(count.count_name, "IN.CNT");
    // Whole folders are compared, so both sides must hold the same IN.TXT and IN.CNT, byte for
    // byte, and no other file.
    EXPECT_EQ(tool.List(), interactive.List());
  }
}

}  // namespace
}  // namespace qm::testing
