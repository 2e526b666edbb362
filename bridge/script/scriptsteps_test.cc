/*
 * Checks the parsing of single step lines, of whole scripts, and of scripts read step by step.
 * Single lines go through tables of inputs and expected fields or error texts. The reader is held
 * against ParseScript: TakeAll drains it into a list that must equal the steps of the whole text,
 * once from a string and once from a temporary file under /tmp. The last test covers a line too
 * long for the reader.
 */
#include "bridge/script/scriptsteps.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace qm {
namespace {

using Kind = ScriptStep::Kind;

TEST(ScriptStepsTest, ParsesEachStep) {
  struct Case {
    const char* source;
    Kind kind;
    int16_t id;
    std::string text;
  };
  // An unquoted text keeps its trailing blank, and in "type 101  lead" the first blank ends the
  // number while the second belongs to the text. Quotes around @0 make it a plain text. A bare
  // number may be followed by blanks, and 0x190 is 400.
  const Case cases[] = {
      {"menu 100", Kind::kMenu, 100, ""},
      {"menu 0x190", Kind::kMenu, 400, ""},
      {"menu 100  ", Kind::kMenu, 100, ""},
      {"close", Kind::kClose, 0, ""},
      {"click 107", Kind::kClick, 107, ""},
      {"dblclick 103 A.CNT", Kind::kDblClick, 103, "A.CNT"},
      {"dblclick 103 My File.CNT ", Kind::kDblClick, 103, "My File.CNT "},
      {"dblclick 103 \"@0\"", Kind::kDblClick, 103, "@0"},
      {"dblclick 103 @x", Kind::kDblClick, 103, "@x"},
      {"type 108 C.CNT", Kind::kType, 108, "C.CNT"},
      {"type 108 \"B.CNT \"", Kind::kType, 108, "B.CNT "},
      {"type 108 \"\"", Kind::kType, 108, ""},
      {"type 108 ", Kind::kType, 108, ""},
      {"type 101 \"a\\tb\\\\\\x41\"", Kind::kType, 101, "a\tb\\A"},
      {"type 101  lead", Kind::kType, 101, " lead"},
      {"remove A.CNT", Kind::kRemove, 0, "A.CNT"},
      {"file sub dir/A.TXT", Kind::kFile, 0, "sub dir/A.TXT"},
      {"dump", Kind::kDump, 0, ""},
      {"yes", Kind::kYes, 0, ""},
      {"no", Kind::kNo, 0, ""},
      {"ok", Kind::kOk, 0, ""},
      {"cancel", Kind::kCancel, 0, ""},
      {"refuse", Kind::kRefuse, 0, ""},
  };
  // The line number 7 is arbitrary; it must come back unchanged. Steps without an identifier or a
  // text must show the defaults, 0 and "".
  for (const Case& c : cases) {
    ScriptStep step = ParseStep(c.source, 7);
    EXPECT_EQ(step.kind, c.kind) << c.source << ": " << step.problem;
    EXPECT_EQ(step.id, c.id) << c.source;
    EXPECT_EQ(step.text, c.text) << c.source;
    EXPECT_EQ(step.line, 7);
    EXPECT_EQ(step.source, c.source);
  }
}

TEST(ScriptStepsTest, ParsesNumbersOfPostIdleAndItemIndexes) {
  // The order is message, identifier, code. 0xF060 is 61536, which is -4000 in an int16_t, hence
  // the cast in the expected value.
  ScriptStep post = ParseStep("post 0x112 0xF060 -1", 1);
  ASSERT_EQ(post.kind, Kind::kPost) << post.problem;
  EXPECT_EQ(post.message, 0x112);
  EXPECT_EQ(post.id, static_cast<int16_t>(0xF060));
  EXPECT_EQ(post.code, -1);

  ScriptStep idle = ParseStep("idle 3", 1);
  ASSERT_EQ(idle.kind, Kind::kIdle);
  EXPECT_EQ(idle.count, 3);
  // Above 32767 the count passes through a negative int16_t and must come out whole.
  EXPECT_EQ(ParseStep("idle 40000", 1).count, 40000);

  ScriptStep item = ParseStep("dblclick 109 @2", 1);
  ASSERT_EQ(item.kind, Kind::kDblClick);
  EXPECT_TRUE(item.by_index);
  EXPECT_EQ(item.index, 2);
  EXPECT_FALSE(ParseStep("dblclick 109 \"@2\"", 1).by_index);
}

TEST(ScriptStepsTest, MalformedStepsSayWhatIsWrong) {
  struct Case {
    const char* source;
    const char* problem;
  };
  // "menu 70000" is past 65535, the largest 16-bit value. "idle -1" is a valid number refused for
  // its sign, and "type x y" fails at the identifier before its text is looked at.
  const Case cases[] = {
      {"frobnicate 1", "unknown step \"frobnicate\""},
      {"MENU 100", "unknown step \"MENU\""},
      {"menu", "expected an identifier"},
      {"menu abc", "expected an identifier (a 16-bit number), found \"abc\""},
      {"menu 70000", "found \"70000\""},
      {"menu 100 200", "unexpected text after the step menu"},
      {"close now", "unexpected text after the step close"},
      {"post 273 100", "expected a notification code"},
      {"idle -1", "expected a count of 0 or more"},
      {"type x y", "expected an identifier"},
      {"type 108 \"open", "expected '\"' to close the quoted text"},
      {"type 108 \"a\" b", "expected the end of the line after the quoted text"},
      {"remove", "expected a file name after remove"},
      {"file ", "expected a file name after file"},
  };
  for (const Case& c : cases) {
    ScriptStep step = ParseStep(c.source, 3);
    EXPECT_EQ(step.kind, Kind::kMalformed) << c.source;
    // A substring is enough, since most problems begin with the quoted step before the reason.
    EXPECT_NE(step.problem.find(c.problem), std::string::npos) << c.source << ": " << step.problem;
  }
}

TEST(ScriptStepsTest, ScriptSkipsBlankAndCommentLinesAndKeepsLineNumbers) {
  Script script = ParseScript("# a demo\n\n  menu 100\r\n   # indented comment\n\tfile A.TXT\nyes");
  ASSERT_EQ(script.steps.size(), 3u);
  EXPECT_EQ(script.steps[0].line, 3);
  EXPECT_EQ(script.steps[0].source, "menu 100");
  EXPECT_EQ(script.steps[1].line, 5);
  EXPECT_EQ(script.steps[1].text, "A.TXT");
  EXPECT_EQ(script.steps[2].line, 6);
  EXPECT_EQ(script.end_line, 7);
  EXPECT_EQ(ParseScript("yes\n").end_line, 2);
  EXPECT_TRUE(ParseScript("").steps.empty());
}

// A copy of what is compared of a step. It is needed because the reader reuses one step for each
// call of Next().
struct TakenStep {
  int line;
  std::string source;
  std::string problem;
  bool operator==(const TakenStep&) const = default;
};

// Copies each step before taking it. It stops when Next() gives null, which is when end_line()
// becomes valid.
std::vector<TakenStep> TakeAll(ScriptReader& reader) {
  std::vector<TakenStep> taken;
  while (const ScriptStep* step = reader.Next()) {
    taken.push_back({step->line, step->source, step->problem});
    reader.Take();
  }
  return taken;
}

// Read as the steps are taken, from a text or from a file, a script gives
// the steps ParseScript gives, line numbers and end included; lines cross
// the reader's blocks.
TEST(ScriptStepsTest, TheReaderGivesTheStepsOfTheWholeScript) {
  const std::string long_text(100000, 'a');
  // The long comment and its LF fill 65536 bytes, 16 blocks of 4096, so with full reads the next
  // line starts right on a block's edge. The last text has a first line of exactly kStepLimit
  // bytes, 9 for "type 101 " and the rest c, which is still allowed.
  const std::string texts[] = {
      "",
      "yes",
      "yes\n",
      "# a demo\n\n  menu 100\r\n   # indented comment\n\tfile A.TXT\nyes",
      "\n\n\nmenu 100\n\n",
      std::string(65535, '#') + "\ntype 108 " + std::string(65000, 'b') + "\nok\n",
      "type 101 " + std::string(kStepLimit - 9, 'c') + "\nok",
  };
  for (const std::string& text : texts) {
    // Shortened, as some texts run to many thousands of bytes.
    SCOPED_TRACE(text.substr(0, 30));
    const Script whole = ParseScript(text);
    std::vector<TakenStep> expected;
    for (const ScriptStep& step : whole.steps) {
      expected.push_back({step.line, step.source, step.problem});
    }
    // The braces matter: with parentheses this would declare a function.
    ScriptReader from_text{std::string(text)};
    EXPECT_EQ(TakeAll(from_text), expected);
    EXPECT_EQ(from_text.end_line(), whole.end_line);

    // A writable array, because mkstemp puts the real name in place of the X's; made anew for each
    // text.
    char path[] = "/tmp/qm_steps_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    // Writing left the offset at the end, and the reader starts wherever the descriptor stands.
    ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
    // The reader owns the descriptor from here on and closes it, so the test does not.
    ScriptReader from_file(fd);
    EXPECT_EQ(TakeAll(from_file), expected);
    EXPECT_EQ(from_file.end_line(), whole.end_line);
    std::remove(path);
  }
}

// A line beyond the longest step is one malformed step, quoted in part; the
// lines after it are read as usual.
TEST(ScriptStepsTest, ALineBeyondTheLongestStepIsMalformed) {
  ScriptReader reader("menu 100\ntype 108 " + std::string(3 * kStepLimit, 'x') + "\nok\nyes\n");
  ASSERT_NE(reader.Next(), nullptr);
  reader.Take();
  const ScriptStep* step = reader.Next();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->line, 2);
  EXPECT_EQ(step->kind, ScriptStep::Kind::kMalformed);
  EXPECT_NE(step->problem.find("longer than 65536 bytes"), std::string::npos) << step->problem;
  // About 245 bytes are expected: an excerpt of 203 and the words around it.
  EXPECT_LT(step->problem.size(), 300u);
  // The malformed step was looked at but not taken, so it counts along with ok and yes.
  EXPECT_EQ(reader.CountLeft(), 3u);
  EXPECT_EQ(reader.end_line(), 5);
}

}  // namespace
}  // namespace qm
