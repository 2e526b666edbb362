/*
 * Holds scripted sequences of bridge calls together with the exact text they must produce. A case
 * function gets a bridge, creates the same windows through Start, makes its calls and writes
 * results and statuses to a Log, whose text it returns. CounterpartCases pairs the functions with
 * their expected logs and messages. WriteCaseResources must have written cases.rc to the current
 * directory before a case runs, since Start opens it there. The cases expect a fresh bridge,
 * because the logs contain handle numbers that count from one.
 */
#include "testing/counterpartcases.h"

#include <filesystem>
#include <fstream>

namespace qm::testing {

namespace {

// The order of the controls is part of the expected results: their handles are given in this
// order, 4 for the edit to 8 for the label. Of the two list boxes only 203 has LBS_SORT, so the
// same items can be compared in added and in sorted order.
constexpr char kCaseScript[] = R"(CASEMENU MENU
BEGIN
    MENUITEM "&One", 11
END

// One control of each kind the cases use, in this order.
CASES DIALOG 0, 0, 240, 120
CAPTION "Cases"
BEGIN
    EDITTEXT        201, 8, 8, 100, 12
    LISTBOX         202, 8, 28, 100, 60, LBS_NOTIFY
    LISTBOX         203, 120, 28, 100, 60, LBS_SORT
    PUSHBUTTON      "&Go", 204, 8, 96, 50, 14
    LTEXT           "Label", 205, 120, 96, 50, 8
END
)";

// These must equal the identifiers in the script above.
constexpr int16_t kEdit = 201, kList = 202, kSortedList = 203, kButton = 204, kLabel = 205;

// Writes each call's result with the status it left: "name -> result / status".
class Log {
 public:
  // The log asks this bridge for its status, so it must be the one the case makes its calls on.
  explicit Log(Bridge& bridge) : bridge_(bridge) {}
  // The result is an argument, so the bridge call that makes it has finished before the status is
  // read here. A failed look-up reads "GetDlgItem 206 -> 0 / 1". No other bridge call may come
  // between a call and its log line, or the line shows the wrong status.
  void operator()(const std::string& call, const std::string& result) {
    out_ += call + " -> " + result + " / " + std::to_string(bridge_.BridgeStatus()) + "\n";
  }
  // Takes handles, indexes and counts, which are written as decimal numbers.
  void operator()(const std::string& call, int result) { (*this)(call, std::to_string(result)); }
  // A call without a result.
  void operator()(const std::string& call) {
    out_ += call + " / " + std::to_string(bridge_.BridgeStatus()) + "\n";
  }
  // Writes the values of the info record with blanks between them. The record is fetched once, so
  // the status in the line belongs to that call.
  void Info(const std::string& call, Handle list) {
    std::string values;
    for (int16_t v : bridge_.ListBoxInfo(list).values) {
      if (!values.empty()) values += ' ';
      values += std::to_string(v);
    }
    (*this)(call, values);
  }
  // The brackets show where an item begins and ends, even an empty one. The status in the line is
  // that of the last item read, or of the count when the list is empty.
  void Items(const std::string& call, Handle list) {
    const int16_t count = bridge_.ListBoxInfo(list).count();
    std::string items;
    for (int16_t i = 0; i < count; ++i) {
      items += '[';
      items += bridge_.ListBoxGetText(list, i);
      items += ']';
    }
    (*this)(call, items);
  }
  std::string str() const { return out_; }

 private:
  Bridge& bridge_;
  std::string out_;
};

// The main window, the case menu and the case dialog, as a program makes
// them.
struct Windows {
  Handle main, script, menu, dialog;
};

// The order of creation fixes the handles that the expected logs name: main window 1, menu 2,
// dialog 3, then the dialog's controls. A call added or moved here changes the numbers in several
// cases. Statuses are not looked at, so a missing cases.rc shows only in the logs.
Windows Start(Bridge& b) {
  Windows w;
  w.main = b.CreateWindow("Cases", 0, 0, 480, 320);
  w.script = b.OpenResourceScript("cases.rc");
  w.menu = b.LoadMenuFromScript(w.script, 0, "CASEMENU");
  b.SetMenu(w.menu);
  w.dialog = b.CreateDialogFromScript(w.script, "CASES");
  return w;
}

// Windows, menus, dialogs and controls share one sequence of handles, while scripts have their
// own: the second script is 2, although 8 is already taken by the label.
std::string HandlesCountFromOne(Bridge& b) {
  Log log(b);
  const Windows w = Start(b);
  log("windows",
      std::to_string(w.main) + " " + std::to_string(w.menu) + " " + std::to_string(w.dialog));
  log("script", w.script);
  for (int16_t id : {kEdit, kList, kSortedList, kButton, kLabel}) {
    log("GetDlgItem " + std::to_string(id), b.GetDlgItem(w.dialog, id));
  }
  // No control has this identifier, so the result is 0 with status 1. The second dialog below
  // still gets 9, the next number after the label's.
  log("GetDlgItem 206", b.GetDlgItem(w.dialog, 206));
  log("GetDlgItem of a menu", b.GetDlgItem(w.menu, kEdit));
  // The name differs from the file's only in case and is expected to be found.
  log("second script", b.OpenResourceScript("CASES.RC"));
  log("second dialog", b.CreateDialogFromScript(w.script, "CASES"));
  return log.str();
}

// Gives calls a handle of a kind they don't accept and expects status 1. Calls that succeed stand
// in between, to show that a success sets the status back to 0 and that an error does not stick.
std::string HandlesOfTheWrongKindFail(Bridge& b) {
  Log log(b);
  const Windows w = Start(b);
  const Handle edit = b.GetDlgItem(w.dialog, kEdit);
  const Handle list = b.GetDlgItem(w.dialog, kList);
  const Handle button = b.GetDlgItem(w.dialog, kButton);
  b.SetMenu(w.dialog);
  log("SetMenu dialog");
  b.SetMenu(w.menu);
  log("SetMenu menu");
  b.SetDialogAvailable(w.menu, 1);
  log("SetDialogAvailable menu");
  b.SetDialogAvailable(edit, 1);
  log("SetDialogAvailable control");
  b.SetDialogAvailable(w.dialog, 1);
  log("SetDialogAvailable dialog");
  b.RefreshWindow(w.menu);
  log("RefreshWindow menu");
  // Handle 0 is what a failed look-up returns, so it must be refused like a menu's handle.
  b.RefreshWindow(0);
  log("RefreshWindow 0");
  b.RefreshWindow(w.dialog);
  log("RefreshWindow dialog");
  b.SetWindowText(w.menu, "x");
  log("SetWindowText menu");
  log("GetWindowText menu", b.GetWindowText(w.menu));
  // 99 was never given out; the text is empty and the status tells this from a window whose text
  // is empty.
  log("GetWindowText 99", b.GetWindowText(99));
  b.EditSetSel(list, 0, 1);
  log("EditSetSel list");
  b.EditReplaceSel(button, "x");
  log("EditReplaceSel button");
  // A failed addition returns -1, because 0 is a valid index.
  log("ListBoxAddString edit", b.ListBoxAddString(edit, "x"));
  b.ListBoxResetContent(edit);
  log("ListBoxResetContent edit");
  log("ListBoxGetText edit", b.ListBoxGetText(edit, 0));
  b.ListBoxDeleteString(button, 0);
  log("ListBoxDeleteString button");
  b.ListBoxDir(edit, "*", DDL_READWRITE);
  log("ListBoxDir edit");
  // A refused call still gives a full record, nine zeros, so the log line keeps its shape.
  log.Info("ListBoxInfo edit", edit);
  log.Info("ListBoxInfo menu", w.menu);
  return log.str();
}

// The steps build on each other: each replacement works on the text and caret the previous one
// left, so a step can't be moved or dropped without changing the lines after it.
std::string EditsReplaceTheirSelection(Bridge& b) {
  Log log(b);
  const Windows w = Start(b);
  const Handle edit = b.GetDlgItem(w.dialog, kEdit);
  b.SetWindowText(edit, "abcdef");
  // Positions lie between characters and the end is not included: 1 to 3 in "abcdef" covers "bc",
  // which gives "aXYdef".
  b.EditSetSel(edit, 1, 3);
  b.EditReplaceSel(edit, "XY");
  log("replace 1 to 3", b.GetWindowText(edit));
  // After a replacement the caret stands behind the new text, here at 3, so the dash makes
  // "aXY-def".
  b.EditReplaceSel(edit, "-");
  log("then at the caret", b.GetWindowText(edit));
  // An end of -1 stands for the end of the text, so this selects all of it.
  b.EditSetSel(edit, 0, -1);
  b.EditReplaceSel(edit, "all");
  log("replace all", b.GetWindowText(edit));
  // Positions past the end are cut to the length and a reversed pair is put in order: 9 to 2 in
  // "all" becomes 2 to 3, and the last letter is replaced, giving "al!".
  b.EditSetSel(edit, 9, 2);
  b.EditReplaceSel(edit, "!");
  log("replace 9 to 2", b.GetWindowText(edit));
  // A start of -1 selects nothing, whatever the end is; the question mark goes in behind "al!",
  // where the last replacement ended.
  b.EditSetSel(edit, -1, 0);
  b.EditReplaceSel(edit, "?");
  log("no selection", b.GetWindowText(edit));
  // Setting the text puts the caret at its start, so the next insertion gives ">new".
  b.SetWindowText(edit, "new");
  b.EditReplaceSel(edit, ">");
  log("text set", b.GetWindowText(edit));
  log("label", b.GetWindowText(b.GetDlgItem(w.dialog, kLabel)));
  // The ampersand is part of the text and comes back with it.
  b.SetWindowText(b.GetDlgItem(w.dialog, kButton), "&Stop");
  log("button", b.GetWindowText(b.GetDlgItem(w.dialog, kButton)));
  log("main window", b.GetWindowText(w.main));
  b.SetWindowText(w.dialog, "Renamed");
  log("dialog", b.GetWindowText(w.dialog));
  return log.str();
}

std::string ListBoxesKeepTheirItems(Bridge& b) {
  Log log(b);
  const Windows w = Start(b);
  const Handle list = b.GetDlgItem(w.dialog, kList);
  const Handle sorted = b.GetDlgItem(w.dialog, kSortedList);
  // The logged index is where the item landed. The sorted box ignores case and puts an equal item
  // behind the earlier one: "b" goes to 0, "A" to 0, "c" to 2 and "B" to 2, which makes A, b, B,
  // c.
  for (const char* text : {"b", "A", "c", "B"}) {
    log(std::string("add ") + text, b.ListBoxAddString(list, text));
    log(std::string("add sorted ") + text, b.ListBoxAddString(sorted, text));
  }
  log.Items("items", list);
  log.Items("sorted items", sorted);
  // The record begins with the list's handle, its identifier and the dialog's handle, 5 202 3; the
  // 4 further on is the number of items.
  log.Info("ListBoxInfo", list);
  // With four items the valid indexes are 0 to 3, so this tests the first one past the end and the
  // next line the one before the start.
  log("ListBoxGetText 4", b.ListBoxGetText(list, 4));
  log("ListBoxGetText -1", b.ListBoxGetText(list, -1));
  // Must fail and leave the list alone; the deletion at 1 that follows then removes "A" and leaves
  // b, c, B.
  b.ListBoxDeleteString(list, 4);
  log("ListBoxDeleteString 4");
  b.ListBoxDeleteString(list, 1);
  log("ListBoxDeleteString 1");
  log.Items("items", list);
  b.ListBoxResetContent(sorted);
  log("ListBoxResetContent");
  log.Info("ListBoxInfo sorted", sorted);
  return log.str();
}

// Creates its files in the current directory and logs all that match, so files left there by
// something else could change the result.
std::string ListBoxDirListsMatchingFiles(Bridge& b) {
  Log log(b);
  for (const char* name : {"b.cnt", "A.CNT", "c.txt", "a.cntx", "C.CNT.BAK"}) {
    std::ofstream(name) << "A, 1\r\n";
  }
  // The folder's name fits both patterns below, yet it must not be listed.
  std::filesystem::create_directory("D.CNT");
  const Windows w = Start(b);
  const Handle list = b.GetDlgItem(w.dialog, kList);
  const Handle sorted = b.GetDlgItem(w.dialog, kSortedList);
  // The pattern ignores case and must fit the whole name: A.CNT and b.cnt match, a.cntx and
  // C.CNT.BAK do not. The names come in order even in this box, which does not sort.
  b.ListBoxDir(list, "*.cnt", DDL_READWRITE);
  log("ListBoxDir *.cnt");
  log.Items("items", list);
  // Added first to show that a listing keeps the items already there and that its names are sorted
  // in among them: "B" ends up between a.cntx and b.cnt.
  b.ListBoxAddString(sorted, "B");
  b.ListBoxDir(sorted, "?.*", DDL_READWRITE);
  log("ListBoxDir sorted ?.*");
  log.Items("sorted items", sorted);
  // These flags are refused with status 1, and the items of the first listing stay.
  b.ListBoxDir(list, "*", 0x4010);
  log("ListBoxDir of folders");
  log.Items("items", list);
  return log.str();
}

// An index is 16-bit: a full list box takes no more items, from the program
// or from a directory listing.
std::string ListBoxesHoldAtMost32767Items(Bridge& b) {
  Log log(b);
  std::ofstream("A.CNT") << "A, 1\r\n";
  const Windows w = Start(b);
  const Handle list = b.GetDlgItem(w.dialog, kList);
  int16_t last = -1;
  // The indexes run from 0 to 32766. Only the last is logged, since a line for each would swamp
  // the expected text.
  for (int i = 0; i < 32767; ++i) last = b.ListBoxAddString(list, "item");
  log("last added", last);
  log("one more", b.ListBoxAddString(list, "more"));
  // A.CNT matches but finds no room. Unlike the single addition above, the listing reports status
  // 0, so only the count shows that nothing was added.
  b.ListBoxDir(list, "*.CNT", DDL_READWRITE);
  log("ListBoxDir");
  log("count", b.ListBoxInfo(list).count());
  // One deletion makes room for one item, which lands at the last index, 32766, again.
  b.ListBoxDeleteString(list, 0);
  log("after a deletion", b.ListBoxAddString(list, "more"));
  return log.str();
}

// Look-ups that fail return 0 with status 1 and use up no handle, so the dialog created at the end
// still gets 9.
std::string MissingTemplatesAreTold(Bridge& b) {
  Log log(b);
  const Windows w = Start(b);
  log("LoadMenuFromScript", b.LoadMenuFromScript(w.script, 0, "NOMENU"));
  log("CreateDialogFromScript", b.CreateDialogFromScript(w.script, "NODIALOG"));
  // No script has the handle 9. Unlike the other three failures, this one is expected to leave no
  // message.
  log("unknown script", b.CreateDialogFromScript(9, "CASES"));
  log("OpenResourceScript", b.OpenResourceScript("missing.rc"));
  log("next window", b.CreateDialogFromScript(w.script, "CASES"));
  return log.str();
}

}  // namespace

// Binary mode writes the line ends just as they stand in the literal. The file is replaced if it
// exists.
void WriteCaseResources() {
  std::ofstream("cases.rc", std::ios::binary) << kCaseScript;
}

// The list is built at the first call and lives to the end of the program, so the reference may be
// kept. An entry has a name, its function, the expected log and the expected messages, which are
// empty except for the missing templates.
const std::vector<CounterpartCase>& CounterpartCases() {
  // The logs are compared as whole texts, so a changed call or label in a case needs the same
  // change in its entry here.
  static const std::vector<CounterpartCase> cases = {
      {"HandlesCountFromOne", HandlesCountFromOne,
       "windows -> 1 2 3 / 0\n"
       "script -> 1 / 0\n"
       "GetDlgItem 201 -> 4 / 0\n"
       "GetDlgItem 202 -> 5 / 0\n"
       "GetDlgItem 203 -> 6 / 0\n"
       "GetDlgItem 204 -> 7 / 0\n"
       "GetDlgItem 205 -> 8 / 0\n"
       "GetDlgItem 206 -> 0 / 1\n"
       "GetDlgItem of a menu -> 0 / 1\n"
       "second script -> 2 / 0\n"
       "second dialog -> 9 / 0\n",
       ""},
      {"HandlesOfTheWrongKindFail", HandlesOfTheWrongKindFail,
       "SetMenu dialog / 1\n"
       "SetMenu menu / 0\n"
       "SetDialogAvailable menu / 1\n"
       "SetDialogAvailable control / 1\n"
       "SetDialogAvailable dialog / 0\n"
       "RefreshWindow menu / 1\n"
       "RefreshWindow 0 / 1\n"
       "RefreshWindow dialog / 0\n"
       "SetWindowText menu / 1\n"
       "GetWindowText menu ->  / 1\n"
       "GetWindowText 99 ->  / 1\n"
       "EditSetSel list / 1\n"
       "EditReplaceSel button / 1\n"
       "ListBoxAddString edit -> -1 / 1\n"
       "ListBoxResetContent edit / 1\n"
       "ListBoxGetText edit ->  / 1\n"
       "ListBoxDeleteString button / 1\n"
       "ListBoxDir edit / 1\n"
       "ListBoxInfo edit -> 0 0 0 0 0 0 0 0 0 / 1\n"
       "ListBoxInfo menu -> 0 0 0 0 0 0 0 0 0 / 1\n",
       ""},
      {"EditsReplaceTheirSelection", EditsReplaceTheirSelection,
       "replace 1 to 3 -> aXYdef / 0\n"
       "then at the caret -> aXY-def / 0\n"
       "replace all -> all / 0\n"
       "replace 9 to 2 -> al! / 0\n"
       "no selection -> al!? / 0\n"
       "text set -> >new / 0\n"
       "label -> Label / 0\n"
       "button -> &Stop / 0\n"
       "main window -> Cases / 0\n"
       "dialog -> Renamed / 0\n",
       ""},
      {"ListBoxesKeepTheirItems", ListBoxesKeepTheirItems,
       "add b -> 0 / 0\n"
       "add sorted b -> 0 / 0\n"
       "add A -> 1 / 0\n"
       "add sorted A -> 0 / 0\n"
       "add c -> 2 / 0\n"
       "add sorted c -> 2 / 0\n"
       "add B -> 3 / 0\n"
       "add sorted B -> 2 / 0\n"
       "items -> [b][A][c][B] / 0\n"
       "sorted items -> [A][b][B][c] / 0\n"
       "ListBoxInfo -> 5 202 3 0 0 0 4 -1 0 / 0\n"
       "ListBoxGetText 4 ->  / 1\n"
       "ListBoxGetText -1 ->  / 1\n"
       "ListBoxDeleteString 4 / 1\n"
       "ListBoxDeleteString 1 / 0\n"
       "items -> [b][c][B] / 0\n"
       "ListBoxResetContent / 0\n"
       "ListBoxInfo sorted -> 6 203 3 0 0 0 0 -1 0 / 0\n",
       ""},
      {"ListBoxDirListsMatchingRegularFiles", ListBoxDirListsMatchingFiles,
       "ListBoxDir *.cnt / 0\n"
       "items -> [A.CNT][b.cnt] / 0\n"
       "ListBoxDir sorted ?.* / 0\n"
       "sorted items -> [A.CNT][a.cntx][B][b.cnt][C.CNT.BAK][c.txt] / 0\n"
       "ListBoxDir of folders / 1\n"
       "items -> [A.CNT][b.cnt] / 0\n",
       ""},
      {"ListBoxesHoldAtMost32767Items", ListBoxesHoldAtMost32767Items,
       "last added -> 32766 / 0\n"
       "one more -> -1 / 1\n"
       "ListBoxDir / 0\n"
       "count -> 32767 / 0\n"
       "after a deletion -> 32766 / 0\n",
       ""},
      {"MissingTemplatesAreTold", MissingTemplatesAreTold,
       "LoadMenuFromScript -> 0 / 1\n"
       "CreateDialogFromScript -> 0 / 1\n"
       "unknown script -> 0 / 1\n"
       "OpenResourceScript -> 0 / 1\n"
       "next window -> 9 / 0\n",
       "quillmere: cases.rc has no menu NOMENU\n"
       "quillmere: cases.rc has no dialog NODIALOG\n"
       "quillmere: cannot find the resource script missing.rc\n"},
  };
  return cases;
}

}  // namespace qm::testing
