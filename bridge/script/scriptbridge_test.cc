/*
 * Runs a ScriptBridge on short scripts and checks its return values, its transcript and its error
 * stream. StartUp opens the connection, makes the calls that give the tests their handles and
 * notes how long the transcript is; a test then makes calls that consume steps, and Since returns
 * the lines written from there on. A script error arrives as a ProgramEnd exception, which
 * ScriptError catches and turns into the text of the error stream. The streams belong to the
 * fixture and are shared by all bridges a test opens, so a test that loops over scripts clears
 * what an earlier round wrote before it compares again.
 */
#include "bridge/script/scriptbridge.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/errors.h"
#include "testing/counterpartcases.h"
#include "testing/testing.h"

namespace qm {
namespace {

namespace stdfs = std::filesystem;

// The two kinds of box a script can answer. The sum matters as well as the kind, because the
// transcript writes the whole style as one decimal number.
constexpr int16_t kBoxOk = MB_TASKMODAL + MB_OK;
constexpr int16_t kBoxYesNo = MB_TASKMODAL + MB_YESNO;

// Each test runs in a fresh current directory with the shipped resource
// scripts, a transcript and an error stream of its own.
class ScriptBridgeTest : public ::testing::Test {
 protected:
  // Destroying a connection can still write a report of unused steps to errors_, so it is done
  // here, while the whole fixture is alive.
  void TearDown() override { bridge_.reset(); }

  // Replaces the connection of an earlier round. The new bridge is constructed before the
  // assignment destroys the old one, so an old bridge with steps left over would report them into
  // errors_ after the new one has opened. The looping tests avoid this: their earlier bridge was
  // closed with its script used up, or had ended in a script error, after which nothing is
  // reported.
  ScriptBridge& Open(std::string_view script) {
    // The current directory stands before the shipped resources, so a test can put its own
    // resource script in front of a shipped one by writing it to the scratch folder.
    bridge_ = std::make_unique<ScriptBridge>(
        ScriptReader(std::string(script)), std::make_unique<Transcript>(&transcript_), errors_,
        "QLM", 1, std::vector<std::string>{".", QM_TEST_RESOURCES});
    return *bridge_;
  }

  // quillmere's start-up: the main window, the menu, the withdrawn work
  // dialog and its controls.
  ScriptBridge& StartUp(std::string_view script) {
    ScriptBridge& b = Open(script);
    EXPECT_EQ(b.BridgeStatus(), 0);
    // Windows, menus, dialogs and controls draw their handles from one sequence, resource scripts
    // from another. The window is 1, the menu 2 and the dialog 3, while the two scripts opened on
    // the way are 1 and 2.
    main_ = b.CreateWindow("Quillmere", 0, 0, 639, 479);
    b.SetMenu(b.LoadMenuFromScript(b.OpenResourceScript("QMMENU.RC"), 0, "MainMenu"));
    dialog_ = b.CreateDialogFromScript(b.OpenResourceScript("qmmndlg.rc"), "MAINDLG");
    // The dialog starts withdrawn, so a test whose steps type or click in it must first call
    // SetDialogAvailable(dialog_, 1).
    b.SetDialogAvailable(dialog_, 0);
    // Looking a control up does not number it: the handles were given when the dialog was created.
    // That is why 103 is 5 and 108 is 7 here, although 107, which is 6, has not been asked for.
    pattern_ = b.GetDlgItem(dialog_, 101);
    files_ = b.GetDlgItem(dialog_, 103);
    output_ = b.GetDlgItem(dialog_, 108);
    selected_ = b.GetDlgItem(dialog_, 109);
    // Taken last, so that Since leaves out the start-up calls. A test may clear transcript_ before
    // StartUp but not after it, or mark_ would point past the end of the lines.
    mark_ = Lines().size();
    return b;
  }

  // Reading the stream with str() consumes nothing, so this can be called repeatedly in one test.
  // The lines are copied into strings of their own and outlive the local text.
  std::vector<std::string> Lines() const {
    const std::string text = transcript_.str();
    std::vector<std::string> lines;
    for (std::string_view line : testing::SplitLines(text)) lines.emplace_back(line);
    return lines;
  }
  // The transcript lines written since StartUp.
  std::vector<std::string> Since() const {
    std::vector<std::string> lines = Lines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(mark_),
                                    lines.end());
  }

  // Runs `call`, which must end the program with a script error; returns the
  // one line written to the error stream.
  template <typename Call>
  std::string ScriptError(Call call) {
    // The whole of errors_ is counted and returned, so it must be empty when the call begins. The
    // returned text keeps its newline, which lets a caller check how the line ends. An exception
    // of another type is not caught and fails the test by itself.
    try {
      call();
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status(), kStatusScriptError);
      std::string errors = errors_.str();
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
      return errors;
    }
    // Reached when the call returned normally. The empty result then makes the caller's comparison
    // with an expected error fail too.
    ADD_FAILURE() << "no script error";
    return "";
  }

  // Uses a new message for every call, so a field left from an earlier delivery cannot pass for a
  // new one. A message number of 0 means that nothing was delivered.
  BridgeMessage Peek() {
    BridgeMessage m;
    bridge_->BridgePeekMessage(m);
    return m;
  }

  // The tests that use this look at names and at whether the file exists; the content is
  // incidental.
  void Touch(const std::string& name) { testing::WriteFile(name, "A, 1\r\n"); }

  // The order of these members matters: dir_ is read from scratch_ and current_ is built from
  // dir_. Destruction runs the other way, so current_ is gone before the folder it refers to.
  testing::ScratchFolder scratch_{"qm_script"};
  const std::string dir_ = scratch_.path();
  testing::CurrentFolder current_{dir_};
  // Both streams stand before bridge_, which writes to them, so they would outlive it even without
  // TearDown.
  std::ostringstream transcript_;
  std::ostringstream errors_;
  std::unique_ptr<ScriptBridge> bridge_;
  Handle main_ = 0, dialog_ = 0, pattern_ = 0, files_ = 0, output_ = 0, selected_ = 0;
  size_t mark_ = 0;
};

// Compares the complete transcript from BridgeOpen on, hence Lines and not Since. Any change in
// the start-up calls or in the numbering of handles shows here.
TEST_F(ScriptBridgeTest, StartUpGivesHandlesInOrderOfCreation) {
  ScriptBridge& b = StartUp("");
  b.GetDlgItem(dialog_, 107);
  b.GetDlgItem(dialog_, 110);
  b.GetDlgItem(dialog_, 111);
  // The dialog has no control 102. The lookup gives handle 0 and sets the status that the next
  // BridgeStatus reads as 1.
  EXPECT_EQ(b.GetDlgItem(dialog_, 102), 0);
  EXPECT_EQ(b.BridgeStatus(), 1);
  std::vector<std::string> expected = {
      "BridgeOpen(\"QLM\", 1)",
      "BridgeStatus() -> 0",
      "CreateWindow(\"Quillmere\", 0, 0, 639, 479) -> 1",
      "OpenResourceScript(\"QMMENU.RC\") -> 1",
      "LoadMenuFromScript(1, 0, \"MainMenu\") -> 2",
      "SetMenu(2)",
      "OpenResourceScript(\"qmmndlg.rc\") -> 2",
      "CreateDialogFromScript(2, \"MAINDLG\") -> 3",
      "SetDialogAvailable(3, 0)",
      "GetDlgItem(3, 101) -> 4",
      "GetDlgItem(3, 103) -> 5",
      "GetDlgItem(3, 108) -> 7",
      "GetDlgItem(3, 109) -> 8",
      "GetDlgItem(3, 107) -> 6",
      "GetDlgItem(3, 110) -> 9",
      "GetDlgItem(3, 111) -> 10",
      "GetDlgItem(3, 102) -> 0",
      "BridgeStatus() -> 1",
  };
  EXPECT_EQ(Lines(), expected);
  b.BridgeClose();
  EXPECT_EQ(errors_.str(), "");
}

// Each case is a script with a single event step. Menu, close and post steps reach the main
// window, 1, even while the dialog is withdrawn; a click on a dialog control goes to the dialog,
// 3, and needs it available.
TEST_F(ScriptBridgeTest, EventStepsBecomeMessages) {
  struct Case {
    const char* step;
    bool available;
    Handle window;
    int16_t message, id, code;
    const char* line;
  };
  // The transcript writes the 16-bit values unsigned: a code of -2 appears as 65536 - 2 = 65534,
  // and 0xF060 as 61536. The message number 0x112 is 274, so that post step gives the same line as
  // close.
  const Case cases[] = {
      {"menu 100", false, 1, WM_COMMAND, 100, 0, "BridgePeekMessage() -> 273, 100, 0"},
      {"menu 700", false, 1, WM_COMMAND, 700, 0, "BridgePeekMessage() -> 273, 700, 0"},
      {"close", false, 1, WM_SYSCOMMAND, SC_CLOSE, 0, "BridgePeekMessage() -> 274, 61536, 0"},
      {"post 0x112 0xF060 0", false, 1, WM_SYSCOMMAND, SC_CLOSE, 0,
       "BridgePeekMessage() -> 274, 61536, 0"},
      {"post 15 3 -2", false, 1, 15, 3, -2, "BridgePeekMessage() -> 15, 3, 65534"},
      {"click 107", true, 3, WM_COMMAND, 107, 0, "BridgePeekMessage() -> 273, 107, 0"},
      {"click 111", true, 3, WM_COMMAND, 111, 0, "BridgePeekMessage() -> 273, 111, 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    transcript_.str("");
    ScriptBridge& b = StartUp(std::string("# one step\n") + c.step + "\n");
    b.SetDialogAvailable(dialog_, c.available ? 1 : 0);
    BridgeMessage m = Peek();
    EXPECT_EQ(m.window, c.window);
    EXPECT_EQ(m.message, c.message);
    EXPECT_EQ(m.id, c.id);
    // The code of a message travels in extra[1]: 0 for a click or a menu choice, the posted value
    // for a post step.
    EXPECT_EQ(m.extra[1], c.code);
    std::vector<std::string> lines = Since();
    // Three lines are due: SetDialogAvailable, the step, and the call that delivered it. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], std::string("# 2: ") + c.step);
    EXPECT_EQ(lines[2], c.line);
    b.BridgeClose();
  }
  EXPECT_EQ(errors_.str(), "");
}

// A double-click step must change the selection before its message is delivered, because the
// program answers the message by asking the list which item is selected. Items are named by text,
// or by index after an @.
TEST_F(ScriptBridgeTest, DoubleClickSelectsTheItemAndReportsIt) {
  for (const char* name : {"b.cnt", "A.CNT", "notes.txt", "C.CNT"}) Touch(name);
  ScriptBridge& b = StartUp("dblclick 103 b.cnt\ndblclick 103 @0\ndblclick 109 @1\n");
  b.SetDialogAvailable(dialog_, 1);
  // Of the four files, notes.txt does not match. The rest are listed as A.CNT, C.CNT, b.cnt, since
  // capitals sort before small letters, so b.cnt has index 2.
  b.ListBoxDir(files_, "*.cnt", DDL_READWRITE);
  EXPECT_EQ(b.BridgeStatus(), 0);
  b.ListBoxAddString(selected_, "X.CNT");
  b.ListBoxAddString(selected_, "Y.CNT");

  BridgeMessage m = Peek();
  EXPECT_EQ(m.window, dialog_);
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.id, 103);
  EXPECT_EQ(m.extra[1], LBN_DBLCLK);
  ListBoxInfoValues info = b.ListBoxInfo(files_);
  // The seventh value is the number of items, 3, and the eighth is the selected index, 2.
  EXPECT_EQ(info.values, (std::array<int16_t, 9>{5, 103, 3, 0, 0, 0, 3, 2, 0}));
  EXPECT_EQ(b.ListBoxGetText(files_, info.selected()), "b.cnt");

  // Selecting by index moves the selection from 2 back to 0; a list holds one selection at a time.
  Peek();
  EXPECT_EQ(b.ListBoxInfo(files_).selected(), 0);
  EXPECT_EQ(Peek().id, 109);
  EXPECT_EQ(b.ListBoxGetText(selected_, b.ListBoxInfo(selected_).selected()), "Y.CNT");

  // A step line comes before the line of the call that took it. The number after a returned text
  // is its length, as in "b.cnt", 5.
  std::vector<std::string> expected = {
      "SetDialogAvailable(3, 1)",
      "ListBoxDir(5, \"*.cnt\", 0)",
      "BridgeStatus() -> 0",
      "ListBoxAddString(8, \"X.CNT\") -> 0",
      "ListBoxAddString(8, \"Y.CNT\") -> 1",
      "# 1: dblclick 103 b.cnt",
      "BridgePeekMessage() -> 273, 103, 2",
      "ListBoxInfo(5) -> 5, 103, 3, 0, 0, 0, 3, 2, 0",
      "ListBoxGetText(5, 2) -> \"b.cnt\", 5",
      "# 2: dblclick 103 @0",
      "BridgePeekMessage() -> 273, 103, 2",
      "ListBoxInfo(5) -> 5, 103, 3, 0, 0, 0, 3, 0, 0",
      "# 3: dblclick 109 @1",
      "BridgePeekMessage() -> 273, 109, 2",
      "ListBoxInfo(8) -> 8, 109, 3, 0, 0, 0, 2, 1, 0",
      "ListBoxGetText(8, 1) -> \"Y.CNT\", 5",
  };
  EXPECT_EQ(Since(), expected);
}

// Steps aimed at a withdrawn dialog are used up without effect and without an error, so the first
// Peek runs through four of them before it delivers anything. The item for @0 and the text OLD are
// put in beforehand, so an unchanged list and edit control prove that the steps were swallowed.
TEST_F(ScriptBridgeTest, WithdrawnDialogSwallowsClicksAndTypingButShowsItsContents) {
  ScriptBridge& b =
      StartUp("click 107\ndblclick 103 @0\ntype 108 C.CNT\ndump\nclick 999\nmenu 400\n");
  b.ListBoxAddString(files_, "A, 2");
  b.SetWindowText(output_, "OLD");
  BridgeMessage m = Peek();  // click 999 is no control of the dialog: it is delivered
  EXPECT_EQ(m.id, 999);
  EXPECT_EQ(m.window, dialog_);
  // No selection was made. The index -1 stands in the transcript as 65535.
  EXPECT_EQ(b.ListBoxInfo(files_).selected(), -1);
  EXPECT_EQ(Peek().id, 400);
  EXPECT_EQ(b.GetWindowText(output_), "OLD");
  // The dump lists the edit controls and list boxes with their contents, withdrawn or not; the
  // buttons, such as 107, have no line.
  std::vector<std::string> expected = {
      "ListBoxAddString(5, \"A, 2\") -> 0",
      "SetWindowText(7, \"OLD\")",
      "# 1: click 107",
      "# 2: dblclick 103 @0",
      "# 3: type 108 C.CNT",
      "# 4: dump",
      "Control(101) = \"\"",
      "Control(103) = [\"A, 2\"]",
      "Control(108) = \"OLD\"",
      "Control(109) = []",
      "# 5: click 999",
      "BridgePeekMessage() -> 273, 999, 0",
      "ListBoxInfo(5) -> 5, 103, 3, 0, 0, 0, 1, 65535, 0",
      "# 6: menu 400",
      "BridgePeekMessage() -> 273, 400, 0",
      "GetWindowText(7) -> \"OLD\", 3",
  };
  EXPECT_EQ(Since(), expected);
}

// One Peek goes on through steps until one delivers a message or starts an idle spell, so the type
// and remove steps have all taken effect when the first Peek returns. The quotes around "B.CNT "
// keep its trailing blank, which gives the length 6 below.
TEST_F(ScriptBridgeTest, TypeIdleRemoveAndDumpTakeNoMessageOfTheirOwn) {
  Touch("GONE.CNT");
  ScriptBridge& b =
      StartUp("type 108 \"B.CNT \"\ntype 101 *.BNT\nremove gone.cnt\nidle 2\ndump\nclick 111\n");
  b.SetDialogAvailable(dialog_, 1);
  BridgeMessage m = Peek();
  EXPECT_EQ(m.message, 0);  // idle 2: this call and the next deliver nothing
  // The step says gone.cnt and the file is GONE.CNT: the name is matched without regard to case.
  EXPECT_FALSE(stdfs::exists("GONE.CNT"));
  EXPECT_EQ(b.GetWindowText(output_), "B.CNT ");
  EXPECT_EQ(Peek().message, 0);
  m = Peek();
  EXPECT_EQ(m.message, WM_COMMAND);
  EXPECT_EQ(m.id, 111);
  // The two calls covered by idle 2 leave no BridgePeekMessage line. The dump and the click are
  // taken by the third call, after GetWindowText.
  std::vector<std::string> expected = {
      "SetDialogAvailable(3, 1)",
      "# 1: type 108 \"B.CNT \"",
      "# 2: type 101 *.BNT",
      "# 3: remove gone.cnt",
      "# 4: idle 2",
      "GetWindowText(7) -> \"B.CNT \", 6",
      "# 5: dump",
      "Control(101) = \"*.BNT\"",
      "Control(103) = []",
      "Control(108) = \"B.CNT \"",
      "Control(109) = []",
      "# 6: click 111",
      "BridgePeekMessage() -> 273, 111, 0",
  };
  EXPECT_EQ(Since(), expected);
}

TEST_F(ScriptBridgeTest, EditsReplaceTheirSelectionAndListsKeepTheirItems) {
  ScriptBridge& b = StartUp("");
  b.SetWindowText(pattern_, "A.CNT");
  // The selection may reach past the text. With five characters in the control, 0 to 32 selects
  // them all, and the replacement leaves nothing of the old name.
  b.EditSetSel(pattern_, 0, 32);
  b.EditReplaceSel(pattern_, "*.CNT");
  EXPECT_EQ(b.GetWindowText(pattern_), "*.CNT");
  std::string blanks(32, ' ');
  // Here the selection ends inside the text: the 32 blanks are replaced and XYZ, which begins at
  // position 32, stays behind the new name.
  b.SetWindowText(pattern_, blanks + "XYZ");
  b.EditSetSel(pattern_, 0, 32);
  b.EditReplaceSel(pattern_, "LONGER.CNT");
  EXPECT_EQ(b.GetWindowText(pattern_), "LONGER.CNTXYZ");
  b.EditReplaceSel(pattern_, "+");  // at the caret, after the text put in
  EXPECT_EQ(b.GetWindowText(pattern_), "LONGER.CNT+XYZ");

  // Indexes start at 0 and items are appended, with equal texts kept as separate items.
  EXPECT_EQ(b.ListBoxAddString(selected_, "A.CNT"), 0);
  EXPECT_EQ(b.ListBoxAddString(selected_, "A.CNT"), 1);
  EXPECT_EQ(b.ListBoxAddString(selected_, "B.CNT"), 2);
  b.ListBoxDeleteString(selected_, 0);
  EXPECT_EQ(b.BridgeStatus(), 0);
  // An index beyond the end changes nothing but the status; the count below is still 2.
  b.ListBoxDeleteString(selected_, 5);
  EXPECT_EQ(b.BridgeStatus(), 1);
  // The deletion moved the later items up by one, so B.CNT went from index 2 to 1.
  EXPECT_EQ(b.ListBoxGetText(selected_, 1), "B.CNT");
  // Index -1 is what selected() gives when nothing is selected. Asking for its text yields an
  // empty string and sets the status to 1.
  EXPECT_EQ(b.ListBoxGetText(selected_, -1), "");
  EXPECT_EQ(b.BridgeStatus(), 1);
  EXPECT_EQ(b.ListBoxInfo(selected_).count(), 2);
  b.ListBoxResetContent(selected_);
  EXPECT_EQ(b.ListBoxInfo(selected_).count(), 0);
  EXPECT_EQ(b.ListBoxInfo(pattern_).count(), 0);  // not a list box
  EXPECT_EQ(b.BridgeStatus(), 1);
  EXPECT_EQ(Since().back(), "BridgeStatus() -> 1");
  EXPECT_EQ(Since()[Since().size() - 2], "ListBoxInfo(4) -> 0, 0, 0, 0, 0, 0, 0, 0, 0");
}

// Every ListBoxDir call appends to the list and sorts its own matches alone, so a.BNT from the
// second call follows b.cnt from the first, and the item added by hand stays on top. Patterns
// match without regard to case, but the order is by byte, which puts Z.cNt before b.cnt.
TEST_F(ScriptBridgeTest, ListBoxDirListsMatchingRegularFilesInByteOrder) {
  for (const char* name : {"b.cnt", "A.CNT", "a.BNT", "C.TXT", "Z.cNt"}) Touch(name);
  // This name matches *.CNT, so its being a directory is all that keeps it out of the list.
  stdfs::create_directory("DIR.CNT");
  ScriptBridge& b = StartUp("");
  b.ListBoxAddString(files_, "kept");
  b.ListBoxDir(files_, "*.CNT", DDL_READWRITE);
  b.ListBoxDir(files_, "?.bnt", DDL_READWRITE);
  // With this attribute value the call adds no item and sets the status to 1, although the pattern
  // would match C.TXT too.
  b.ListBoxDir(files_, "*", 0x10);
  EXPECT_EQ(b.BridgeStatus(), 1);
  ListBoxInfoValues info = b.ListBoxInfo(files_);
  std::vector<std::string> items;
  for (int16_t i = 0; i < info.count(); ++i) items.push_back(b.ListBoxGetText(files_, i));
  EXPECT_EQ(items, (std::vector<std::string>{"kept", "A.CNT", "Z.cNt", "b.cnt", "a.BNT"}));
}

TEST_F(ScriptBridgeTest, MessageBoxTakesTheAnswersItsStyleOffers) {
  struct Case {
    int16_t style;
    const char* answer;
    int16_t result;  // 0: a script error
    const char* error;
  };
  // Three kinds of wrong answer have different errors: a box answer that this box does not offer,
  // a valid step that answers no box, and a word that is no step. When the script runs out, the
  // line named is the one after its last line, here 3.
  const Case cases[] = {
      {kBoxOk, "ok", IDOK, ""},
      {kBoxYesNo, "yes", IDYES, ""},
      {kBoxYesNo, "no", IDNO, ""},
      {kBoxOk, "yes", 0, "script line 2: \"yes\" is not an answer the box offers (it takes ok)"},
      {kBoxYesNo, "ok", 0,
       "script line 2: \"ok\" is not an answer the box offers (it takes yes or no)"},
      {kBoxYesNo, "menu 500", 0,
       "script line 2: expected yes or no to answer the box, found \"menu 500\""},
      {kBoxYesNo, "cancel", 0,
       "script line 2: expected yes or no to answer the box, found \"cancel\""},
      {kBoxYesNo, "yep", 0, "script line 2: unknown step \"yep\""},
      {kBoxYesNo, "# nothing left", 0, "script line 3: the script has ended"},
      {MB_TASKMODAL + 1, "ok", 0, "script line 2: a script can answer only OK and Yes/No boxes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    transcript_.str("");
    errors_.str("");
    ScriptBridge& b = StartUp(std::string("\n") + c.answer + "\n");
    if (c.result != 0) {
      EXPECT_EQ(b.MessageBox(0, "Do you really want to end Quillmere?", "Goodbye Message", c.style),
                c.result);
      EXPECT_EQ(b.BridgeStatus(), 0);
      std::vector<std::string> lines = Since();
      // The step, the box and BridgeStatus. The box comes after its answer because its line ends
      // with the result.
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[0], std::string("# 2: ") + c.answer);
      EXPECT_EQ(lines[1],
                "MessageBox(0, \"Do you really want to end Quillmere?\", "
                "\"Goodbye Message\", " +
                    std::to_string(c.style) + ") -> " + std::to_string(c.result));
      b.BridgeClose();
      EXPECT_EQ(errors_.str(), "");
      continue;
    }
    std::string error = ScriptError([&] { b.MessageBox(0, "Text", "Caption", c.style); });
    // The table holds the beginning of each error; finding it at position 0 checks the start of
    // the line and leaves the rest to the next check.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_NE(error.find("the program was showing the message box \"Caption\" with the text "
                         "\"Text\""),
              std::string::npos)
        << error;
    // The box is written, without a result; the answer was not taken.
    EXPECT_EQ(Since(), (std::vector<std::string>{"MessageBox(0, \"Text\", \"Caption\", " +
                                                 std::to_string(c.style) + ")"}));
    bridge_.reset();  // no report of unused steps after a script error
    std::string all = errors_.str();
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
  }
}

// Three dialogs in a row use one request: a plain name, a name in a subdirectory, and a cancelled
// dialog.
TEST_F(ScriptBridgeTest, FileDialogChoosesAFileAndItsDirectory) {
  stdfs::create_directory("Texts.d");
  std::string long_name(70, 'L');
  long_name += ".TXT";
  ScriptBridge& b = StartUp("file A.TXT\nfile Texts.d/" + long_name + "\ncancel\n");
  OpenFileNameRequest r;
  r.filter = "Filter 1 $.TXT |*.TXT";
  r.custom_filter = "CFilter";
  r.file = std::string(32, ' ');
  r.initial_dir = "C\\";
  r.title = "Get ASCII Test File to Count";
  b.GetOpenFileName(r);
  EXPECT_EQ(b.BridgeStatus(), 0);
  EXPECT_EQ(r.file, "A.TXT");
  // The offset points just behind the dot: 2 for A.TXT. For the long name below, 70 letters and
  // the dot make it 71.
  EXPECT_EQ(r.extension_offset, 2);

  // The previous call stored its answer in file, so the blanks are put back to give the dialogs
  // the same input text.
  r.file = std::string(32, ' ');
  b.GetOpenFileName(r);
  EXPECT_EQ(b.BridgeStatus(), 0);
  EXPECT_EQ(r.file, long_name);  // whole, never cut
  // The directory part of the step does not come back in file. It becomes the current directory
  // instead, as the program will open the bare name from there.
  EXPECT_EQ(stdfs::current_path(), stdfs::path(dir_) / "Texts.d");

  r.file = std::string(32, ' ');
  b.GetOpenFileName(r);
  EXPECT_EQ(b.BridgeStatus(), 1);
  // A cancelled dialog leaves file as it was and is told apart by the status of 1.
  EXPECT_EQ(r.file, std::string(32, ' '));

  const std::string in = "GetOpenFileName(0, \"Filter 1 $.TXT |*.TXT\", \"CFilter\", 0, \"" +
                         std::string(32, ' ') +
                         "\", 64, \"\", \"C\\\\\", \"Get ASCII Test File to Count\", 0, \"\")";
  std::vector<std::string> expected = {
      "# 1: file A.TXT",
      in + " -> \"A.TXT\", 0, 2, 0",
      "BridgeStatus() -> 0",
      "# 2: file Texts.d/" + long_name,
      in + " -> \"" + long_name + "\", 0, 71, 0",
      "BridgeStatus() -> 0",
      "# 3: cancel",
      in + " -> \"" + std::string(32, ' ') + "\", 0, 0, 0",
      "BridgeStatus() -> 1",
  };
  EXPECT_EQ(Since(), expected);
}

TEST_F(ScriptBridgeTest, FileDialogErrors) {
  struct Case {
    const char* step;
    const char* error;
  };
  // No directory sub exists here either, yet the error is about the missing file name: that check
  // comes before the one for the directory.
  const Case cases[] = {
      {"file nowhere/A.TXT", "script line 1: there is no directory \"nowhere\""},
      {"file sub/", "script line 1: \"sub/\" names no file"},
      {"yes", "script line 1: expected file NAME or cancel to answer the dialog, found \"yes\""},
      {"click 107", "script line 1: expected file NAME or cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    errors_.str("");
    ScriptBridge& b = StartUp(c.step);
    OpenFileNameRequest r;
    r.title = "Get Alpha File";
    std::string error = ScriptError([&] { b.GetOpenFileName(r); });
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    // The text after the semicolon says what the program was doing. Including the newline in the
    // search shows that the line ends there.
    EXPECT_NE(error.find("; the program was showing the file dialog \"Get Alpha File\"\n"),
              std::string::npos)
        << error;
  }
}

TEST_F(ScriptBridgeTest, StepsThatCannotBeTakenWhileWaitingForAMessage) {
  Touch("A.CNT");
  struct Case {
    const char* script;
    const char* error;
  };
  // Control 107 exists but is a button, and 103 is a list box, so those two cases fail on the kind
  // of control and not on a missing one. In the script with refuse, menu 100 is delivered first
  // and the error belongs to the second Peek.
  const Case cases[] = {
      {"frob 1", "script line 1: unknown step \"frob\"; the program was waiting for a message\n"},
      {"menu x",
       "script line 1: malformed step \"menu x\": expected an identifier (a 16-bit number), "
       "found \"x\"; the program was waiting for a message\n"},
      {"yes",
       "script line 1: \"yes\" answers a message box or a file dialog, but none is shown; the "
       "program was waiting for a message\n"},
      {"file A.TXT", "script line 1: \"file A.TXT\" answers a message box or a file dialog"},
      {"menu 100\nrefuse", "script line 2: refuse can only be the first step"},
      {"dblclick 103 B.CNT",
       "script line 1: list box 103 has no item \"B.CNT\" to double-click (it holds 1 item)"},
      {"dblclick 103 @1", "script line 1: list box 103 has no item 1 to double-click"},
      {"dblclick 107 @0", "script line 1: the work dialog has no list box 107"},
      {"type 103 x", "script line 1: the work dialog has no edit control 103"},
      {"remove B.CNT", "script line 1: there is no file \"B.CNT\" to remove"},
      {"# only a comment\n\n", "script line 3: the script has ended; the program was waiting"},
      {"menu 100\n", "script line 2: the script has ended"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    errors_.str("");
    ScriptBridge& b = StartUp(c.script);
    // The dialog must be available, or the steps aimed at its controls would be swallowed without
    // an error. The listing then gives box 103 its one item, A.CNT.
    b.SetDialogAvailable(dialog_, 1);
    b.ListBoxDir(files_, "*.CNT", DDL_READWRITE);
    // Some scripts deliver a message before they fail, so the loop keeps asking; the exception is
    // its way out.
    std::string error = ScriptError([&] {
      for (;;) Peek();
    });
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// An error line quotes at most 200 bytes of a step, however long it is.
TEST_F(ScriptBridgeTest, ErrorLinesQuoteAtMost200BytesOfAStep) {
  const std::string long_name(60000, 'x');  // within the longest step line
  // A length that fits the limit in all the cases: the longest start, "dblclick 103 ", has 13
  // characters, and 13 + 180 + 3 = 196. A quote with more than 180 letters before the dots matches
  // as well.
  const std::string quoted = std::string(180, 'x') + "...";
  const std::string cases[] = {
      long_name,                                   // an unknown step
      "menu " + long_name,                         // a malformed number
      "file " + long_name,                         // an answer where none is asked
      "remove " + long_name,                       // a missing file
      "dblclick 103 " + long_name,                 // a missing item
      "menu 100 " + std::string(kStepLimit, 'y'),  // beyond the longest step line
  };
  for (const std::string& script : cases) {
    SCOPED_TRACE(script.substr(0, 20));
    errors_.str("");
    ScriptBridge& b = StartUp(script);
    b.SetDialogAvailable(dialog_, 1);
    std::string error = ScriptError([&] {
      for (;;) Peek();
    });
    EXPECT_EQ(error.rfind("script line 1: ", 0), 0u) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u) << error;
    // The last script is made of y's and is too long to be read as a step, so for it the length of
    // the error is the whole check.
    if (script.find(long_name) != std::string::npos) {
      EXPECT_NE(error.find(quoted), std::string::npos) << error;
    }
  }
}

// A transcript that cannot be written ends the program with status 3 and
// one line naming the reason.
TEST_F(ScriptBridgeTest, ATranscriptThatCannotBeWrittenEndsTheProgram) {
  // Linux lets this device be opened for writing but fails every write with "no space left", so
  // the failure comes at the first line written and not at the opening.
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  try {
    // The constructor writes the BridgeOpen line, so it is the constructor that throws. No object
    // exists afterwards, its destructor does not run, and the unused close step adds no second
    // error line.
    ScriptBridge bridge(ScriptReader(std::string("close\n")),
                        std::make_unique<Transcript>(fd, "/dev/full"), errors_, "QLM", 1,
                        std::vector<std::string>{".", QM_TEST_RESOURCES});
    ADD_FAILURE() << "the connection was opened";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status(), kStatusNoConnection);
  }
  EXPECT_EQ(errors_.str(),
            "quillmere: cannot write the transcript \"/dev/full\": No space left on device\n");
}

TEST_F(ScriptBridgeTest, UnusedStepsAreReportedOnceWhenTheProgramEnds) {
  {
    ScriptBridge& b = StartUp("menu 100\n# comment\nmenu 200\nclose\n");
    Peek();
    b.BridgeClose();
    EXPECT_EQ(errors_.str(), "script line 3: 2 steps left unused when the program ended\n");
    bridge_.reset();
    EXPECT_EQ(errors_.str(), "script line 3: 2 steps left unused when the program ended\n");
    EXPECT_EQ(Since().back(), "BridgeClose()");
  }
  errors_.str("");
  // The leftover yes could not be taken while waiting for a message, but a step that is never
  // reached is merely counted.
  StartUp("menu 100\nyes\n");
  Peek();
  bridge_.reset();  // the program ended without BridgeClose (a check line, an error box)
  EXPECT_EQ(errors_.str(), "script line 2: 1 step left unused when the program ended\n");
}

TEST_F(ScriptBridgeTest, RefuseAsTheFirstStepRefusesTheConnection) {
  // Goes through StartScriptBridge because a ScriptBridge must not be given a script that begins
  // with refuse. The comment line before it does not stop refuse from being the first step.
  std::unique_ptr<Bridge> b = StartScriptBridge(
      ScriptReader("# the display is gone\nrefuse\nmenu 100\n"),
      std::make_unique<Transcript>(&transcript_), errors_, "QLM", 1, {".", QM_TEST_RESOURCES});
  EXPECT_EQ(b->BridgeStatus(), 1);
  BridgeMessage m;
  b->BridgePeekMessage(m);
  EXPECT_EQ(m.message, 0);
  EXPECT_EQ(b->CreateWindow("Quillmere", 0, 0, 639, 479), 0);
  b->BridgeClose();
  b.reset();
  // The step is written before BridgeOpen, as it decides how the opening ends. The calls after
  // BridgeStatus leave no line, and the unused menu 100 is not reported.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"# 2: refuse", "BridgeOpen(\"QLM\", 1)",
                                               "BridgeStatus() -> 1"}));
  EXPECT_EQ(errors_.str(),
            "quillmere: the script refuses the connection (script line 2: refuse)\n");
}

TEST_F(ScriptBridgeTest, TextsAreWrittenWithEscapes) {
  ScriptBridge& b = StartUp("");
  // A quote, a backslash and line ends get the short escapes, and other bytes outside printable
  // ASCII become \x with two hex digits; ~ is printable and stays.
  b.SetWindowText(pattern_, "a\"b\\c\r\n\t\x01\xE9~");
  EXPECT_EQ(Since().back(), "SetWindowText(4, \"a\\\"b\\\\c\\r\\n\\t\\x01\\xE9~\")");
}

TEST_F(ScriptBridgeTest, ResourceScriptsOfTheCurrentDirectoryComeFirst) {
  // Both files are written with the opposite case to the name asked for, and the errors below show
  // the name as it is on disk.
  testing::WriteFile("qmmenu.rc", "MainMenu MENU\nBEGIN\n  MENUITEM \"Only\", 100\nEND\n");
  testing::WriteFile("QMMNDLG.RC",
                     "MAINDLG DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 101 0, 0, 5, 5\nEND\n");
  // StartUp cannot be used, since it needs a dialog script that can be read. The window is created
  // all the same, so that the menu gets handle 2.
  ScriptBridge& b = Open("");
  b.CreateWindow("Quillmere", 0, 0, 639, 479);
  Handle menu_script = b.OpenResourceScript("QMMENU.RC");
  EXPECT_EQ(menu_script, 1);
  EXPECT_EQ(b.LoadMenuFromScript(menu_script, 0, "MainMenu"), 2);
  EXPECT_EQ(b.LoadMenuFromScript(menu_script, 0, "Other"), 0);
  EXPECT_EQ(b.BridgeStatus(), 1);
  // The local script lacks a comma after 101 and cannot be read. The call fails there and does not
  // go on to the good copy in the next folder.
  EXPECT_EQ(b.OpenResourceScript("qmmndlg.rc"), 0);
  EXPECT_EQ(b.BridgeStatus(), 1);
  EXPECT_EQ(b.OpenResourceScript("missing.rc"), 0);
  EXPECT_EQ(b.BridgeStatus(), 1);
  // Script handle 0, as a failed opening returns it, is refused through the status alone: the
  // error stream below has three lines for the four failures.
  EXPECT_EQ(b.CreateDialogFromScript(0, "MAINDLG"), 0);
  EXPECT_EQ(b.BridgeStatus(), 1);
  EXPECT_EQ(errors_.str(),
            "quillmere: qmmenu.rc has no menu Other\n"
            "quillmere: QMMNDLG.RC:3: expected ',' before the control's x position, found '0'\n"
            "quillmere: cannot find the resource script missing.rc\n");
}

// The cases every counterpart answers alike.
class ScriptCounterpartTest : public ScriptBridgeTest,
                              public ::testing::WithParamInterface<testing::CounterpartCase> {};

// The resources are written before the bridge opens, in the current directory, which is searched
// first. The script is empty, so these cases must get by without any user action.
TEST_P(ScriptCounterpartTest, AnswersAsEveryCounterpart) {
  const testing::CounterpartCase& c = GetParam();
  testing::WriteCaseResources();
  EXPECT_EQ(c.run(Open("")), c.log);
  EXPECT_EQ(errors_.str(), c.errors);
}

// The name of the case becomes part of the test's name, so names must be unique and made of
// characters GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptCounterpartTest,
                         ::testing::ValuesIn(testing::CounterpartCases()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace qm
