// The widgets of a dialog made from its template: the font, the conversion
// of dialog units to pixels through that font's metrics, one widget per
// control of the kind the template asks for, and what a control looks like
// when the dialog is offered to the user or withdrawn.
#pragma once

#include <QFont>
#include <QListWidget>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string_view>

#include "bridge/resourcescript.h"

class QAbstractButton;

namespace qm {

// The dialog's font: the template's FONT (a family this system lacks is
// replaced by its sans-serif face), or the application's font without one.
QFont DialogFont(const DialogTemplate& dialog);

// A dialog unit is a quarter of the font's average letter width across and
// an eighth of its height down.
struct DialogBaseUnits {
  int width = 0;
  int height = 0;
};
DialogBaseUnits BaseUnitsOf(const QFont& font);
QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height);

// The client area of a dialog: it lays its controls out itself, lets
// Return press the default push button and Escape the cancel button, if it
// has them, and Tab go round its own controls.
class DialogClient : public QWidget {
 public:
  explicit DialogClient(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetDefaultButton(QAbstractButton* button) { default_button_ = button; }
  void SetCancelButton(QAbstractButton* button) { cancel_button_ = button; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  QAbstractButton* default_button_ = nullptr;
  QAbstractButton* cancel_button_ = nullptr;
};

// A list box.  Return, Enter and Space on the current item select it and
// hand it to `choose`, as a double-click does; when `choose` declines (the
// dialog is withdrawn) the keys do what they do in any list.
class ListBoxWidget : public QListWidget {
 public:
  explicit ListBoxWidget(QWidget* parent) : QListWidget(parent) {}
  std::function<bool()> choose;  // true: taken as a double-click

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// The widget of `control` on `client`, placed at its template geometry: a
// QLineEdit, a QListWidget, a QPushButton (or check box or radio button), a
// QLabel or QGroupBox, or an empty frame for a class the bridge does not
// operate.  Its object name is "control_ID".
QWidget* CreateControlWidget(const DialogControl& control, const DialogBaseUnits& units,
                             DialogClient* client);

// After all controls exist, the dialog's keyboard: Tab goes through the
// controls that take the focus in the order they are seen (top to bottom,
// then left to right), a static text's mnemonic gives the focus to the
// control it labels (the nearest below it or to its right, otherwise the
// next in the template), and Escape presses the button with the identifier
// IDCANCEL (2), or else the push button labelled Cancel or Close.
void ArrangeKeyboard(DialogClient* client);

// The control of `client` that gets the focus when the dialog is offered:
// the first list box that reports double-clicks, in Tab order, since such a
// dialog is there to pick from it; otherwise the first control Tab reaches.
// Null when no control takes the focus.
QWidget* FirstFocus(DialogClient* client);

// Shows `text` (the program's bytes) on a button, static or group box.
void SetControlText(QWidget* widget, std::string_view text);

// Offers (true) or withdraws (false) one control.  A withdrawn dialog stays
// visible and readable: its edit controls and buttons are disabled, its list
// boxes keep scrolling but select nothing.  A control disabled by its
// template style stays disabled.
void SetControlAvailable(QWidget* widget, ControlKind kind, uint32_t style, bool available);

}  // namespace qm
