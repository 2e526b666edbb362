// The widgets of a dialog made from its template: the font, the conversion
// of dialog units to pixels through that font's metrics, one widget per
// control of the kind the template asks for, and what a control looks like
// when the dialog is offered to the user or withdrawn.
#pragma once

#include <QFont>
#include <QRect>
#include <QWidget>
#include <cstdint>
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

// The client area of a dialog: it lays its controls out itself and lets
// Return press the default push button, if it has one.
class DialogClient : public QWidget {
 public:
  explicit DialogClient(QWidget* parent = nullptr) : QWidget(parent) {}
  void SetDefaultButton(QAbstractButton* button) { default_button_ = button; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QAbstractButton* default_button_ = nullptr;
};

// The widget of `control` on `client`, placed at its template geometry: a
// QLineEdit, a QListWidget, a QPushButton (or check box or radio button), a
// QLabel or QGroupBox, or an empty frame for a class the bridge does not
// operate.  Its object name is "control_ID".
QWidget* CreateControlWidget(const DialogControl& control, const DialogBaseUnits& units,
                             DialogClient* client);

// After all controls exist: static texts with a mnemonic give the focus to
// the next control that takes it, as a dialog does.
void LinkLabelsToControls(DialogClient* client);

// Shows `text` (the program's bytes) on a button, static or group box.
void SetControlText(QWidget* widget, std::string_view text);

// Offers (true) or withdraws (false) one control.  A withdrawn dialog stays
// visible and readable: its edit controls and buttons are disabled, its list
// boxes keep scrolling but select nothing.  A control disabled by its
// template style stays disabled.
void SetControlAvailable(QWidget* widget, ControlKind kind, uint32_t style, bool available);

}  // namespace qm
