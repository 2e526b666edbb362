// Scenarios of quillmere against the tests' bridge: what the user does, and
// every bridge call, console line, file and exit status that follows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/fakebridge.h"
#include "shell/shell.h"
#include "shell/shellstate.h"
#include "text/console.h"
#include "text/errors.h"

namespace qm::testing {
namespace {

using Files = std::map<std::string, std::string>;
using Calls = std::vector<std::string>;

const std::string kBlanks32(32, ' ');

const Calls kStartUp = {
    R"(BridgeOpen("QLM", 1))",
    R"(BridgeStatus() -> 0)",
    R"(CreateWindow("Quillmere", 0, 0, 639, 479) -> 1)",
    R"(OpenResourceScript("QMMENU.RC") -> 2)",
    R"(LoadMenuFromScript(2, 0, "MainMenu") -> 3)",
    R"(SetMenu(3))",
    R"(OpenResourceScript("qmmndlg.rc") -> 4)",
    R"(CreateDialogFromScript(4, "MAINDLG") -> 5)",
    R"(SetDialogAvailable(5, 0))",
    R"(GetDlgItem(5, 101) -> 1101)",
    R"(GetDlgItem(5, 103) -> 1103)",
    R"(GetDlgItem(5, 107) -> 1107)",
    R"(GetDlgItem(5, 110) -> 1110)",
    R"(GetDlgItem(5, 108) -> 1108)",
    R"(GetDlgItem(5, 109) -> 1109)",
    R"(GetDlgItem(5, 111) -> 1111)",
};

const std::string kCountDialog =
    R"(GetOpenFileName(0, "Filter 1 $.TXT $.BAK |*.TXT *.BAK | Filter 2 $.C $.DOC $.BAK|*.C *.DOC *.BAK", "CFilter 1 $.TXT $.BAK |*.TXT *.BAK", 0, ")" +
    kBlanks32 + R"(", 64, "", "C\\", "Get ASCII Test File to Count", 0, ""))";
const std::string kViewDialog =
    R"(GetOpenFileName(0, "Filter 1 $.CNT $.BNT |*.CNT *.BNT", "CFilter 1 $.CNT $.BNT |*.CNT *.BNT", 0, ")" +
    kBlanks32 + R"(", 64, "", "C\\", "Get Alpha File", 0, ""))";

const std::string kGoodbye =
    R"(MessageBox(0, "Do you really want to end Quillmere?", "Goodbye Message", 8196))";

// The text T.TXT: four words, two of them distinct, and a comment line.
const Files kText = {{"T.TXT", "the The THE\r\ncat\r\n'not counted\r\n"}};
const char* const kTextCounted =
    "Total Number of Words=  4 \r\nNumber of Different Words is=  2 \r\n";
const char* const kTextBox =
    R"(MessageBox(0, "Total Number of Words=  4\rNumber of Distinct Words=  2", "Word Count", 8192) -> 1)";

// Two count files to merge, and what merging them gives.
const Files kAB = {{"A.CNT", "THE, 3\r\nCAT, 1\r\n"}, {"B.CNT", "THE, 2\r\nDOG, 4\r\n"}};
const char* const kMerged = "CAT, 1 \r\nDOG, 4 \r\nTHE, 5 \r\n";

const char* const kAdded = "Got to NbLine%<5 IF Statement\r\n";

struct ShellRun {
  int status = -1;
  std::string console;
  FakeRecord record;
};

// The calls made while the n-th delivered message (from 1) was handled.
Calls Turn(const ShellRun& run, int n) {
  const Calls& calls = run.record.calls;
  int seen = 0;
  Calls turn;
  for (const std::string& call : calls) {
    if (call.rfind("BridgePeekMessage() ->", 0) == 0) {
      if (++seen > n) break;
      continue;
    }
    if (seen == n) turn.push_back(call);
  }
  return turn;
}

bool Called(const ShellRun& run, const std::string& call) {
  for (const std::string& c : run.record.calls) {
    if (c == call) return true;
  }
  return false;
}

// Each test runs in a fresh folder of its own.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetConsoleWidth(0);
    home_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "shell_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }

  static void Put(const Files& files) {
    for (const auto& [name, bytes] : files) {
      std::ofstream(name, std::ios::binary) << bytes;
    }
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static ShellRun Run(const std::vector<FakeStep>& steps, bool refuse = false) {
    ShellRun run;
    const FakeOpener opener{std::deque<FakeStep>(steps.begin(), steps.end()), &run.record, refuse};
    ::testing::internal::CaptureStdout();
    run.status = RunQuillmere(opener);
    run.console = ::testing::internal::GetCapturedStdout();
    return run;
  }

  // The steps, then the close request answered with Yes.
  static std::vector<FakeStep> ThenExit(std::vector<FakeStep> steps) {
    steps.push_back(CloseWindow());
    steps.push_back(Yes());
    return steps;
  }

 private:
  std::filesystem::path home_;
  std::filesystem::path folder_;
};

TEST_F(ShellTest, StartsUpAndEndsOnlyAfterYes) {
  // Idle polls, unknown commands, other messages and a No change nothing;
  // the exit command and closing the window ask the same question.
  const ShellRun run = Run({Idle(3), Post(WM_COMMAND, 700), Post(0x0200, 0),
                            Post(WM_SYSCOMMAND, static_cast<int16_t>(0xF020)), CloseWindow(), No(),
                            Idle(1), Menu(IDM_EXIT), No(), Menu(IDM_EXIT), Yes()});
  Calls expected = kStartUp;
  expected.insert(expected.end(), {
                                      "BridgePeekMessage() -> 273, 700, 0",
                                      "BridgePeekMessage() -> 512, 0, 0",
                                      "BridgePeekMessage() -> 274, 61472, 0",
                                      "BridgePeekMessage() -> 274, 61536, 0",
                                      kGoodbye + " -> 7",
                                      "BridgePeekMessage() -> 273, 500, 0",
                                      kGoodbye + " -> 7",
                                      "BridgePeekMessage() -> 273, 500, 0",
                                      kGoodbye + " -> 6",
                                      "BridgeClose()",
                                  });
  EXPECT_EQ(run.record.calls, expected);
  EXPECT_EQ(run.record.yields, 4);
  EXPECT_EQ(run.record.unused_steps, 0u);
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.status, kStatusSuccess);
}

TEST_F(ShellTest, RefusedConnectionEndsBeforeAnyWindow) {
  const ShellRun run = Run({Menu(IDM_EXIT), Yes()}, /*refuse=*/true);
  EXPECT_EQ(run.record.calls, (Calls{R"(BridgeOpen("QLM", 1))", "BridgeStatus() -> 1"}));
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.status, kStatusNoConnection);
}

// A run that ends with Yes to the exit question: the calls of some turns,
// the whole console, the files written, and the work dialog at the end.
struct CommandCase {
  const char* name;
  Files before;
  std::vector<FakeStep> steps;  // the close request and Yes follow
  std::map<int, Calls> turns;
  std::string console;
  Files after;                           // files that must hold these bytes
  std::map<int16_t, std::string> edits;  // edit texts at the end
  std::map<int16_t, Calls> lists;        // list items at the end
};

const CommandCase kCommandCases[] = {
    {"CountListsTheNewCountFile",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok()},
     {{1,
       {kCountDialog + R"( -> "T.TXT")", "BridgeStatus() -> 0", R"(SetWindowText(1101, "T.CNT"))",
        kTextBox, "ListBoxResetContent(1103)", R"(ListBoxAddString(1103, "CAT, 1") -> 0)",
        R"(ListBoxAddString(1103, "THE, 3") -> 1)"}}},
     kTextCounted,
     {{"T.CNT", "CAT, 1\r\nTHE, 3\r\n"}},
     {{IDC_PATTERN, "T.CNT"}},
     {{IDC_FILES, {"CAT, 1", "THE, 3"}}}},
    {"SortOrdersTheCurrentCountFileByFrequency",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Menu(IDM_SORT)},
     {{2,
       {"EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "T.CNT"))", "ListBoxResetContent(1103)",
        R"(ListBoxAddString(1103, "THE, 3 ") -> 0)", R"(ListBoxAddString(1103, "CAT, 1 ") -> 1)"}}},
     kTextCounted,
     {{"T.CNT", "THE, 3 \r\nCAT, 1 \r\n"}, {"T.BNT", "CAT, 1\r\nTHE, 3\r\n"}},
     {},
     {{IDC_FILES, {"THE, 3 ", "CAT, 1 "}}}},
    {"TotalsOfTheCurrentCountFile",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Menu(IDM_TOTALS), Ok()},
     {{2, {kTextBox}}},
     std::string(kTextCounted) +
         "T.CNT\r\nTotal number of words=  4 \r\nNumber of different words=  2 \r\n",
     {},
     {},
     {}},
    {"TotalsWithoutACountFileWritesAnEmptyLine",
     {},
     {Menu(IDM_TOTALS), Menu(IDM_SORT)},
     {{1, {}}, {2, {}}},
     "\r\n",
     {},
     {},
     {}},
    {"ViewListsEveryLineThenShowsTheTotals",
     {{"V.CNT", "'made by hand\r\nA, 2\r\nB, 5\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("V.CNT"), Ok(), Menu(IDM_TOTALS), Ok()},
     {{1,
       {kViewDialog + R"( -> "V.CNT")", "BridgeStatus() -> 0", "EditSetSel(1101, 0, 32)",
        R"(EditReplaceSel(1101, "V.CNT"))", "ListBoxResetContent(1103)",
        R"(ListBoxAddString(1103, "'made by hand") -> 0)", R"(ListBoxAddString(1103, "A, 2") -> 1)",
        R"(ListBoxAddString(1103, "B, 5") -> 2)",
        R"(MessageBox(0, "Total Number of Words=  7\rNumber of Distinct Words=  2", "Word Count", 8192) -> 1)"}}},
     "Total number of words=  7 \r\nNumber of different words=  2 \r\n"
     "V.CNT\r\nTotal number of words=  7 \r\nNumber of different words=  2 \r\n",
     {},
     {{IDC_PATTERN, "V.CNT"}},
     {}},
    {"SortAfterViewingABackupWritesTheCountFile",
     {{"V.BNT", "A, 1\r\nB, 4\r\nC, 2\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("V.BNT"), Ok(), Menu(IDM_SORT), Menu(IDM_TOTALS), Ok()},
     {{2,
       {"EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "V.BNT"))", "ListBoxResetContent(1103)",
        R"(ListBoxAddString(1103, "A, 1") -> 0)", R"(ListBoxAddString(1103, "B, 4") -> 1)",
        R"(ListBoxAddString(1103, "C, 2") -> 2)"}}},
     "Total number of words=  7 \r\nNumber of different words=  3 \r\n"
     "V.BNT\r\nTotal number of words=  7 \r\nNumber of different words=  3 \r\n",
     {{"V.BNT", "A, 1\r\nB, 4\r\nC, 2\r\n"}, {"V.CNT", "B, 4 \r\nC, 2 \r\nA, 1 \r\n"}},
     {},
     {}},
    {"CancelledDialogsAndNoKeepTheCurrentCountFile",
     {{"V.CNT", "A, 2\r\nB, 5\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("V.CNT"), Ok(), Menu(IDM_COUNT), CancelDialog(), Menu(IDM_VIEW),
      CancelDialog(), CloseWindow(), No(), Menu(IDM_TOTALS), Ok()},
     {{2, {kCountDialog + " -> cancelled", "BridgeStatus() -> 1"}},
      {3, {kViewDialog + " -> cancelled", "BridgeStatus() -> 1"}}},
     "Total number of words=  7 \r\nNumber of different words=  2 \r\n"
     "V.CNT\r\nTotal number of words=  7 \r\nNumber of different words=  2 \r\n",
     {},
     {{IDC_PATTERN, "V.CNT"}},
     {{IDC_FILES, {"A, 2", "B, 5"}}}},
    {"MergeSelectionAddsMergesAndCloses",
     kAB,
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), DblClick(IDC_FILES, "B.CNT"),
      Type(IDC_OUTPUT, "C.CNT"), Click(IDC_MERGE), Yes(), No(), Yes(), Click(IDC_CLOSE)},
     {{1,
       {"SetDialogAvailable(5, 1)", "ListBoxResetContent(1103)", "ListBoxResetContent(1109)",
        "EditSetSel(1108, 0, 32)", "EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "*.CNT"))",
        R"(ListBoxDir(1103, "*.CNT", 0))"}},
      {2,
       {"ListBoxInfo(1103) -> first 0, count 2, selected 0",
        R"(ListBoxGetText(1103, 0) -> "A.CNT", 5)",
        "ListBoxInfo(1109) -> first 0, count 0, selected -1",
        R"(ListBoxAddString(1109, "A.CNT") -> 0)"}},
      {4,
       {R"(GetWindowText(1108) -> "C.CNT", 5)",
        "ListBoxInfo(1109) -> first 0, count 2, selected -1",
        R"(ListBoxGetText(1109, 0) -> "A.CNT", 5)", R"(ListBoxGetText(1109, 1) -> "B.CNT", 5)",
        R"(MessageBox(0, "Interesting FileName=A.CNT", "Find the Problem", 8196) -> 6)",
        R"(MessageBox(0, "Interesting FileName=B.CNT", "Find the Problem", 8196) -> 7)",
        R"(MessageBox(0, "Interesting FileName=C.CNT| 5", "The Output File Observer", 8196) -> 6)"}},
      {5,
       {"SetDialogAvailable(5, 0)", "RefreshWindow(1)", "ListBoxResetContent(1103)",
        "ListBoxResetContent(1109)", "SetWindowText(1101, \"" + kBlanks32 + "\")",
        "SetWindowText(1108, \"" + kBlanks32 + "\")"}}},
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + " A.CNT B.CNT /C.CNT\r\n",
     {{"C.CNT", kMerged}},
     {{IDC_PATTERN, kBlanks32}, {IDC_OUTPUT, kBlanks32}},
     {{IDC_FILES, {}}, {IDC_SELECTED, {}}}},
    {"SixthFileIsRefusedAndRemovalFreesAPlace",
     {{"A.CNT", "X, 1\r\n"},
      {"B.CNT", "X, 1\r\n"},
      {"C.CNT", "X, 1\r\n"},
      {"D.CNT", "X, 1\r\n"},
      {"E.CNT", "X, 1\r\n"}},
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), DblClick(IDC_FILES, "B.CNT"),
      DblClick(IDC_FILES, "C.CNT"), DblClick(IDC_FILES, "D.CNT"), DblClick(IDC_FILES, "E.CNT"),
      DblClick(IDC_FILES, "A.CNT"), Ok(), DblClick(IDC_SELECTED, "C.CNT"),
      DblClick(IDC_FILES, "A.CNT"), Type(IDC_OUTPUT, "  M.CNT  "), Click(IDC_MERGE), Yes(), Yes(),
      Yes(), Yes(), Yes(), Yes(), Click(IDC_CLOSE)},
     {{7,
       {"ListBoxInfo(1103) -> first 0, count 5, selected 0",
        R"(ListBoxGetText(1103, 0) -> "A.CNT", 5)",
        "ListBoxInfo(1109) -> first 0, count 5, selected -1",
        R"(MessageBox(0, "Only 5 files can be merged at a time!", "Informative Message", 8192) -> 1)"}},
      {8,
       {"ListBoxInfo(1109) -> first 0, count 5, selected 2",
        R"(ListBoxGetText(1109, 2) -> "C.CNT", 5)", "ListBoxDeleteString(1109, 2)"}}},
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + "C.CNT\r\n" + kAdded + "D.CNT\r\n" +
         kAdded + "E.CNT\r\n" + kAdded + "A.CNT\r\n" + "C.CNT\r\n" + "A.CNT\r\n" + kAdded +
         " A.CNT B.CNT D.CNT E.CNT A.CNT /M.CNT\r\n",
     {{"M.CNT", "X, 5 \r\n"}},
     {},
     {}},
    {"EmptyOutputNameDoesNothingAndOtherCommandsAreDropped",
     {{"A.CNT", "X, 1\r\n"}},
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), Type(IDC_OUTPUT, "   "), Click(IDC_MERGE),
      Menu(IDM_EXIT), CloseWindow(), Menu(IDM_COUNT), Post(WM_COMMAND, IDC_FILES, 1),
      Post(WM_COMMAND, IDC_SELECTED, 1), Click(IDC_CLOSE), Menu(IDM_TOTALS)},
     {{3, {R"(GetWindowText(1108) -> "   ", 3)"}},
      {4, {}},
      {5, {}},
      {6, {}},
      {7, {}},
      {8, {}},
      {10, {}}},
     std::string("A.CNT\r\n") + kAdded + "\r\n",
     {},
     {},
     {}},
    {"ListAgainUsesThePatternAsTyped",
     {{"A.CNT", "X, 1\r\n"}, {"A.BNT", "X, 1\r\n"}, {"b.bnt", "X, 1\r\n"}},
     {Menu(IDM_MERGE), Type(IDC_PATTERN, "*.bnt"), Click(IDC_LIST), DblClick(IDC_FILES, "b.bnt"),
      Click(IDC_CLOSE)},
     {{2,
       {R"(GetWindowText(1101) -> "*.bnt", 5)", "ListBoxResetContent(1103)",
        R"(ListBoxDir(1103, "*.bnt", 0))"}}},
     std::string("*.bnt\r\nb.bnt\r\n") + kAdded,
     {},
     {},
     {}},
    {"EverySelectionStartsAfreshAndTheOutputKeepsItsBlanks",
     {{"A.CNT", "X, 1\r\n"}},
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), Click(IDC_CLOSE), Menu(IDM_MERGE),
      Click(IDC_MERGE), Click(IDC_CLOSE)},
     {{4,
       {"SetDialogAvailable(5, 1)", "ListBoxResetContent(1103)", "ListBoxResetContent(1109)",
        "EditSetSel(1108, 0, 32)", "EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "*.CNT"))",
        R"(ListBoxDir(1103, "*.CNT", 0))"}},
      {5, {"GetWindowText(1108) -> \"" + kBlanks32 + "\", 32"}}},
     std::string("A.CNT\r\n") + kAdded,
     {},
     {},
     {}},
};

void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandTest : public ShellTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, Runs) {
  const CommandCase& c = GetParam();
  Put(c.before);
  const ShellRun run = Run(ThenExit(c.steps));
  for (const auto& [n, calls] : c.turns) EXPECT_EQ(Turn(run, n), calls) << "turn " << n;
  EXPECT_EQ(run.console, c.console);
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(Read(name), bytes) << name;
  for (const auto& [id, text] : c.edits) EXPECT_EQ(run.record.edits.at(id), text) << id;
  for (const auto& [id, items] : c.lists) EXPECT_EQ(run.record.lists.at(id), items) << id;
  EXPECT_EQ(run.record.unused_steps, 0u);
  EXPECT_TRUE(Called(run, "BridgeClose()"));
  EXPECT_EQ(run.status, kStatusSuccess);
}

INSTANTIATE_TEST_SUITE_P(Shell, CommandTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& test) { return std::string(test.param.name); });

// A run that a check line or an error ends: the last turn's calls, the
// console, the status; the connection is not closed.
struct EndingCase {
  const char* name;
  Files before;
  std::vector<FakeStep> steps;
  Calls last_turn;
  std::string console;
  int status;
  Files after;
  std::vector<std::string> absent;  // files that must not exist
};

const std::vector<FakeStep> kMergeWithBDeleted = {Menu(IDM_MERGE),
                                                  DblClick(IDC_FILES, "A.CNT"),
                                                  DblClick(IDC_FILES, "B.CNT"),
                                                  Remove("B.CNT"),
                                                  Type(IDC_OUTPUT, "C.CNT"),
                                                  Click(IDC_MERGE),
                                                  Yes(),
                                                  Yes()};

std::vector<FakeStep> With(std::vector<FakeStep> steps, std::initializer_list<FakeStep> more) {
  steps.insert(steps.end(), more);
  return steps;
}

const Calls kMergeWithBDeletedTurn = {
    R"(GetWindowText(1108) -> "C.CNT", 5)",
    "ListBoxInfo(1109) -> first 0, count 2, selected -1",
    R"(ListBoxGetText(1109, 0) -> "A.CNT", 5)",
    R"(ListBoxGetText(1109, 1) -> "B.CNT", 5)",
    R"(MessageBox(0, "Interesting FileName=A.CNT", "Find the Problem", 8196) -> 6)",
    R"(MessageBox(0, "Interesting FileName=B.CNT", "Find the Problem", 8196) -> 6)",
};

Calls WithCall(Calls calls, const std::string& call) {
  calls.push_back(call);
  return calls;
}

const EndingCase kEndingCases[] = {
    {"NoWordsFound",
     {{"N.TXT", "123 456\r\n!! 7.5\r\n"}},
     {Menu(IDM_COUNT), ChooseFile("N.TXT")},
     {kCountDialog + R"( -> "N.TXT")", "BridgeStatus() -> 0"},
     "No Words Found\r\n",
     kStatusCheckLine,
     {},
     {"N.CNT"}},
    {"SortOfAOneEntryCountFile",
     {{"ONE.CNT", "X, 1\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("ONE.CNT"), Ok(), Menu(IDM_SORT)},
     {"EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "ONE.CNT"))"},
     "Total number of words=  1 \r\nNumber of different words=  1 \r\n"
     "File has less than two lines.\r\n",
     kStatusCheckLine,
     {{"ONE.BNT", "X, 1\r\n"}, {"ONE.CNT", "X, 1\r\n"}},
     {}},
    {"MergeOfAnEmptySelection",
     {},
     {Menu(IDM_MERGE), Type(IDC_OUTPUT, "C.CNT"), Click(IDC_MERGE)},
     {R"(GetWindowText(1108) -> "C.CNT", 5)", "ListBoxInfo(1109) -> first 0, count 0, selected -1"},
     "File has less than two lines.\r\n",
     kStatusCheckLine,
     {},
     {"C.CNT"}},
    {"MergeOfADeletedFileYes",
     kAB,
     With(kMergeWithBDeleted, {Yes()}),
     WithCall(kMergeWithBDeletedTurn,
              R"(MessageBox(0, "Error= 53 Occurred at Line  101", "Error Box", 8196) -> 6)"),
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + "Error 53  Occurred\r\n",
     kStatusError,
     {},
     {"C.CNT"}},
    {"MergeOfADeletedFileNo",
     kAB,
     With(kMergeWithBDeleted, {No()}),
     WithCall(kMergeWithBDeletedTurn,
              R"(MessageBox(0, "Error= 53 Occurred at Line  101", "Error Box", 8196) -> 7)"),
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + "Error 53  Occurred\r\n",
     kStatusError,
     {},
     {"C.CNT"}},
    {"ErrorAfterAMergeReportsItsLastLineMark",
     {{"A.CNT", "THE, 3\r\nCAT, 1\r\n"},
      {"B.CNT", "THE, 2\r\nDOG, 4\r\n"},
      {"OVF.CNT", "X, 20000\r\nY, 20000\r\n"}},
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), DblClick(IDC_FILES, "B.CNT"),
      Type(IDC_OUTPUT, "C.CNT"), Click(IDC_MERGE), Yes(), Yes(), Yes(), Click(IDC_CLOSE),
      Menu(IDM_VIEW), ChooseFile("OVF.CNT"), Yes()},
     {kViewDialog + R"( -> "OVF.CNT")", "BridgeStatus() -> 0", "EditSetSel(1101, 0, 32)",
      R"(EditReplaceSel(1101, "OVF.CNT"))", "ListBoxResetContent(1103)",
      R"(ListBoxAddString(1103, "X, 20000") -> 0)", R"(ListBoxAddString(1103, "Y, 20000") -> 1)",
      R"(MessageBox(0, "Error= 6 Occurred at Line  600", "Error Box", 8196) -> 6)"},
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + " A.CNT B.CNT /C.CNT\r\n" +
         "Error 6  Occurred\r\n",
     kStatusError,
     {{"C.CNT", kMerged}},
     {}},
    {"SortOfACountFileThatVanished",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Remove("T.CNT"), Menu(IDM_SORT), No()},
     {"EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "T.CNT"))",
      R"(MessageBox(0, "Error= 53 Occurred at Line  0", "Error Box", 8196) -> 7)"},
     std::string(kTextCounted) + "Error 53  Occurred\r\n",
     kStatusError,
     {},
     {"T.CNT", "T.BNT"}},
    {"CountOfATextWhoseCountFileNameWouldBeTooLong",
     {{std::string(255, 'n'), "The cat\r\n"}},
     {Menu(IDM_COUNT), ChooseFile(std::string(255, 'n')), Yes()},
     {kCountDialog + " -> \"" + std::string(255, 'n') + "\"", "BridgeStatus() -> 0",
      R"(MessageBox(0, "Error= 64 Occurred at Line  0", "Error Box", 8196) -> 6)"},
     "Error 64  Occurred\r\n",
     kStatusError,
     {{std::string(255, 'n'), "The cat\r\n"}},
     {}},
    {"ViewOfAMissingFileOnceTheHandlerIsInForce",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Menu(IDM_VIEW), ChooseFile("GONE.CNT"), Yes()},
     {kViewDialog + R"( -> "GONE.CNT")", "BridgeStatus() -> 0", "EditSetSel(1101, 0, 32)",
      R"(EditReplaceSel(1101, "GONE.CNT"))",
      R"(MessageBox(0, "Error= 53 Occurred at Line  0", "Error Box", 8196) -> 6)"},
     std::string(kTextCounted) + "Error 53  Occurred\r\n",
     kStatusError,
     {},
     {}},
};

void PrintTo(const EndingCase& c, std::ostream* os) {
  *os << c.name;
}

class EndingTest : public ShellTest, public ::testing::WithParamInterface<EndingCase> {};

TEST_P(EndingTest, Ends) {
  const EndingCase& c = GetParam();
  Put(c.before);
  const ShellRun run = Run(c.steps);
  const int messages = static_cast<int>(std::count_if(
      run.record.calls.begin(), run.record.calls.end(),
      [](const std::string& s) { return s.rfind("BridgePeekMessage() ->", 0) == 0; }));
  EXPECT_EQ(Turn(run, messages), c.last_turn);
  EXPECT_EQ(run.console, c.console);
  EXPECT_EQ(run.status, c.status);
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(Read(name), bytes) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(Exists(name)) << name;
  EXPECT_FALSE(Called(run, "BridgeClose()"));
  EXPECT_EQ(run.record.unused_steps, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shell, EndingTest, ::testing::ValuesIn(kEndingCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ShellTest, ErrorBeforeAnyHandlerIsReportedWithoutABox) {
  ::testing::internal::CaptureStdout();
  ReportWithoutHandler(NumberedError(kFileNotFound));
  const std::string report = ::testing::internal::GetCapturedStdout();

  const ShellRun run = Run({Menu(IDM_VIEW), ChooseFile("GONE.CNT")});
  EXPECT_EQ(Turn(run, 1),
            (Calls{kViewDialog + R"( -> "GONE.CNT")", "BridgeStatus() -> 0",
                   "EditSetSel(1101, 0, 32)", R"(EditReplaceSel(1101, "GONE.CNT"))"}));
  EXPECT_EQ(run.console, report);
  EXPECT_EQ(run.status, kStatusError);
  EXPECT_FALSE(Called(run, "BridgeClose()"));
}

TEST_F(ShellTest, TheCountedFileListHoldsEveryEntryLine) {
  // A count file far longer than any window: every line reaches the list.
  std::string text;
  for (int i = 0; i < 3000; ++i) {
    text += {'w',
             static_cast<char>('a' + i / 676),
             static_cast<char>('a' + i / 26 % 26),
             static_cast<char>('a' + i % 26),
             '\r',
             '\n'};
  }
  Put({{"BIG.TXT", text}});
  const ShellRun run = Run(ThenExit({Menu(IDM_COUNT), ChooseFile("BIG.TXT"), Ok()}));
  ASSERT_EQ(run.status, kStatusSuccess);
  const Calls& items = run.record.lists.at(IDC_FILES);
  ASSERT_EQ(items.size(), 3000u);
  std::istringstream lines(Read("BIG.CNT"));
  for (const std::string& item : items) {
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(item + "\r", line);
  }
}

}  // namespace
}  // namespace qm::testing
