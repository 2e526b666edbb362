// The resource-script reader over arbitrary text: it either gives templates
// or raises ResourceScriptError naming the file and a line of the text; no
// other failure.  Every template it gives is found again by its name in any
// letter case, command and separator items hold no items, each control's
// kind agrees with its window class, and reading the same text twice gives
// the same templates.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "bridge/resourcescript.h"
#include "fuzz/check.h"

namespace {

constexpr std::string_view kFile = "fuzz.rc";
// Compared with the low four bits of a button's style only, so a style such as 0x50000007 still
// counts as a group box.
constexpr uint32_t kGroupBoxStyle = 7;

// Changes only the bytes a to z, whatever the locale; digits, punctuation and bytes above 127 pass
// through unchanged, so the length stays the same.
std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

void CheckItems(const std::vector<qm::MenuItem>& items) {
  for (const qm::MenuItem& item : items) {
    // Only a popup may hold items. For other kinds the list must be empty, so the recursion below
    // goes deeper through popups alone.
    if (item.kind != qm::MenuItem::Kind::kPopup) FUZZ_CHECK(item.items.empty());
    CheckItems(item.items);
  }
}

void CheckControl(const qm::DialogControl& c) {
  FUZZ_CHECK(c.statement == Upper(c.statement));
  switch (c.kind) {
    case qm::ControlKind::kEdit:
      FUZZ_CHECK(c.class_name == "EDIT");
      break;
    case qm::ControlKind::kListBox:
      FUZZ_CHECK(c.class_name == "LISTBOX");
      break;
    case qm::ControlKind::kButton:
      FUZZ_CHECK(c.class_name == "BUTTON");
      break;
    case qm::ControlKind::kStatic:
      // A group box has the window class BUTTON but counts as a static control, so this kind
      // accepts two classes, the second only with the group box style.
      FUZZ_CHECK(c.class_name == "STATIC" ||
                 (c.class_name == "BUTTON" && (c.style & 0xF) == kGroupBoxStyle));
      break;
    case qm::ControlKind::kOther:
      break;
  }
}

// Counts the items at every depth: a popup holding two plain items gives 3, itself included.
size_t Items(const std::vector<qm::MenuItem>& items) {
  size_t n = items.size();
  for (const qm::MenuItem& item : items) n += Items(item.items);
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Starts at 1 because text after the last LF is a line too, even when empty: "a\nb\n" gives 3,
  // so an error reported at the very end of the text is still in range.
  int lines = 1;
  for (char c : text) lines += c == '\n';

  qm::ResourceScript script;
  try {
    // Only ResourceScriptError is caught; an exception of another type leaves the function and
    // ends the run as a failure.
    script = qm::ParseResourceScript(text, kFile);
  } catch (const qm::ResourceScriptError& error) {
    FUZZ_CHECK(error.file() == kFile);
    FUZZ_CHECK(error.line() >= 1 && error.line() <= lines);
    const std::string prefix = std::string(kFile) + ":" + std::to_string(error.line()) + ": ";
    const std::string what = error.what();
    // The size must be strictly greater, so that a message follows the "fuzz.rc:3: " prefix.
    FUZZ_CHECK(what.size() > prefix.size() && what.compare(0, prefix.size(), prefix) == 0);
    return 0;
  }
  FUZZ_CHECK(script.file_name == kFile);
  for (size_t i = 0; i < script.menus.size(); ++i) {
    const qm::MenuTemplate& menu = script.menus[i];
    const qm::MenuTemplate* found = script.FindMenu(menu.name);
    // Names may repeat, differing at most in letter case. If menus 0 and 2 share a name, looking
    // up menu 2 may return menu 0, but never a later one. Both pointers point into script.menus,
    // which makes the ordering meaningful.
    FUZZ_CHECK(found != nullptr && found <= &menu && Upper(found->name) == Upper(menu.name));
    FUZZ_CHECK(script.FindMenu(Lower(menu.name)) == found);
    FUZZ_CHECK(script.FindMenu(Upper(menu.name)) == found);
    CheckItems(menu.items);
  }
  for (size_t i = 0; i < script.dialogs.size(); ++i) {
    const qm::DialogTemplate& dialog = script.dialogs[i];
    const qm::DialogTemplate* found = script.FindDialog(dialog.name);
    FUZZ_CHECK(found != nullptr && found <= &dialog && Upper(found->name) == Upper(dialog.name));
    FUZZ_CHECK(script.FindDialog(Lower(dialog.name)) == found);
    for (const qm::DialogControl& control : dialog.controls) CheckControl(control);
  }

  // The same text, the same templates.
  const qm::ResourceScript again = qm::ParseResourceScript(text, kFile);
  // The sizes are compared first because the loops below index again with positions taken from
  // script.
  FUZZ_CHECK(again.menus.size() == script.menus.size());
  FUZZ_CHECK(again.dialogs.size() == script.dialogs.size());
  for (size_t i = 0; i < script.menus.size(); ++i) {
    FUZZ_CHECK(again.menus[i].name == script.menus[i].name);
    FUZZ_CHECK(Items(again.menus[i].items) == Items(script.menus[i].items));
  }
  for (size_t i = 0; i < script.dialogs.size(); ++i) {
    FUZZ_CHECK(again.dialogs[i].name == script.dialogs[i].name);
    FUZZ_CHECK(again.dialogs[i].caption == script.dialogs[i].caption);
    FUZZ_CHECK(again.dialogs[i].controls.size() == script.dialogs[i].controls.size());
  }
  return 0;
}
