// Scenarios of quillmere against the script counterpart of the bridge: what
// the user does, and every bridge call (in the counterpart's transcript),
// console line, file and exit status that follows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/script/scriptbridge.h"
#include "core/errors.h"
#include "files/console.h"
#include "run/errorhandler.h"
#include "shell/shell.h"
#include "shell/shellstate.h"
#include "testing/testing.h"

namespace qm::testing {
namespace {

using Calls = std::vector<std::string>;
using Steps = std::vector<std::string>;

// The user's steps, as a script of the script counterpart writes them.
std::string Menu(int16_t id) {
  // A step is one line of the bridge script. This one reaches the program as a WM_COMMAND message
  // carrying the id, so Menu(IDM_EXIT) shows in the transcript as "BridgePeekMessage() -> 273,
  // 500, 0".
  return "menu " + std::to_string(id);
}
std::string CloseWindow() {
  return "close";
}
std::string Click(int16_t id) {
  return "click " + std::to_string(id);
}
// The first item with that text.
std::string DblClick(int16_t id, const std::string& text) {
  // The step also selects the item, which is how AddFile and RemoveFile learn what was meant:
  // after DblClick(IDC_SELECTED, "C.CNT") on the list A to E, ListBoxInfo reports 2 as the
  // selected index.
  return "dblclick " + std::to_string(id) + " " + QuoteText(text);
}
// Any message at all, for input that the other steps cannot produce. The values are 16-bit and
// signed, so an id such as 0xF020 needs a cast here and comes back unsigned, as 61472, in the
// transcript.
std::string Post(int16_t message, int16_t id, int16_t code = 0) {
  return "post " + std::to_string(message) + " " + std::to_string(id) + " " + std::to_string(code);
}
// Typing delivers no message to the program, so this step does not start a new turn when the
// messages are counted.
std::string Type(int16_t id, const std::string& text) {
  return "type " + std::to_string(id) + " " + QuoteText(text);
}
// Deletes a file in the middle of a run, so that a name the program still holds in a list or as
// its current count file no longer leads to anything.
std::string Remove(const std::string& name) {
  return "remove " + QuoteText(name);
}
// Stands for n polls that find no message. They leave no line in the transcript; only the yield
// counter of CountingScriptBridge shows them.
std::string Idle(int n) {
  return "idle " + std::to_string(n);
}
// This and the next few steps answer a box or a file dialog. They must stand in the order in which
// the program asks, and like typing they do not count as turns.
std::string Yes() {
  return "yes";
}
std::string No() {
  return "no";
}
std::string Ok() {
  return "ok";
}
std::string ChooseFile(const std::string& name) {
  return "file " + QuoteText(name);
}
std::string CancelDialog() {
  return "cancel";
}
// Has to be the first step of a script: Run looks only at the front of the list to choose the
// opener that can refuse the connection.
std::string Refuse() {
  return "refuse";
}

// The work dialog's controls as the counterpart numbers them: the main
// window 1, the menu 2, the dialog 3, its controls from 4 in template order.
constexpr Handle kDialog = 3;
// Handles go by template order and not by the order of the program's requests: it asks for control
// 110 before 108 and 109, yet these get 9, 7 and 8. A control added to the template in front of
// these would shift the numbers here and in every expected call.
constexpr Handle kPattern = 4, kFiles = 5, kOutput = 7, kSelected = 8;

// ListBoxInfo's line: the list's handle, identifier and dialog, the first
// item's index, the number of items and the selected one.
std::string Info(Handle list, int16_t id, int count, int selected) {
  // A list without a selection is given as -1 and passes through Unsigned16, because the
  // transcript shows the index as an unsigned 16-bit number, 65535.
  return "ListBoxInfo(" + std::to_string(list) + ") -> " + std::to_string(list) + ", " +
         std::to_string(id) + ", " + std::to_string(kDialog) + ", 0, 0, 0, " +
         std::to_string(count) + ", " + Unsigned16(static_cast<int16_t>(selected)) + ", 0";
}

// The same 32 blanks that FileDialogRequest puts into the file field and CloseSelection writes
// into both edit controls. The definition must stay above kCountDialog and kViewDialog, since
// objects at namespace scope in one source file are initialised in the order they are written.
const std::string kBlanks32(32, ' ');

// Everything the program calls before its first poll, in order. Any change to the start-up
// sequence, even a swap of two GetDlgItem calls, has to be made here too.
const Calls kStartUp = {
    R"(BridgeOpen("QLM", 1))",
    R"(BridgeStatus() -> 0)",
    R"(CreateWindow("Quillmere", 0, 0, 639, 479) -> 1)",
    R"(OpenResourceScript("QMMENU.RC") -> 1)",
    R"(LoadMenuFromScript(1, 0, "MainMenu") -> 2)",
    R"(SetMenu(2))",
    R"(OpenResourceScript("qmmndlg.rc") -> 2)",
    R"(CreateDialogFromScript(2, "MAINDLG") -> 3)",
    R"(SetDialogAvailable(3, 0))",
    R"(GetDlgItem(3, 101) -> 4)",
    R"(GetDlgItem(3, 103) -> 5)",
    R"(GetDlgItem(3, 107) -> 6)",
    R"(GetDlgItem(3, 110) -> 9)",
    R"(GetDlgItem(3, 108) -> 7)",
    R"(GetDlgItem(3, 109) -> 8)",
    R"(GetDlgItem(3, 111) -> 10)",
};

// The text stops before " -> ", so that each case can add its own result: a chosen name, or the
// untouched blanks after a cancel. In the raw string the two backslashes are literal, because the
// transcript writes the single backslash of the initial folder doubled.
const std::string kCountDialog =
    R"(GetOpenFileName(0, "Filter 1 $.TXT $.BAK |*.TXT *.BAK | Filter 2 $.C $.DOC $.BAK|*.C *.DOC *.BAK", "CFilter 1 $.TXT $.BAK |*.TXT *.BAK", 0, ")" +
    kBlanks32 + R"(", 64, "", "C\\", "Get ASCII Test File to Count", 0, ""))";
const std::string kViewDialog =
    R"(GetOpenFileName(0, "Filter 1 $.CNT $.BNT |*.CNT *.BNT", "CFilter 1 $.CNT $.BNT |*.CNT *.BNT", 0, ")" +
    kBlanks32 + R"(", 64, "", "C\\", "Get Alpha File", 0, ""))";

// Also without its result: tests add " -> 6" for Yes or " -> 7" for No. The flags 8196 are 8192
// (task modal) plus 4 (Yes and No buttons).
const std::string kGoodbye =
    R"(MessageBox(0, "Do you really want to end Quillmere?", "Goodbye Message", 8196))";

// The text T.TXT: four words, two of them distinct, and a comment line.
const Files kText = {{"T.TXT", "the The THE\r\ncat\r\n'not counted\r\n"}};
// What counting kText writes. The totals command words its two lines differently ("Number of
// different words="), so the two texts cannot share a constant.
const char* const kTextCounted =
    "Total Number of Words=  4 \r\nNumber of Different Words is=  2 \r\n";
// Counting and the totals command both show exactly this box, so the cases for both use it. The \r
// in the raw string is a backslash and a letter, the way the transcript writes a carriage return;
// the result 1 is the OK button.
const char* const kTextBox =
    R"(MessageBox(0, "Total Number of Words=  4\rNumber of Distinct Words=  2", "Word Count", 8192) -> 1)";

// Two count files to merge, and what merging them gives.
const Files kAB = {{"A.CNT", "THE, 3\r\nCAT, 1\r\n"}, {"B.CNT", "THE, 2\r\nDOG, 4\r\n"}};
// THE stands in both inputs and gets 3 + 2 = 5; CAT and DOG are carried over. The result is in
// alphabetical order although neither input is, and each number has a blank after it that the
// inputs lack.
const char* const kMerged = "CAT, 1 \r\nDOG, 4 \r\nTHE, 5 \r\n";

// AddFile writes this after the file's name only when the file was taken. A name on the console
// without this line after it is therefore a refused sixth file, or a name written by RemoveFile or
// ListFilesAgain.
const char* const kAdded = "Got to NbLine%<5 IF Statement\r\n";

// All that one run leaves behind, apart from the files in its folder. The status starts at -1, so
// a result that was never filled in does not pass for success.
struct ShellRun {
  int status = -1;
  std::string console;
  std::string errors;  // the counterpart's error stream
  Calls calls;         // the transcript's call lines
  Calls dump;          // the work dialog's controls at the last dump step
  int yields = 0;
};

// The script counterpart, counting how often the program lets the user
// interface run.
class CountingScriptBridge : public ScriptBridge {
 public:
  // The transcript stream and the counter belong to the caller and must outlive the bridge. They
  // do, as RunShell owns the bridge and destroys it before RunQuillmere returns to Run.
  CountingScriptBridge(std::string script, std::ostringstream& transcript, std::ostream& errors,
                       std::string_view name, int16_t mode, int& yields)
      : ScriptBridge(ScriptReader(std::move(script)), std::make_unique<Transcript>(&transcript),
                     errors, name, mode, {QM_SOURCE_DIR_PATH "/resources"}),
        yields_(yields) {}
  // Both message loops yield once for each poll that finds nothing, so the count equals the number
  // of idle polls. The base call must stay, or the counterpart would not see the yield.
  void BridgeYield() override {
    ++yields_;
    ScriptBridge::BridgeYield();
  }

 private:
  int& yields_;
};

// The calls made while the n-th delivered message (from 1) was handled.
Calls Turn(const ShellRun& run, int n) {
  // A turn reaches from one delivered message to the next. With n = 0 the result is the start-up
  // calls. With n beyond the last message it is empty, which looks the same as a turn without
  // calls, so a wrong number can hide behind an expected empty turn.
  int seen = 0;
  Calls turn;
  for (const std::string& call : run.calls) {
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The poll line itself is left out of the turn.
    if (call.rfind("BridgePeekMessage() ->", 0) == 0) {
      if (++seen > n) break;
      continue;
    }
    if (seen == n) turn.push_back(call);
  }
  return turn;
}

// Compares whole lines, so a list box matches only with all its items, in order and with their
// blanks.
bool Dumped(const ShellRun& run, const std::string& line) {
  return std::find(run.dump.begin(), run.dump.end(), line) != run.dump.end();
}

bool Called(const ShellRun& run, const std::string& call) {
  return std::find(run.calls.begin(), run.calls.end(), call) != run.calls.end();
}

// The dump line of an edit control and of a list box.
std::string EditLine(int16_t id, const std::string& text) {
  return "Control(" + std::to_string(id) + ") = " + QuoteText(text);
}
// An empty list gives "[]", which is how the merge case checks that closing the selection cleared
// both lists.
std::string ListLine(int16_t id, const Calls& items) {
  std::string line = "Control(" + std::to_string(id) + ") = [";
  for (size_t i = 0; i < items.size(); ++i) line += (i > 0 ? ", " : "") + QuoteText(items[i]);
  return line + "]";
}

// Each test runs in a fresh folder of its own.
class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override { SetConsoleWidth(0); }

  // Names are relative, so the files land in the test's scratch folder, where the program under
  // test looks for them too.
  static void Put(const Files& files) {
    for (const auto& [name, bytes] : files) WriteFile(name, bytes);
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

  // Runs the whole program in this process: the steps become a script, RunQuillmere plays it
  // against the counterpart, and the single transcript is then sorted into calls and dump lines.
  // The script has to bring the program to an end, by Yes to the exit question, a check line or an
  // error.
  static ShellRun Run(const Steps& steps) {
    ShellRun run;
    std::string script;
    for (const std::string& step : steps) script += step + "\n";
    std::ostringstream transcript, errors;
    // Used only for a refused connection. This opener leaves it to StartScriptBridge to deal with
    // the refusal step, while the counting opener builds its bridge directly.
    const BridgeOpener opener = [&](std::string_view name, int16_t mode) {
      return StartScriptBridge(ScriptReader(script), std::make_unique<Transcript>(&transcript),
                               errors, name, mode, {QM_SOURCE_DIR_PATH "/resources"});
    };
    const BridgeOpener counting = [&](std::string_view name, int16_t mode) {
      return std::make_unique<CountingScriptBridge>(script, transcript, errors, name, mode,
                                                    run.yields);
    };
    // The emptiness test comes first because front() on an empty vector is undefined.
    const bool refused = !steps.empty() && steps.front() == Refuse();
    ::testing::internal::CaptureStdout();
    // The console is standard output, so the capture has to surround the whole run, including the
    // closing of files and the reports at its end.
    run.status = RunQuillmere(refused ? opener : counting);
    run.console = ::testing::internal::GetCapturedStdout();
    run.errors = errors.str();
    // The loop takes the lines as views, so the text is kept in a local until the loop is done;
    // emplace_back then copies each line into the result.
    const std::string lines = transcript.str();
    for (std::string_view line : SplitLines(lines)) {
      if (line.starts_with("# ")) continue;  // the step taken
      // These lines come from a dump step and not from a call by the program. Kept among the
      // calls, they would turn up in the last turn.
      if (line.starts_with("Control(")) {
        run.dump.emplace_back(line);
      } else {
        run.calls.emplace_back(line);
      }
    }
    return run;
  }

  // The steps, then a look at the work dialog and the close request
  // answered with Yes.
  static Steps ThenExit(Steps steps) {
    // The dump has to come before the close request, while the dialog is still there to look at.
    // The close request is one more message, but it follows the case's own steps and so leaves
    // their turn numbers alone.
    steps.push_back("dump");
    steps.push_back(CloseWindow());
    steps.push_back(Yes());
    return steps;
  }

 private:
  // Must be declared before current_, whose initialiser uses its path. Members are destroyed in
  // reverse order, so current_ is gone before the folder is.
  ScratchFolder folder_{"shell_test"};
  CurrentFolder current_{folder_.path()};
};

TEST_F(ShellTest, StartsUpAndEndsOnlyAfterYes) {
  // Idle polls, unknown commands, other messages and a No change nothing;
  // the exit command and closing the window ask the same question.
  const ShellRun run = Run({Idle(3), Post(WM_COMMAND, 700), Post(0x0200, 0),
                            Post(WM_SYSCOMMAND, static_cast<int16_t>(0xF020)), CloseWindow(), No(),
                            Idle(1), Menu(IDM_EXIT), No(), Menu(IDM_EXIT), Yes()});
  // The entire transcript is compared, so a stray call on an ignored message would fail the test.
  // Numbers are decimal: 273 is WM_COMMAND, 274 is WM_SYSCOMMAND and 61536 is SC_CLOSE. The exit
  // command is still logged as 273, 500, because the main loop turns it into a close request only
  // after the poll.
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
  EXPECT_EQ(run.calls, expected);
  // Idle(3) and Idle(1) together; a poll that delivers a message must not yield.
  EXPECT_EQ(run.yields, 4);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.status, kStatusSuccess);
}

// The steps after the refusal are never reached. ConnectBridge ends the program through a
// ProgramEnd, which RunShell lets pass and RunToEnd turns into the status, so neither a window nor
// a BridgeClose appears.
TEST_F(ShellTest, RefusedConnectionEndsBeforeAnyWindow) {
  const ShellRun run = Run({Refuse(), Menu(IDM_EXIT), Yes()});
  EXPECT_EQ(run.calls, (Calls{R"(BridgeOpen("QLM", 1))", "BridgeStatus() -> 1"}));
  EXPECT_EQ(run.console, "");
  EXPECT_EQ(run.status, kStatusNoConnection);
}

// A run that ends with Yes to the exit question: the calls of some turns,
// the whole console, the files written, and the work dialog at the end.
struct CommandCase {
  // Becomes the test's name, so it must be unique in the table and made of letters, digits and
  // underscores only.
  const char* name;
  Files before;
  Steps steps;  // the close request and Yes follow
  // Keyed by message number from 1, as Turn counts. Only the turns listed are checked. Typing,
  // answers and file choices are not messages: in the merge case the menu is 1, the double-clicks
  // 2 and 3, the merge button 4 and the close button 5.
  std::map<int, Calls> turns;
  // Compared as a whole, so an empty string means that nothing may be written.
  std::string console;
  Files after;                           // files that must hold these bytes
  // An edit control or list that is not named here is not checked; an empty map checks nothing.
  std::map<int16_t, std::string> edits;  // edit texts at the end
  std::map<int16_t, Calls> lists;        // list items at the end
};

const CommandCase kCommandCases[] = {
    {"CountListsTheNewCountFile",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok()},
     {{1,
       {kCountDialog + R"( -> "T.TXT", 0, 2, 0)", "BridgeStatus() -> 0",
        R"(SetWindowText(4, "T.CNT"))", kTextBox, "ListBoxResetContent(5)",
        R"(ListBoxAddString(5, "CAT, 1") -> 0)", R"(ListBoxAddString(5, "THE, 3") -> 1)"}}},
     kTextCounted,
     {{"T.CNT", "CAT, 1\r\nTHE, 3\r\n"}},
     {{IDC_PATTERN, "T.CNT"}},
     {{IDC_FILES, {"CAT, 1", "THE, 3"}}}},
    {"SortOrdersTheCurrentCountFileByFrequency",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Menu(IDM_SORT)},
     {{2,
       {"EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "T.CNT"))", "ListBoxResetContent(5)",
        R"(ListBoxAddString(5, "THE, 3 ") -> 0)", R"(ListBoxAddString(5, "CAT, 1 ") -> 1)"}}},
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
       {kViewDialog + R"( -> "V.CNT", 0, 2, 0)", "BridgeStatus() -> 0", "EditSetSel(4, 0, 32)",
        R"(EditReplaceSel(4, "V.CNT"))", "ListBoxResetContent(5)",
        R"(ListBoxAddString(5, "'made by hand") -> 0)", R"(ListBoxAddString(5, "A, 2") -> 1)",
        R"(ListBoxAddString(5, "B, 5") -> 2)",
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
       {"EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "V.BNT"))", "ListBoxResetContent(5)",
        R"(ListBoxAddString(5, "A, 1") -> 0)", R"(ListBoxAddString(5, "B, 4") -> 1)",
        R"(ListBoxAddString(5, "C, 2") -> 2)"}}},
     "Total number of words=  7 \r\nNumber of different words=  3 \r\n"
     "V.BNT\r\nTotal number of words=  7 \r\nNumber of different words=  3 \r\n",
     {{"V.BNT", "A, 1\r\nB, 4\r\nC, 2\r\n"}, {"V.CNT", "B, 4 \r\nC, 2 \r\nA, 1 \r\n"}},
     {},
     {}},
    {"CancelledDialogsAndNoKeepTheCurrentCountFile",
     {{"V.CNT", "A, 2\r\nB, 5\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("V.CNT"), Ok(), Menu(IDM_COUNT), CancelDialog(), Menu(IDM_VIEW),
      CancelDialog(), CloseWindow(), No(), Menu(IDM_TOTALS), Ok()},
     {{2, {kCountDialog + " -> \"" + kBlanks32 + "\", 0, 0, 0", "BridgeStatus() -> 1"}},
      {3, {kViewDialog + " -> \"" + kBlanks32 + "\", 0, 0, 0", "BridgeStatus() -> 1"}}},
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
       {"SetDialogAvailable(3, 1)", "ListBoxResetContent(5)", "ListBoxResetContent(8)",
        "EditSetSel(7, 0, 32)", "EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "*.CNT"))",
        R"(ListBoxDir(5, "*.CNT", 0))"}},
      {2,
       {Info(kFiles, IDC_FILES, 2, 0), R"(ListBoxGetText(5, 0) -> "A.CNT", 5)",
        Info(kSelected, IDC_SELECTED, 0, -1), R"(ListBoxAddString(8, "A.CNT") -> 0)"}},
      {4,
       {R"(GetWindowText(7) -> "C.CNT", 5)", Info(kSelected, IDC_SELECTED, 2, -1),
        R"(ListBoxGetText(8, 0) -> "A.CNT", 5)", R"(ListBoxGetText(8, 1) -> "B.CNT", 5)",
        R"(MessageBox(0, "Interesting FileName=A.CNT", "Find the Problem", 8196) -> 6)",
        R"(MessageBox(0, "Interesting FileName=B.CNT", "Find the Problem", 8196) -> 7)",
        R"(MessageBox(0, "Interesting FileName=C.CNT| 5", "The Output File Observer", 8196) -> 6)"}},
      {5,
       {"SetDialogAvailable(3, 0)", "RefreshWindow(1)", "ListBoxResetContent(5)",
        "ListBoxResetContent(8)", "SetWindowText(4, \"" + kBlanks32 + "\")",
        "SetWindowText(7, \"" + kBlanks32 + "\")"}}},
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
       {Info(kFiles, IDC_FILES, 5, 0), R"(ListBoxGetText(5, 0) -> "A.CNT", 5)",
        Info(kSelected, IDC_SELECTED, 5, -1),
        R"(MessageBox(0, "Only 5 files can be merged at a time!", "Informative Message", 8192) -> 1)"}},
      {8,
       {Info(kSelected, IDC_SELECTED, 5, 2), R"(ListBoxGetText(8, 2) -> "C.CNT", 5)",
        "ListBoxDeleteString(8, 2)"}}},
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
     {{3, {R"(GetWindowText(7) -> "   ", 3)"}},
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
       {R"(GetWindowText(4) -> "*.bnt", 5)", "ListBoxResetContent(5)",
        R"(ListBoxDir(5, "*.bnt", 0))"}}},
     std::string("*.bnt\r\nb.bnt\r\n") + kAdded,
     {},
     {},
     {}},
    {"EverySelectionStartsAfreshAndTheOutputKeepsItsBlanks",
     {{"A.CNT", "X, 1\r\n"}},
     {Menu(IDM_MERGE), DblClick(IDC_FILES, "A.CNT"), Click(IDC_CLOSE), Menu(IDM_MERGE),
      Click(IDC_MERGE), Click(IDC_CLOSE)},
     {{4,
       {"SetDialogAvailable(3, 1)", "ListBoxResetContent(5)", "ListBoxResetContent(8)",
        "EditSetSel(7, 0, 32)", "EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "*.CNT"))",
        R"(ListBoxDir(5, "*.CNT", 0))"}},
      {5, {"GetWindowText(7) -> \"" + kBlanks32 + "\", 32"}}},
     std::string("A.CNT\r\n") + kAdded,
     {},
     {},
     {}},
};

// GoogleTest finds this overload through the namespace of CommandCase, so it has to stay in the
// same one. Without it a failure would print the raw bytes of the case.
void PrintTo(const CommandCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandTest : public ShellTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTest, Runs) {
  const CommandCase& c = GetParam();
  // The files must exist before the run, since its steps choose them by name and the merge
  // selection lists the folder as soon as it opens.
  Put(c.before);
  const ShellRun run = Run(ThenExit(c.steps));
  // The checks are EXPECT and not ASSERT, so one run reports each difference in calls, console,
  // files and dialog together.
  for (const auto& [n, calls] : c.turns) EXPECT_EQ(Turn(run, n), calls) << "turn " << n;
  EXPECT_EQ(run.console, c.console);
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(ReadFile(name), bytes) << name;
  for (const auto& [id, text] : c.edits) EXPECT_TRUE(Dumped(run, EditLine(id, text))) << id;
  for (const auto& [id, items] : c.lists) EXPECT_TRUE(Dumped(run, ListLine(id, items))) << id;
  EXPECT_EQ(run.errors, "");
  // Only the normal way out of RunShell calls BridgeClose, so this tells a run ended by Yes from
  // one ended by an error.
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
  Steps steps;
  // The calls after the last delivered message, including the error box where there is one.
  // Earlier turns are not checked.
  Calls last_turn;
  std::string console;
  int status;
  Files after;
  // Shows that a failed command left no output behind, for example no C.CNT after a merge that
  // stopped at a missing input.
  std::vector<std::string> absent;  // files that must not exist
};

// B.CNT is deleted after it was selected, so the list still names it and the merge request still
// includes it. The two Yes answers go to the boxes for A.CNT and B.CNT. The error box comes next,
// and its answer is left for the case to add.
const Steps kMergeWithBDeleted = {Menu(IDM_MERGE),
                                  DblClick(IDC_FILES, "A.CNT"),
                                  DblClick(IDC_FILES, "B.CNT"),
                                  Remove("B.CNT"),
                                  Type(IDC_OUTPUT, "C.CNT"),
                                  Click(IDC_MERGE),
                                  Yes(),
                                  Yes()};

// Takes the steps by value and returns the longer copy, so the shared constant stays as it is for
// the other case.
Steps With(Steps steps, std::initializer_list<std::string> more) {
  steps.insert(steps.end(), more);
  return steps;
}

// No box for the output file appears here: the missing input stops the merge before that point.
// The error box is added by WithCall, because its result differs between the two cases.
const Calls kMergeWithBDeletedTurn = {
    R"(GetWindowText(7) -> "C.CNT", 5)",
    Info(kSelected, IDC_SELECTED, 2, -1),
    R"(ListBoxGetText(8, 0) -> "A.CNT", 5)",
    R"(ListBoxGetText(8, 1) -> "B.CNT", 5)",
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
     {kCountDialog + R"( -> "N.TXT", 0, 2, 0)", "BridgeStatus() -> 0"},
     "No Words Found\r\n",
     kStatusCheckLine,
     {},
     {"N.CNT"}},
    {"SortOfAOneEntryCountFile",
     {{"ONE.CNT", "X, 1\r\n"}},
     {Menu(IDM_VIEW), ChooseFile("ONE.CNT"), Ok(), Menu(IDM_SORT)},
     {"EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "ONE.CNT"))"},
     "Total number of words=  1 \r\nNumber of different words=  1 \r\n"
     "File has less than two lines.\r\n",
     kStatusCheckLine,
     {{"ONE.BNT", "X, 1\r\n"}, {"ONE.CNT", "X, 1\r\n"}},
     {}},
    {"MergeOfAnEmptySelection",
     {},
     {Menu(IDM_MERGE), Type(IDC_OUTPUT, "C.CNT"), Click(IDC_MERGE)},
     {R"(GetWindowText(7) -> "C.CNT", 5)", Info(kSelected, IDC_SELECTED, 0, -1)},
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
     {kViewDialog + R"( -> "OVF.CNT", 0, 4, 0)", "BridgeStatus() -> 0", "EditSetSel(4, 0, 32)",
      R"(EditReplaceSel(4, "OVF.CNT"))", "ListBoxResetContent(5)",
      R"(ListBoxAddString(5, "X, 20000") -> 0)", R"(ListBoxAddString(5, "Y, 20000") -> 1)",
      R"(MessageBox(0, "Error= 6 Occurred at Line  600", "Error Box", 8196) -> 6)"},
     std::string("A.CNT\r\n") + kAdded + "B.CNT\r\n" + kAdded + " A.CNT B.CNT /C.CNT\r\n" +
         "Error 6  Occurred\r\n",
     kStatusError,
     {{"C.CNT", kMerged}},
     {}},
    {"SortOfACountFileThatVanished",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Remove("T.CNT"), Menu(IDM_SORT), No()},
     {"EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "T.CNT"))",
      R"(MessageBox(0, "Error= 53 Occurred at Line  0", "Error Box", 8196) -> 7)"},
     std::string(kTextCounted) + "Error 53  Occurred\r\n",
     kStatusError,
     {},
     {"T.CNT", "T.BNT"}},
    {"CountOfATextWhoseCountFileNameWouldBeTooLong",
     {{std::string(255, 'n'), "The cat\r\n"}},
     {Menu(IDM_COUNT), ChooseFile(std::string(255, 'n')), Yes()},
     {kCountDialog + " -> \"" + std::string(255, 'n') + "\", 0, 0, 0", "BridgeStatus() -> 0",
      R"(MessageBox(0, "Error= 64 Occurred at Line  0", "Error Box", 8196) -> 6)"},
     "Error 64  Occurred\r\n",
     kStatusError,
     {{std::string(255, 'n'), "The cat\r\n"}},
     {}},
    {"ViewOfAMissingFileOnceTheHandlerIsInForce",
     kText,
     {Menu(IDM_COUNT), ChooseFile("T.TXT"), Ok(), Menu(IDM_VIEW), ChooseFile("GONE.CNT"), Yes()},
     {kViewDialog + R"( -> "GONE.CNT", 0, 5, 0)", "BridgeStatus() -> 0", "EditSetSel(4, 0, 32)",
      R"(EditReplaceSel(4, "GONE.CNT"))",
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
  // Turns are numbered from 1, so the number of delivered messages is also the number of the last
  // turn. The prefix has to be the one Turn looks for.
  const int messages =
      static_cast<int>(std::count_if(run.calls.begin(), run.calls.end(), [](const std::string& s) {
        return s.rfind("BridgePeekMessage() ->", 0) == 0;
      }));
  EXPECT_EQ(Turn(run, messages), c.last_turn);
  EXPECT_EQ(run.console, c.console);
  EXPECT_EQ(run.status, c.status);
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(ReadFile(name), bytes) << name;
  for (const std::string& name : c.absent) EXPECT_FALSE(Exists(name)) << name;
  // An error or check line leaves RunShell by an exception before the BridgeClose call, so the
  // transcript must not contain it.
  EXPECT_FALSE(Called(run, "BridgeClose()"));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Shell, EndingTest, ::testing::ValuesIn(kEndingCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Viewing is the first command here, and it fails at OpenFile, before CountFileTotals or any other
// engine procedure could put the shared handler in force. The same missing file after a count does
// bring up the box, as a case of EndingTest shows.
TEST_F(ShellTest, ErrorBeforeAnyHandlerIsReportedWithoutABox) {
  ::testing::internal::CaptureStdout();
  // The expected console text is taken from the report function itself and not written out, so the
  // test checks which report is used and not its wording.
  ReportWithoutHandler(NumberedError(kFileNotFound));
  const std::string report = ::testing::internal::GetCapturedStdout();

  const ShellRun run = Run({Menu(IDM_VIEW), ChooseFile("GONE.CNT")});
  // There is no MessageBox, and no ListBoxResetContent either: ViewCommand opens the file before
  // it clears the list, so a missing file leaves the old items in place.
  EXPECT_EQ(Turn(run, 1), (Calls{kViewDialog + R"( -> "GONE.CNT", 0, 5, 0)", "BridgeStatus() -> 0",
                                 "EditSetSel(4, 0, 32)", R"(EditReplaceSel(4, "GONE.CNT"))"}));
  EXPECT_EQ(run.console, report);
  EXPECT_EQ(run.status, kStatusError);
  EXPECT_FALSE(Called(run, "BridgeClose()"));
}

TEST_F(ShellTest, TheCountedFileListHoldsEveryEntryLine) {
  // A count file far longer than any window: every line reaches the list.
  std::string text;
  // Each number becomes a word of its own: w and three letters that are the digits of i in base 26
  // (676 is 26 * 26). So 0 gives "waaa" and 2999 gives "welj", from 4, 11 and 9. Three digits
  // reach 17576 words, so none repeats, and the count file has exactly 3000 entries.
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
  // A failed run may have left no count file, so the test stops here and does not go on to read
  // one.
  ASSERT_EQ(run.status, kStatusSuccess);
  Calls lines;  // the count file's lines without their CR LF
  const std::string written = ReadFile("BIG.CNT");
  for (std::string_view line : SplitLines(written)) {
    // SplitLines takes off only the LF. The CR is checked and then removed, because ReadLine gives
    // the list its items without either.
    ASSERT_EQ(line.back(), '\r');
    lines.emplace_back(line.substr(0, line.size() - 1));
  }
  // Guards the comparison below: if the count file and the list were cut short alike, they would
  // still agree with each other.
  ASSERT_EQ(lines.size(), 3000u);
  // One dump line holds the whole list, so this compares all 3000 items and their order at once.
  EXPECT_TRUE(Dumped(run, ListLine(IDC_FILES, lines)));
}

}  // namespace
}  // namespace qm::testing
