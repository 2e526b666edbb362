/*
 * Checks the resource-script parser at two levels. The first tests hand ParseResourceScript small
 * scripts held in the source and compare the resulting menu and dialog trees, or the
 * ResourceScriptError it throws, with exact expectations. The last two read real .rc files through
 * ReadResourceScript and check properties that must survive a redesign, such as the set of command
 * ids, the control order and a layout without overlaps. ASSERT checks guard the sizes and pointers
 * that later lines index or dereference, so a parser failure ends the test instead of crashing it.
 */
#include "bridge/resourcescript.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm {
namespace {

TEST(ResourceScriptTest, MenuTreeWithDefinesOptionsAndBothBlockForms) {
  // In this raw string, backslashes and doubled quotes reach the parser as typed. The script mixes
  // BEGIN/END with braces, keywords in both cases and both comment styles, and all of them must be
  // accepted.
  const char* text = R"(// the main menu
#include <windows.h>
#define IDM_COUNT 100
#define IDM_BASE  0x190   /* 400 */
MainMenu MENU DISCARDABLE
BEGIN
    POPUP "&File"
    {
        MENUITEM "&Count...",   IDM_COUNT
        MENUITEM SEPARATOR
        menuitem "E&xit",       500, GRAYED CHECKED
    }
    POPUP "&Tools", HELP
    BEGIN
        MENUITEM "Say ""hi"" \"now\"\tF1", IDM_BASE + 200
        POPUP "More"
        BEGIN
        END
    END
END
)";
  ResourceScript script = ParseResourceScript(text, "menu.rc");
  ASSERT_EQ(script.menus.size(), 1u);
  // The script declares MainMenu, so this lookup also proves that names match without regard to
  // case.
  const MenuTemplate* menu = script.FindMenu("MAINMENU");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->items.size(), 2u);

  const MenuItem& file = menu->items[0];
  EXPECT_EQ(file.kind, MenuItem::Kind::kPopup);
  EXPECT_EQ(file.text, "&File");
  ASSERT_EQ(file.items.size(), 3u);
  EXPECT_EQ(file.items[0].kind, MenuItem::Kind::kCommand);
  EXPECT_EQ(file.items[0].text, "&Count...");
  // The id was written as IDM_COUNT, so 100 shows that the define was substituted.
  EXPECT_EQ(file.items[0].id, 100);
  EXPECT_EQ(file.items[1].kind, MenuItem::Kind::kSeparator);
  EXPECT_EQ(file.items[2].id, 500);
  // GRAYED and CHECKED are separated by a space only; a comma between options is not required, and
  // the flags are combined.
  EXPECT_EQ(file.items[2].options, MF_GRAYED | MF_CHECKED);

  const MenuItem& tools = menu->items[1];
  EXPECT_EQ(tools.options, MF_HELP);
  ASSERT_EQ(tools.items.size(), 2u);
  // Both escapes for a quote, the doubled "" and the backslashed form, give one quote character,
  // and \t becomes a real tab.
  EXPECT_EQ(tools.items[0].text, "Say \"hi\" \"now\"\tF1");
  // IDM_BASE is 0x190, which is 400, and IDM_BASE + 200 must be evaluated to 600. This covers
  // hexadecimal numbers and sums.
  EXPECT_EQ(tools.items[0].id, 600);
  EXPECT_EQ(tools.items[1].kind, MenuItem::Kind::kPopup);
  // A popup with an empty block is legal and gives an empty item list, not an error.
  EXPECT_TRUE(tools.items[1].items.empty());
  EXPECT_EQ(script.FindMenu("Other"), nullptr);
}

TEST(ResourceScriptTest, DialogHeaderStatementsAndControlsInTemplateOrder) {
  // The six controls cover the statement shapes: text first or id first, a style with NOT, and
  // CONTROL with both a quoted and a bare class name.
  const char* text = R"(
#define IDC_NAME 101
#define IDC_STATIC -1
WorkDlg DIALOG 10, 20, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_VISIBLE
CAPTION "Work"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT      IDC_NAME, 5, 6, 70, 12, ES_AUTOHSCROLL | NOT WS_BORDER
    LISTBOX       103, 5, 20, 70, 50, LBS_SORT | WS_VSCROLL
    DEFPUSHBUTTON "&OK", 1, 80, 6, 40, 14
    CONTROL       "Custom", 120, "MyClass", WS_TABSTOP, 1, 2, 3, 4
    CONTROL       "Frame", IDC_STATIC, button, BS_GROUPBOX, 0, 0, 10, 10
    LTEXT         "Name:", IDC_STATIC, 5, 80, 30, 8
END
)";
  ResourceScript script = ParseResourceScript(text, "dlg.rc");
  const DialogTemplate* d = script.FindDialog("workdlg");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->extended);
  EXPECT_EQ(d->x, 10);
  EXPECT_EQ(d->y, 20);
  EXPECT_EQ(d->width, 200);
  EXPECT_EQ(d->height, 100);
  EXPECT_EQ(d->caption, "Work");
  EXPECT_EQ(d->font_size, 8);
  EXPECT_EQ(d->font_name, "MS Sans Serif");
  // WS_CAPTION and DS_SETFONT do not appear in the STYLE statement; the CAPTION and FONT
  // statements add them.
  EXPECT_EQ(d->style, DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_SETFONT);

  ASSERT_EQ(d->controls.size(), 6u);
  const DialogControl& edit = d->controls[0];
  EXPECT_EQ(edit.statement, "EDITTEXT");
  EXPECT_EQ(edit.kind, ControlKind::kEdit);
  EXPECT_EQ(edit.id, 101);
  EXPECT_EQ(edit.x, 5);
  EXPECT_EQ(edit.y, 6);
  EXPECT_EQ(edit.width, 70);
  EXPECT_EQ(edit.height, 12);
  // NOT WS_BORDER takes away the border that EDITTEXT has by default, while the other default bits
  // stay and ES_AUTOHSCROLL is added.
  EXPECT_EQ(edit.style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);

  EXPECT_EQ(d->controls[1].kind, ControlKind::kListBox);
  // WS_BORDER and LBS_NOTIFY come from the LISTBOX defaults. LBS_NOTIFY matters because without it
  // a list box does not report double-clicks.
  EXPECT_EQ(d->controls[1].style,
            WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_SORT | WS_VSCROLL);
  EXPECT_EQ(d->controls[2].kind, ControlKind::kButton);
  EXPECT_EQ(d->controls[2].text, "&OK");
  EXPECT_EQ(d->controls[3].class_name, "MyClass");
  EXPECT_EQ(d->controls[3].kind, ControlKind::kOther);
  // A generic CONTROL gets only WS_CHILD and WS_VISIBLE on its own; the tab stop here was asked
  // for in the script.
  EXPECT_EQ(d->controls[3].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP);
  // The class was written as a bare lower-case word and must come out as the canonical upper-case
  // name.
  EXPECT_EQ(d->controls[4].class_name, "BUTTON");
  // BS_GROUPBOX makes this a frame that takes no input, so its kind is static although its class
  // is BUTTON.
  EXPECT_EQ(d->controls[4].kind, ControlKind::kStatic);
  EXPECT_EQ(d->controls[4].id, -1);
  EXPECT_EQ(d->controls[5].statement, "LTEXT");
  EXPECT_EQ(d->controls[5].kind, ControlKind::kStatic);
}

TEST(ResourceScriptTest, DialogExWithExtendedStylesHelpIdsAndFontExtras) {
  // DIALOGEX allows a help id after the size, three more numbers after the font name, and an
  // extended style and help id after a control's style. The parser must read past all of these to
  // reach the controls correctly.
  const char* text = R"(
D DIALOGEX 0, 0, 50, 40, 77
EXSTYLE WS_EX_TOOLWINDOW
STYLE WS_POPUP
FONT 9, "Sans", 400, 0, 1
{
    PUSHBUTTON "Go", 7, 1, 1, 20, 10, WS_DISABLED, WS_EX_CLIENTEDGE, 33
    RTEXT "Right", -1, 1, 12, 20, 8
    CTEXT "Centre", -1, 1, 22, 20, 8, SS_NOPREFIX
}
)";
  ResourceScript script = ParseResourceScript(text, "ex.rc");
  ASSERT_EQ(script.dialogs.size(), 1u);
  const DialogTemplate& d = script.dialogs[0];
  EXPECT_TRUE(d.extended);
  // 0x80 is the value of WS_EX_TOOLWINDOW.
  EXPECT_EQ(d.exstyle, 0x80u);
  EXPECT_EQ(d.style, WS_POPUP | DS_SETFONT);
  // Without a CAPTION statement the caption is empty, and the style checked above has no
  // WS_CAPTION either.
  EXPECT_EQ(d.caption, "");
  ASSERT_EQ(d.controls.size(), 3u);
  EXPECT_EQ(d.controls[0].style, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_DISABLED);
  // 0x200 is WS_EX_CLIENTEDGE, the field after the style; the 33 after it is the help id.
  EXPECT_EQ(d.controls[0].exstyle, 0x200u);
  EXPECT_EQ(d.controls[0].help_id, 33u);
  EXPECT_EQ(d.controls[1].style, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_RIGHT);
  // 0x80 is SS_NOPREFIX. The style given in the script is added to the CTEXT defaults and does not
  // replace them.
  EXPECT_EQ(d.controls[2].style, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER | 0x80u);
}

TEST(ResourceScriptTest, MalformedScriptsNameFileLineAndWhatWasExpected) {
  // `line` counts from 1, and `message` need only occur somewhere in the full error text.
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"M MENU\nBEGIN\n  MENUITEM \"A\" 100\nEND\n", 3,
       "expected ',' before the menu item's identifier, found '100'"},
      {"M MENU\nBEGIN\n  MENUITEM \"A\", 100\n", 4,
       "expected MENUITEM, POPUP or END, found the end of the file"},
      {"M MENU\nBEGIN\n  MENUITEM \"Open, 100\nEND\n", 3, "expected '\"' to close the string"},
      {"M MENU\nBEGIN\n  POPUP \"P\"\n  MENUITEM \"A\", 1\nEND\n", 4,
       "expected BEGIN or {, found 'MENUITEM'"},
      {"M MENU\nBEGIN\n  MENUITEM \"A\", 70000\nEND\n", 3,
       "expected the menu item's identifier in the 16-bit range, found 70000"},
      {"M MENU\nBEGIN\n  MENUITEM \"A\", 1,\nEND\n", 4, "expected a menu item option"},
      {"/* a comment\n that never\n ends", 1, "a comment begun here is not closed by */"},
      {"#pragma once\n", 1, "expected #define or #include, found '#pragma'"},
      {"#define\n", 1, "expected a name after #define, found the end of the line"},
      {"#define X Y\n", 1, "expected a number or a defined name, found 'Y'"},
      {"I ICON \"app.ico\"\n", 1,
       "expected MENU, DIALOG or DIALOGEX after the resource name, found 'ICON'"},
      {"\n, MENU\n", 2, "expected a resource name, found ','"},
      {"D DIALOG 0, 0, 10\nBEGIN\nEND\n", 2,
       "expected ',' before the dialog's height, found 'BEGIN'"},
      {"D DIALOG 0, 0, 10, 10\nMENU M\nBEGIN\nEND\n", 2,
       "expected STYLE, EXSTYLE, CAPTION, FONT or BEGIN, found 'MENU'"},
      {"D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_FANCY\nBEGIN\nEND\n", 2,
       "expected a number or a defined name, found 'WS_FANCY'"},
      {"D DIALOG 0, 0, 10, 10\nCAPTION Work\nBEGIN\nEND\n", 2,
       "expected the caption in double quotes, found 'Work'"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  COMBOBOX 1, 0, 0, 5, 5\nEND\n", 3,
       "expected a control statement or END, found 'COMBOBOX'"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  EDITTEXT 1, 0, 0, 5\nEND\n", 4,
       "expected ',' before the control's height, found 'END'"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  PUSHBUTTON 1, 0, 0, 5, 5\nEND\n", 3,
       "expected the control's text in double quotes, found '1'"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  CONTROL \"x\", 1, WIDGET, 0, 0, 0, 5, 5\nEND\n", 3,
       "expected a control class"},
      {"D DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 0, 0, 5, 5 @\nEND\n", 3,
       "unexpected character '@'"},
      {"D DIALOG 0, 0, 10, 1x\n", 1, "expected a number, found '1x'"},
  };
  for (const Case& c : cases) {
    // Adds the script text to any failure below, since all cases share the same check lines.
    SCOPED_TRACE(c.text);
    try {
      ParseResourceScript(c.text, "bad.rc");
      // Reached only when the parser returned normally. The failure is not fatal, so the remaining
      // cases still run.
      ADD_FAILURE() << "no error";
    } catch (const ResourceScriptError& e) {
      EXPECT_EQ(e.file(), "bad.rc");
      EXPECT_EQ(e.line(), c.line);
      std::string prefix = "bad.rc:" + std::to_string(c.line) + ": ";
      EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(ResourceScriptTest, UnreadableFileIsAnErrorAtLineZero) {
  try {
    ReadResourceScript("/nonexistent/QMMENU.RC");
    ADD_FAILURE() << "no error";
  } catch (const ResourceScriptError& e) {
    EXPECT_EQ(e.line(), 0);
    EXPECT_EQ(e.file(), "/nonexistent/QMMENU.RC");
  }
}

// The scripts quillmere ships: the menu commands and the work dialog's
// controls that the program relies on, with a layout fit to be seen.
TEST(ShippedResourcesTest, MenuOffersTheSixCommandsOnceEach) {
  // QM_TEST_RESOURCES must expand to a string literal, because it is joined to the file name at
  // compile time.
  ResourceScript script = ReadResourceScript(QM_TEST_RESOURCES "/QMMENU.RC");
  const MenuTemplate* menu = script.FindMenu("MainMenu");
  ASSERT_NE(menu, nullptr);
  std::vector<int> ids;
  int separators = 0;
  for (const MenuItem& popup : menu->items) {
    ASSERT_EQ(popup.kind, MenuItem::Kind::kPopup);
    // The & marks the letter that selects the entry from the keyboard.
    EXPECT_NE(popup.text.find('&'), std::string::npos) << popup.text;
    for (const MenuItem& item : popup.items) {
      // Separators have neither a mnemonic nor a command, so they are counted and kept out of the
      // checks below.
      if (item.kind == MenuItem::Kind::kSeparator) {
        ++separators;
        continue;
      }
      ASSERT_EQ(item.kind, MenuItem::Kind::kCommand);
      EXPECT_NE(item.text.find('&'), std::string::npos) << item.text;
      EXPECT_EQ(item.options, 0u);
      ids.push_back(item.id);
    }
  }
  // Sorting leaves the menu free to arrange its commands in any order, while the comparison still
  // catches a missing, extra or repeated id.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<int>{100, 200, 300, 400, 500, 600}));
  EXPECT_GE(separators, 1);
}

TEST(ShippedResourcesTest, WorkDialogHasTheSevenControlsFirstThenLabels) {
  ResourceScript script = ReadResourceScript(QM_TEST_RESOURCES "/qmmndlg.rc");
  const DialogTemplate* d = script.FindDialog("MAINDLG");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->caption.empty());
  EXPECT_GT(d->font_size, 0);
  struct Expected {
    int16_t id;
    ControlKind kind;
  };
  // The order is part of the check: these controls must come first in the template, in this
  // sequence.
  const Expected expected[] = {
      {101, ControlKind::kEdit},   {103, ControlKind::kListBox}, {107, ControlKind::kButton},
      {108, ControlKind::kEdit},   {109, ControlKind::kListBox}, {110, ControlKind::kButton},
      {111, ControlKind::kButton},
  };
  // Strictly greater, so at least one label must follow the listed controls. It also keeps the
  // indexing in the next loop within bounds.
  ASSERT_GT(d->controls.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const DialogControl& c = d->controls[i];
    EXPECT_EQ(c.id, expected[i].id);
    EXPECT_EQ(c.kind, expected[i].kind) << c.id;
    EXPECT_EQ(c.style & WS_DISABLED, 0u) << c.id;
    if (c.kind == ControlKind::kListBox) {
      EXPECT_NE(c.style & LBS_NOTIFY, 0u) << "list box " << c.id << " must report double-clicks";
      EXPECT_EQ(c.style & LBS_SORT, 0u) << "list box " << c.id << " must keep the order given";
    }
  }
  // Whatever follows must be a label, with the id -1 that marks a control nobody looks up.
  for (size_t i = std::size(expected); i < d->controls.size(); ++i) {
    EXPECT_EQ(d->controls[i].id, -1);
    EXPECT_EQ(d->controls[i].kind, ControlKind::kStatic);
  }
  // Every control lies inside the dialog, and no two overlap.
  for (size_t i = 0; i < d->controls.size(); ++i) {
    const DialogControl& a = d->controls[i];
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    // The right edge may touch the dialog's edge: x 80 with width 40 ends at 120, which fits a
    // dialog 120 wide.
    EXPECT_LE(a.x + a.width, d->width) << a.id;
    EXPECT_LE(a.y + a.height, d->height) << a.id;
    // Starting at i + 1 compares each pair once and never a control with itself.
    for (size_t j = i + 1; j < d->controls.size(); ++j) {
      const DialogControl& b = d->controls[j];
      // Two rectangles are apart when one ends at or before the start of the other on either axis.
      // A control at x 5 with width 70 ends at 75, so a neighbour starting at 75 touches it
      // without overlapping.
      bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                   b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << "controls " << i << " and " << j << " overlap";
    }
  }
}

}  // namespace
}  // namespace qm
