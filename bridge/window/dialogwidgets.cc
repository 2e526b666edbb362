/*
 * Turns the controls of a dialog template into Qt widgets and gives them dialog-style keyboard
 * handling. CreateControlWidget makes each control a child of the DialogClient and stores its
 * template style and id on the widget as properties, which the later steps read back.
 * ArrangeKeyboard looks at neighbouring controls, so it has to run once the children exist; it
 * sets the tab order, ties labels to controls and picks the Escape button. TabChain supplies the
 * one reading order that ArrangeKeyboard, FirstFocus and the Tab handling share.
 */
#include "bridge/window/dialogwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>
#include <vector>

#include "bridge/window/bytetext.h"

namespace qm {

namespace {

// Control styles the bridge gives a look to.
constexpr uint32_t ES_CENTER = 0x1;
constexpr uint32_t ES_RIGHT = 0x2;
constexpr uint32_t ES_PASSWORD = 0x20;
constexpr uint32_t ES_READONLY = 0x800;
constexpr uint32_t WS_HSCROLL = 0x00100000;
constexpr uint32_t SS_TYPEMASK = 0x1F;
constexpr uint32_t SS_BLACKFRAME = 0x7;
constexpr uint32_t SS_WHITEFRAME = 0x9;
constexpr uint32_t SS_SIMPLE = 0xB;
constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
constexpr uint32_t SS_ETCHEDHORZ = 0x10;
constexpr uint32_t SS_ETCHEDVERT = 0x11;
constexpr uint32_t SS_ETCHEDFRAME = 0x12;
constexpr uint32_t SS_NOPREFIX = 0x80;
constexpr uint32_t BS_TYPEMASK = 0xF;
constexpr uint32_t BS_CHECKBOX = 0x2;
constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
constexpr uint32_t BS_RADIOBUTTON = 0x4;
constexpr uint32_t BS_3STATE = 0x5;
constexpr uint32_t BS_AUTO3STATE = 0x6;
constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;

// The button Escape presses.
constexpr int16_t IDCANCEL = 2;

const char* const kStyleProperty = "qm_style";
const char* const kIdProperty = "qm_id";

// A widget without the property reads as style 0, that is, with no style bits set.
uint32_t StyleOf(const QWidget* widget) {
  return widget->property(kStyleProperty).toUInt();
}

// Goes by widget class, not focus policy, so CreateControlWidget can ask before it has set the
// policy. Controls reached by click alone count too; labels, frames and group boxes do not.
bool TakesFocus(const QWidget* widget) {
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QListWidget*>(widget) != nullptr ||
         qobject_cast<const QAbstractButton*>(widget) != nullptr;
}

// "&Name" shows as "Name" where no mnemonic can act; "&&" is one "&".
QString WithoutMnemonics(const QString& text) {
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Skipping the ampersand and then appending whatever follows handles both cases: "R&D" gives
    // "RD" and "A&&B" gives "A&B". A lone "&" at the very end has nothing after it and is kept.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    plain.append(text[i]);
  }
  return plain;
}

QWidget* CreateStatic(const DialogControl& control, QWidget* parent) {
  if (control.class_name == "BUTTON") {  // a group box
    auto* box = new QGroupBox(ToDisplay(control.text), parent);
    // The box encloses other controls that are its siblings, not its children, so clicks inside it
    // have to pass through to them.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
  }
  uint32_t type = control.style & SS_TYPEMASK;
  if ((type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) || type == SS_ETCHEDFRAME ||
      type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(type == SS_ETCHEDHORZ   ? QFrame::HLine
                         : type == SS_ETCHEDVERT ? QFrame::VLine
                                                 : QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
  }
  auto* label = new QLabel(parent);
  Qt::Alignment across = type == SS_CENTER  ? Qt::AlignHCenter
                         : type == SS_RIGHT ? Qt::AlignRight
                                            : Qt::AlignLeft;
  label->setAlignment(across | Qt::AlignTop);
  // The types up to SS_RIGHT wrap; SS_SIMPLE and SS_LEFTNOWORDWRAP show their text unwrapped. A
  // type outside both groups still gets a label, but an empty one.
  label->setWordWrap(type <= SS_RIGHT);
  // Without this QLabel would guess the format and could render text that looks like markup.
  label->setTextFormat(Qt::PlainText);
  if (type <= SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) {
    label->setText(ToDisplay(control.text));
  }
  return label;
}

QWidget* CreateButton(const DialogControl& control, QWidget* parent) {
  QString text = ToDisplay(control.text);
  switch (control.style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: {
      auto* box = new QCheckBox(text, parent);
      uint32_t type = control.style & BS_TYPEMASK;
      box->setTristate(type == BS_3STATE || type == BS_AUTO3STATE);
      return box;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return new QRadioButton(text, parent);
    default: {
      auto* button = new QPushButton(text, parent);
      // An auto-default button inside a QDialog takes Enter for itself. With that off, Enter is
      // left to DialogClient::keyPressEvent, which presses the dialog's own default button.
      button->setAutoDefault(false);
      return button;
    }
  }
}

QWidget* CreateListBox(const DialogControl& control, QWidget* parent) {
  auto* list = new ListBoxWidget(parent);
  // Lets the view measure one row and reuse the result, so rows must all have the same size.
  list->setUniformItemSizes(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollBarPolicy((control.style & WS_VSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                     : Qt::ScrollBarAlwaysOff);
  list->setHorizontalScrollBarPolicy((control.style & WS_HSCROLL) != 0 ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
  if ((control.style & WS_BORDER) == 0) list->setFrameShape(QFrame::NoFrame);
  return list;
}

QWidget* CreateEdit(const DialogControl& control, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setFrame((control.style & WS_BORDER) != 0);
  edit->setReadOnly((control.style & ES_READONLY) != 0);
  if ((control.style & ES_PASSWORD) != 0) edit->setEchoMode(QLineEdit::Password);
  // If both alignment bits are set, centring wins.
  Qt::Alignment across = (control.style & ES_CENTER) != 0  ? Qt::AlignHCenter
                         : (control.style & ES_RIGHT) != 0 ? Qt::AlignRight
                                                           : Qt::AlignLeft;
  edit->setAlignment(across | Qt::AlignVCenter);
  edit->setText(ToDisplay(control.text));
  // setText leaves the cursor at the end, which would scroll a long text to its tail; this shows
  // its beginning.
  edit->setCursorPosition(0);
  return edit;
}

// The controls of `client` that Tab reaches, in the order they are seen:
// by their top edge, then their left edge.
std::vector<QWidget*> TabChain(DialogClient* client) {
  std::vector<QWidget*> chain;
  for (QObject* child : client->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // isHidden() stays false for a control whose parent is merely not shown yet, so the chain can
    // be built before the dialog is on screen. isVisible() would drop every control at that point.
    if (w != nullptr && TakesFocus(w) && (w->focusPolicy() & Qt::TabFocus) != 0 && !w->isHidden()) {
      chain.push_back(w);
    }
  }
  // Left edges count only when the top edges are equal to the pixel. Controls with the same corner
  // keep their child order because the sort is stable.
  std::stable_sort(chain.begin(), chain.end(), [](const QWidget* a, const QWidget* b) {
    const QRect ga = a->geometry(), gb = b->geometry();
    return ga.top() != gb.top() ? ga.top() < gb.top() : ga.left() < gb.left();
  });
  return chain;
}

// The control a static text labels: the nearest one that takes the focus
// below it (overlapping it across) or to its right (overlapping it down);
// otherwise the next one in the template.
QWidget* LabelledControl(const QObjectList& children, qsizetype label_index) {
  const QRect label = qobject_cast<QWidget*>(children[label_index])->geometry();
  QWidget* nearest = nullptr;
  int best = std::numeric_limits<int>::max();
  for (QObject* child : children) {
    auto* w = qobject_cast<QWidget*>(child);
    if (w == nullptr || !TakesFocus(w)) continue;
    const QRect g = w->geometry();
    const bool across = g.left() < label.right() && g.right() > label.left();
    const bool down = g.top() < label.bottom() && g.bottom() > label.top();
    // Example: a label spans x 10 to 49 and y 10 to 21. A field to its right starting at x 60
    // scores 60 - 49 = 11; one below starting at y 30 scores 30 - 21 = 9 and wins. Measuring from
    // the label's centre admits controls that slightly overlap it, with a negative distance. A
    // control in neither direction keeps the maximum and can't be chosen; on a tie the earlier
    // child stays.
    int distance = std::numeric_limits<int>::max();
    if (across && g.top() >= label.center().y()) distance = g.top() - label.bottom();
    if (down && g.left() >= label.center().x()) distance = g.left() - label.right();
    if (distance < best) {
      best = distance;
      nearest = w;
    }
  }
  if (nearest != nullptr) return nearest;
  for (qsizetype j = label_index + 1; j < children.size(); ++j) {
    auto* next = qobject_cast<QWidget*>(children[j]);
    if (next != nullptr && TakesFocus(next)) return next;
  }
  return nullptr;
}

QAbstractButton* CancelButton(DialogClient* client) {
  QAbstractButton* labelled = nullptr;
  for (QObject* child : client->children()) {
    auto* button = qobject_cast<QPushButton*>(child);
    if (button == nullptr) continue;
    // The id decides at once, wherever the button stands among the children. A caption match is
    // just remembered, the first one winning, and used if no button has the id. With neither, the
    // result is null and Escape presses nothing.
    if (button->property(kIdProperty).toInt() == IDCANCEL) return button;
    const QString text = WithoutMnemonics(button->text()).trimmed();
    if (labelled == nullptr && (text.compare(u"Cancel", Qt::CaseInsensitive) == 0 ||
                                text.compare(u"Close", Qt::CaseInsensitive) == 0)) {
      labelled = button;
    }
  }
  return labelled;
}

}  // namespace

QFont DialogFont(const DialogTemplate& dialog) {
  if (dialog.font_size <= 0) return QApplication::font();
  QFont font(QString::fromStdString(dialog.font_name));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialog.font_size);
  return font;
}

DialogBaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  // The average over the 52 letters, rounded, as dialog managers take it.
  int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // Adding half of 52 before dividing rounds to nearest: a total advance of 338 gives 364 / 52 =
  // 7, where plain division would give 6.
  return {(letters + 26) / 52, metrics.height()};
}

// A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
// height. With a width of 7, x = 10 becomes (70 + 2) / 4 = 18. Integer division truncates toward
// zero, so the rounding term follows the sign and -10 becomes -18.
QRect ToPixels(const DialogBaseUnits& units, int x, int y, int width, int height) {
  // Rounded to the nearest pixel.
  auto across = [&](int v) { return (v * units.width + (v >= 0 ? 2 : -2)) / 4; };
  auto down = [&](int v) { return (v * units.height + (v >= 0 ? 4 : -4)) / 8; };
  return QRect(across(x), down(y), across(width), down(height));
}

void DialogClient::keyPressEvent(QKeyEvent* event) {
  // Enter on the number pad carries KeypadModifier, which must not count as a held modifier.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  QAbstractButton* pressed = nullptr;
  if (plain && enter) pressed = default_button_;
  if (plain && event->key() == Qt::Key_Escape) pressed = cancel_button_;
  if (pressed != nullptr && pressed->isEnabled()) {
    // The click is emitted a moment later, after this handler has returned.
    pressed->animateClick();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool DialogClient::focusNextPrevChild(bool next) {
  std::vector<QWidget*> chain = TabChain(this);
  // TabChain keeps disabled controls so that the tab order covers them; moving the focus needs
  // controls that can take it now.
  std::erase_if(chain, [](const QWidget* w) { return !w->isEnabled() || !w->isVisible(); });
  if (chain.empty()) return QWidget::focusNextPrevChild(next);
  const auto at = std::find(chain.begin(), chain.end(), focusWidget());
  const size_t n = chain.size();
  // Used when the focus is on no chain member, such as a click-only control: Tab then starts at
  // the first control and Shift+Tab at the last.
  size_t to = next ? 0 : n - 1;
  if (at != chain.end()) {
    const size_t from = static_cast<size_t>(at - chain.begin());
    // Wraps at both ends. Adding n before subtracting keeps the unsigned index from going below
    // zero: from 0 backwards with n = 3 gives 2.
    to = next ? (from + 1) % n : (from + n - 1) % n;
  }
  chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void ListBoxWidget::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const int key = event->key();
  const bool choosing = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
  QListWidgetItem* item = currentItem();
  // NoSelection is how SetControlAvailable marks a list as unavailable, so such a list never calls
  // choose() from here.
  if (plain && choosing && item != nullptr && choose && selectionMode() != NoSelection) {
    // The current row need not be the selected one, so it is selected before choose() runs. If
    // choose() returns false, the key goes on to QListWidget.
    setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    if (choose()) {
      event->accept();
      return;
    }
  }
  QListWidget::keyPressEvent(event);
}

QWidget* CreateControlWidget(const DialogControl& control, const DialogBaseUnits& units,
                             DialogClient* client) {
  QWidget* widget = nullptr;
  // A new ControlKind needs a case here, since the code after the switch uses widget without
  // checking it.
  switch (control.kind) {
    case ControlKind::kEdit:
      widget = CreateEdit(control, client);
      break;
    case ControlKind::kListBox:
      widget = CreateListBox(control, client);
      break;
    case ControlKind::kButton:
      widget = CreateButton(control, client);
      break;
    case ControlKind::kStatic:
      widget = CreateStatic(control, client);
      break;
    case ControlKind::kOther: {
      auto* frame = new QFrame(client);
      frame->setFrameShape(QFrame::StyledPanel);
      widget = frame;
      break;
    }
  }
  widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
  widget->setProperty(kStyleProperty, control.style);
  widget->setProperty(kIdProperty, int{control.id});
  widget->setGeometry(ToPixels(units, control.x, control.y, control.width, control.height));
  if (TakesFocus(widget)) {
    // ClickFocus lacks the TabFocus bit, which is what keeps a control without WS_TABSTOP out of
    // TabChain.
    widget->setFocusPolicy((control.style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
  }
  // Puts the box beneath its siblings so that it does not cover the controls it surrounds.
  if (qobject_cast<QGroupBox*>(widget) != nullptr) widget->lower();
  if ((control.style & WS_VISIBLE) == 0) widget->hide();
  if (control.kind == ControlKind::kButton && (control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    client->SetDefaultButton(static_cast<QAbstractButton*>(widget));
  }
  return widget;
}

void ArrangeKeyboard(DialogClient* client) {
  const std::vector<QWidget*> chain = TabChain(client);
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);

  const QObjectList& children = client->children();
  for (qsizetype i = 0; i < children.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(children[i]);
    if (label == nullptr) continue;
    // The buddy has to be set before the text, because SetControlText checks for one to decide
    // whether the mnemonic stays.
    if ((StyleOf(label) & SS_NOPREFIX) == 0) label->setBuddy(LabelledControl(children, i));
    // The label still holds the raw template text, so it is applied again now that the buddy is
    // known: "&Name" keeps its mnemonic with a buddy and becomes "Name" without one.
    QString text = label->text();
    label->setText(QString());
    SetControlText(label, FromDisplay(text));
  }
  client->SetCancelButton(CancelButton(client));
}

// An enabled list box with LBS_NOTIFY wins even if other controls come before it in the chain;
// otherwise the first enabled control is taken. Returns null when there is none.
QWidget* FirstFocus(DialogClient* client) {
  const std::vector<QWidget*> chain = TabChain(client);
  for (QWidget* w : chain) {
    if (qobject_cast<QListWidget*>(w) != nullptr && (StyleOf(w) & LBS_NOTIFY) != 0 &&
        w->isEnabled()) {
      return w;
    }
  }
  for (QWidget* w : chain) {
    if (w->isEnabled()) return w;
  }
  return nullptr;
}

// Takes text in the template's encoding, not display text. Widgets other than labels, buttons and
// group boxes, such as edits and lists, are left unchanged.
void SetControlText(QWidget* widget, std::string_view text) {
  QString shown = ToDisplay(text);
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    // A mnemonic needs a control to go to; without one it is not shown.
    bool mnemonic = (StyleOf(label) & SS_NOPREFIX) == 0 && label->buddy() != nullptr;
    label->setTextFormat(Qt::PlainText);
    // With SS_NOPREFIX the ampersands are ordinary characters, so the text is passed on as it is.
    label->setText(mnemonic || (StyleOf(label) & SS_NOPREFIX) != 0 ? shown
                                                                   : WithoutMnemonics(shown));
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(shown);
  } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
    box->setTitle(shown);
  }
}

// WS_DISABLED in the style overrides available. The kind must match the widget, because the cast
// to a list is unchecked.
void SetControlAvailable(QWidget* widget, ControlKind kind, uint32_t style, bool available) {
  bool disabled = (style & WS_DISABLED) != 0;
  if (kind == ControlKind::kListBox) {
    auto* list = static_cast<QListWidget*>(widget);
    // An unavailable list stays enabled, so it can still be focused and scrolled; it only loses
    // the ability to select.
    list->setEnabled(!disabled);
    list->setSelectionMode(available ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::NoSelection);
    return;
  }
  widget->setEnabled(available && !disabled);
}

}  // namespace qm
