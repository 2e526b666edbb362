// The resource-script reader: turns the text of a menu or dialog resource
// script into menu trees and dialog templates.
//
// It reads the usual subset: `#define NAME value` (and #include lines, which
// it skips: the window style names are built in), `//` and `/* */`
// comments, MENU with POPUP, MENUITEM and MENUITEM SEPARATOR, DIALOG and
// DIALOGEX with STYLE, EXSTYLE, CAPTION and FONT, and the controls EDITTEXT,
// LISTBOX, PUSHBUTTON, DEFPUSHBUTTON, LTEXT, RTEXT, CTEXT, GROUPBOX and
// CONTROL.  Blocks are BEGIN/END or braces; keywords are matched without
// regard to case.  Numbers are decimal or 0x hexadecimal and may be
// #define'd names; style expressions join terms with "|", and "NOT term"
// takes the term's bits away from the default style of the statement.
// A malformed script raises ResourceScriptError naming the file, the line
// and what was expected there.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/stylenames.h"

namespace qm {

class ResourceScriptError : public std::runtime_error {
 public:
  // what(): "FILE:LINE: MESSAGE".
  ResourceScriptError(std::string file, int line, const std::string& message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

struct MenuItem {
  enum class Kind { kCommand, kSeparator, kPopup };
  Kind kind = Kind::kCommand;
  std::string text;  // with its "&" mnemonic marks
  int16_t id = 0;    // kCommand only
  uint32_t options = 0;
  std::vector<MenuItem> items;  // kPopup only
};

struct MenuTemplate {
  std::string name;
  std::vector<MenuItem> items;
};

enum class ControlKind { kEdit, kListBox, kButton, kStatic, kOther };

// One control of a dialog template; geometry in dialog units.
struct DialogControl {
  std::string statement;   // EDITTEXT, LISTBOX, ..., CONTROL (upper case)
  std::string class_name;  // EDIT, LISTBOX, BUTTON, STATIC or a CONTROL's own class
  ControlKind kind = ControlKind::kOther;
  std::string text;
  int16_t id = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint32_t style = 0;
  uint32_t exstyle = 0;
  uint32_t help_id = 0;
};

struct DialogTemplate {
  std::string name;
  bool extended = false;  // DIALOGEX
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint32_t style = 0;
  uint32_t exstyle = 0;
  std::string caption;
  int16_t font_size = 0;  // 0: no FONT statement
  std::string font_name;
  std::vector<DialogControl> controls;  // in template order
};

struct ResourceScript {
  std::string file_name;
  std::vector<MenuTemplate> menus;
  std::vector<DialogTemplate> dialogs;

  // Template names are matched without regard to case; null when absent.
  const MenuTemplate* FindMenu(std::string_view name) const;
  const DialogTemplate* FindDialog(std::string_view name) const;
};

// Parses `text`; `file_name` is used in error messages.
ResourceScript ParseResourceScript(std::string_view text, std::string_view file_name);

// Reads and parses the file at `path`; a file that cannot be read is a
// ResourceScriptError at line 0.
ResourceScript ReadResourceScript(const std::string& path);

}  // namespace qm
