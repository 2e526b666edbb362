// The built quillmere driven through its script counterpart: a script of
// user actions in, console bytes, files, exit status and transcript out.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/process.h"
#include "testing/testing.h"

namespace {

namespace stdfs = std::filesystem;
using qm::testing::Files;
using qm::testing::ReadFile;
using qm::testing::SplitLines;

// What one run left behind. The status starts at -1, which no case here expects, so a Session that
// Run() never filled can't pass for a finished one.
struct Session {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> transcript;
};

// A fresh folder: the program runs in work/, beside its script and transcript.
class QuillmereTest : public ::testing::Test {
 protected:
  // create_directory makes a single level, so base_ has to exist already; the members below see to
  // that before SetUp() runs.
  void SetUp() override { stdfs::create_directory(work()); }

  stdfs::path work() const { return base_ / "work"; }

  void Put(const Files& files) const {
    for (const auto& [name, bytes] : files) {
      const stdfs::path path = work() / name;
      // Names may carry folders, as "my.texts/T.TXT" does, and the write needs those folders to be
      // there first.
      stdfs::create_directories(path.parent_path());
      qm::testing::WriteFile(path, bytes);
    }
  }

  // Runs `script` with the transcript beside it, or in `transcript_file` when
  // that names a file.
  Session Run(const std::string& script, const std::vector<std::string>& args = {},
              const stdfs::path& transcript_file = {}) const {
    // Script and default transcript lie in base_, outside the program's working folder, so they
    // can't turn up in its file lists or in a count of what work/ holds.
    const stdfs::path script_path = base_ / "script";
    const stdfs::path transcript_path =
        transcript_file.empty() ? base_ / "transcript" : transcript_file;
    qm::testing::WriteFile(script_path, script);

    qm::testing::Command command;
    command.program = QUILLMERE_PATH;
    command.args = args;
    command.folder = work().string();
    command.env = {"QLM_SCRIPT=" + script_path.string(),
                   "QLM_TRANSCRIPT=" + transcript_path.string()};
    const qm::testing::ProgramRun run = qm::testing::RunProgram(command);
    Session session;
    session.status = run.status;
    session.out = run.out;
    session.err = run.err;
    const std::string transcript = ReadFile(transcript_path);
    // Each view is copied into a string of its own, because the Session returned outlives the
    // local text that was split.
    for (std::string_view line : SplitLines(transcript)) session.transcript.emplace_back(line);
    return session;
  }

 private:
  // Keep scratch_ ahead of base_: members are initialised in the order they are declared, and
  // base_ takes its path from scratch_.
  qm::testing::ScratchFolder scratch_{"quillmere_test"};
  const stdfs::path base_ = scratch_.path();
};

// One session: the files before, the script, and what must come of it.
struct SessionCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold just
  // letters, digits and underscores.
  const char* name;
  Files before;
  std::string script;
  // 0 follows a yes to the goodbye box, 1 the check for fewer than two lines, 2 a no in the error
  // box, 3 a refused connection and 4 a script error. Runs treats 3 apart when it checks standard
  // error.
  int status;
  std::string out;
  std::string err_begins;               // "" when standard error must stay empty
  std::vector<std::string> transcript;  // lines that must appear, in this order
  std::vector<std::string> never;       // beginnings of lines that must not appear
  // Compared byte for byte after the run. A file that the program leaves but the case doesn't list
  // goes unnoticed unless it is named in `absent`.
  Files after;
  // Names that must not exist in work/ afterwards. For my.texts/T.TXT these are T.CNT, the result
  // with its folder lost, and my.CNT, the path cut at its first dot.
  std::vector<std::string> absent;
};

// GoogleTest finds this by argument lookup, so it must stay in SessionCase's namespace; without it
// a failure would print the parameter as raw bytes.
void PrintTo(const SessionCase& c, std::ostream* os) {
  *os << c.name;
}

// The parentheses matter: with braces the two values would be taken as a list of characters and
// give a string of two blanks. This string and kAB must also stay above kSessions, which copies
// them while the file's globals are initialised in order.
const std::string kBlanks32(32, ' ');
const char* const kAdded = "Got to NbLine%<5 IF Statement\r\n";
// Merged, these give THE 3 + 2 = 5, CAT 1 and DOG 4, which is the C.CNT that the merge case
// expects, in alphabetical order.
const Files kAB = {{"A.CNT", "THE, 3\r\nCAT, 1\r\n"}, {"B.CNT", "THE, 2\r\nDOG, 4\r\n"}};
// Stops short of the result so that a case can append the answer: " -> 7" after a no, which keeps
// the session going, and " -> 6" after a yes, which ends it.
const char* const kGoodbye =
    R"(MessageBox(0, "Do you really want to end Quillmere?", "Goodbye Message", 8196))";

// Script lines count from 1, comments included, so in the first case "menu 100" is reported as "#
// 2:" and the dump as "# 11:". Its text gives 4 words, 2 of them different: the three spellings of
// "the" fall together as THE, 3, cat adds one, and the line that begins with an apostrophe adds
// nothing. T.CNT then lists THE before CAT, while the sorted T.BNT has CAT first.
const SessionCase kSessions[] = {
    {"CountSortTotalsViewAndExit",
     {{"T.TXT", "the The THE\r\ncat\r\n'not counted\r\n"}},
     "# count, sort, totals and view, then exit\n"
     "menu 100\nfile T.TXT\nok\n"
     "menu 200\n"
     "menu 300\nok\n"
     "menu 600\nfile T.BNT\nok\n"
     "dump\n"
     "close\nno\n"
     "menu 500\nyes\n",
     0,
     "Total Number of Words=  4 \r\nNumber of Different Words is=  2 \r\n"
     "T.CNT\r\nTotal number of words=  4 \r\nNumber of different words=  2 \r\n"
     "Total number of words=  4 \r\nNumber of different words=  2 \r\n",
     "",
     {R"(BridgeOpen("QLM", 1))", R"(CreateWindow("Quillmere", 0, 0, 639, 479) -> 1)",
      "# 2: menu 100", "BridgePeekMessage() -> 273, 100, 0",
      R"(MessageBox(0, "Total Number of Words=  4\rNumber of Distinct Words=  2", "Word Count", 8192) -> 1)",
      "# 11: dump", R"(Control(101) = "T.BNT")", R"(Control(103) = ["CAT, 1", "THE, 3"])",
      R"(Control(109) = [])", "BridgePeekMessage() -> 274, 61536, 0",
      std::string(kGoodbye) + " -> 7", "BridgePeekMessage() -> 273, 500, 0",
      std::string(kGoodbye) + " -> 6", "BridgeClose()"},
     {},
     {{"T.CNT", "THE, 3 \r\nCAT, 1 \r\n"}, {"T.BNT", "CAT, 1\r\nTHE, 3\r\n"}},
     {}},
    {"ChosenFileInAFolderWithADot",
     {{"my.texts/T.TXT", "one two two\r\n"}},
     "menu 100\nfile my.texts/T.TXT\nok\nmenu 300\nok\nclose\nyes\n",
     0,
     "Total Number of Words=  3 \r\nNumber of Different Words is=  2 \r\n"
     "T.CNT\r\nTotal number of words=  3 \r\nNumber of different words=  2 \r\n",
     "",
     {},
     {},
     {{"my.texts/T.CNT", "ONE, 1\r\nTWO, 2\r\n"}},
     {"T.CNT", "my.CNT"}},
    {"MergeSelectionThenClose",
     kAB,
     "menu 400\ndblclick 103 A.CNT\ndblclick 103 B.CNT\ndump\n"
     "type 108 C.CNT\nclick 107\nyes\nyes\nyes\n"
     "click 110\ndump\nclose\nyes\n",
     0,
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + " A.CNT B.CNT /C.CNT\r\n",
     "",
     {R"(Control(101) = "*.CNT")", R"(Control(103) = ["A.CNT", "B.CNT"])",
      R"(Control(109) = ["A.CNT", "B.CNT"])",
      R"(MessageBox(0, "Interesting FileName=A.CNT", "Find the Problem", 8196) -> 6)",
      R"(MessageBox(0, "Interesting FileName=B.CNT", "Find the Problem", 8196) -> 6)",
      R"(MessageBox(0, "Interesting FileName=C.CNT| 5", "The Output File Observer", 8196) -> 6)",
      "Control(101) = \"" + kBlanks32 + "\"", R"(Control(103) = [])",
      "Control(108) = \"" + kBlanks32 + "\"", R"(Control(109) = [])", "BridgeClose()"},
     {},
     {{"C.CNT", "CAT, 1 \r\nDOG, 4 \r\nTHE, 5 \r\n"}},
     {}},
    {"MergeOfADeletedFileEndsAfterTheErrorBox",
     kAB,
     "menu 400\ndblclick 103 A.CNT\ndblclick 103 B.CNT\nremove B.CNT\n"
     "type 108 C.CNT\nclick 107\nyes\nyes\nno\n",
     2,
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + "Error 53  Occurred\r\n",
     "",
     {R"(MessageBox(0, "Interesting FileName=B.CNT", "Find the Problem", 8196) -> 6)",
      R"(MessageBox(0, "Error= 53 Occurred at Line  101", "Error Box", 8196) -> 7)"},
     {"BridgeClose("},
     {},
     {"C.CNT", "B.CNT"}},
    {"CheckLineEndsTheProgram",
     {{"ONE.CNT", "X, 1\r\n"}},
     "menu 600\nfile ONE.CNT\nok\nmenu 200\n",
     1,
     "Total number of words=  1 \r\nNumber of different words=  1 \r\n"
     "File has less than two lines.\r\n",
     "",
     {},
     {"BridgeClose("},
     {{"ONE.BNT", "X, 1\r\n"}, {"ONE.CNT", "X, 1\r\n"}},
     {}},
    {"WithdrawnDialogTakesNoInput",
     {{"A.CNT", "X, 1\r\n"}},
     "type 108 X.CNT\nclick 110\ndblclick 103 @0\nmenu 400\ndump\nclick 110\nclose\nyes\n",
     0,
     "",
     "",
     {"# 5: dump", R"(Control(103) = ["A.CNT"])", R"(Control(108) = "")", R"(Control(109) = [])",
      "BridgeClose()"},
     {},
     {},
     {}},
    {"RefusedConnection",
     {},
     "refuse\n",
     3,
     "",
     "",  // checked below: one line
     {},
     {"CreateWindow("},
     {},
     {}},
    {"ScriptErrorWhileABoxWaits",
     {},
     "menu 500\nmenu 100\n",
     4,
     "",
     "script line 2:",
     {},
     {},
     {},
     {}},
};

// Every case gets a fixture object of its own, and with it a fresh folder, so no case sees
// another's files.
class SessionTest : public QuillmereTest, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(SessionTest, Runs) {
  const SessionCase& c = GetParam();
  Put(c.before);
  const Session s = Run(c.script);
  EXPECT_EQ(s.status, c.status);
  EXPECT_EQ(s.out, c.out);
  // This must be asked before err_begins: the refused case leaves that empty, and the next branch
  // would then demand a silent standard error. The wording is left open; just its length of one
  // line is held.
  if (c.status == 3) {
    EXPECT_EQ(SplitLines(s.err).size(), 1u) << s.err;
  } else if (c.err_begins.empty()) {
    EXPECT_EQ(s.err, "");
  } else {
    // rfind from position 0 can match at the very start and nowhere else, so this is a test for
    // the beginning.
    EXPECT_EQ(s.err.rfind(c.err_begins, 0), 0u) << s.err;
    EXPECT_EQ(SplitLines(s.err).size(), 1u) << s.err;
  }
  // `at` moves forward through the transcript and never back, which enforces the order while
  // letting other lines stand between. It rests on the line just matched, so the same line listed
  // twice running is met by one occurrence. After a missing line it stays at the end and the later
  // ones fail as well; the first failure is the one to read.
  size_t at = 0;
  for (const std::string& line : c.transcript) {
    while (at < s.transcript.size() && s.transcript[at] != line) ++at;
    EXPECT_LT(at, s.transcript.size()) << "not in the transcript, in its place: " << line;
  }
  // Beginnings are enough here because a transcript line goes on with arguments and a result:
  // "CreateWindow(" rules out the call whatever it was given.
  for (const std::string& start : c.never) {
    for (const std::string& line : s.transcript) EXPECT_NE(line.rfind(start, 0), 0u) << line;
  }
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(ReadFile(work() / name), bytes) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(stdfs::exists(work() / name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Quillmere, SessionTest, ::testing::ValuesIn(kSessions),
                         [](const auto& test) { return std::string(test.param.name); });

// The transcript replaces only an empty file or an earlier transcript; over
// any other file the program ends at once with status 3 and one line, and
// the file stays as it was.
TEST_F(QuillmereTest, TheTranscriptReplacesOnlyATranscript) {
  // Two lines in the form the program itself writes. The cases below put something ahead of them
  // to show which openings still pass for a transcript.
  const std::string earlier = "BridgeOpen(\"QLM\", 1)\nBridgeStatus() -> 0\n";
  struct {
    const char* name;
    std::string before;
    bool replaced;
  } const kCases[] = {
      {"an empty file", "", true},
      {"an earlier transcript", earlier, true},
      {"the transcript of a refused connection", "# 1: refuse\n" + earlier, true},
      {"a text", "the cat saw the other cat\r\n", false},
      {"a count file", "CAT, 2\r\nTHE, 2\r\n", false},
      {"a file that names BridgeOpen( later", "notes\n" + earlier, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // All the cases share one fixture, so files left by an earlier one would upset the count of
    // entries below. remove_all takes the folder too, hence its new creation.
    stdfs::remove_all(work());
    stdfs::create_directory(work());
    const stdfs::path transcript = work() / "T.TXT";
    Put({{"T.TXT", c.before}});
    // The script counts the very file named as the transcript. Had a refused run gone on
    // regardless, its count would show as output or as a second file in work/.
    const Session s = Run("menu 100\nfile T.TXT\nok\nmenu 500\nyes\n", {}, transcript);
    if (c.replaced) {
      EXPECT_EQ(s.status, 0) << s.err;
      EXPECT_EQ(s.transcript.front(), R"(BridgeOpen("QLM", 1))");
      EXPECT_EQ(s.transcript.back(), "BridgeClose()");
    } else {
      EXPECT_EQ(s.status, 3);
      EXPECT_EQ(s.err, "quillmere: cannot write the transcript \"" + transcript.string() +
                           "\" named by QLM_TRANSCRIPT: it is neither empty nor a transcript, "
                           "and is left as it was\n");
      EXPECT_EQ(s.out, "");
      EXPECT_EQ(ReadFile(transcript), c.before);
      EXPECT_EQ(std::distance(stdfs::directory_iterator(work()), {}), 1);  // nothing counted
    }
  }
}

// In a sticky folder that everyone may write, a transcript file planted by
// another user (neither the caller nor the folder's owner) is refused, even
// an empty one: status 3, one line, the file as it was.
TEST_F(QuillmereTest, APlantedTranscriptIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a file as another user needs the superuser";
  const stdfs::path transcript = work() / "SESSION.LOG";
  // Empty on purpose: the previous test shows that an empty file is accepted as such, so a refusal
  // here must come from the ownership and the folder's mode.
  Put({{"SESSION.LOG", ""}});
  ASSERT_EQ(chown(transcript.c_str(), 4242, 4343), 0);
  ASSERT_EQ(chmod(transcript.c_str(), 0666), 0);
  // Set explicitly, since the mode that create_directory gives is cut by the umask and has no
  // sticky bit.
  ASSERT_EQ(chmod(work().c_str(), 01777), 0);
  const Session s = Run("menu 500\nyes\n", {}, transcript);
  EXPECT_EQ(s.status, 3);
  EXPECT_EQ(s.err, "quillmere: cannot write the transcript \"" + transcript.string() +
                       "\" named by QLM_TRANSCRIPT: it belongs to another user, in a folder "
                       "that everyone may write\n");
  EXPECT_EQ(ReadFile(transcript), "");
  // The word struct is needed because the function stat hides the type of the same name. The owner
  // is checked as well as the contents: an empty file removed and made anew would read the same
  // but belong to the caller.
  struct stat status {};
  ASSERT_EQ(stat(transcript.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4242u);
}

TEST_F(QuillmereTest, HelpAndVersionAnswerWithoutAnyWindow) {
  struct {
    const char* arg;
    const char* begins;
  } const kCases[] = {{"--help", "Usage: quillmere\n"}, {"--version", "quillmere (Quillmere) "}};
  for (const auto& c : kCases) {
    // This script would end a normal session with status 0 too, so the status alone proves little;
    // the empty transcript is what shows that no session was started.
    const Session s = Run("menu 500\nyes\n", {c.arg});
    EXPECT_EQ(s.status, 0) << c.arg;
    // Just the beginning is compared, which leaves the version number and the rest of the help
    // free to change.
    EXPECT_EQ(s.out.rfind(c.begins, 0), 0u) << s.out;
    EXPECT_TRUE(s.transcript.empty()) << c.arg;
  }
}

}  // namespace
