// Message boxes: a task-modal box with the caption, the text and the buttons
// and icon of the style, answered with the identifier of the button pressed.
// A box is at least as wide as its caption needs.
#pragma once

#include <QString>
#include <cstdint>
#include <string_view>

class QWidget;

namespace qm {

// The text as the box shows it: a CR, or CR LF, breaks the line.
QString MessageBoxText(std::string_view text);

// Shows the box over `over` (it may be null) and waits for the user; returns
// IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES or IDNO.  A style whose
// buttons are none of the six sets returns 0 and shows nothing.
int16_t RunMessageBox(QWidget* over, std::string_view text, std::string_view caption,
                      int16_t style);

}  // namespace qm
