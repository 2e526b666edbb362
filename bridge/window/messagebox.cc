#include "bridge/window/messagebox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <vector>

#include "bridge/window/bytetext.h"
#include "shell/bridge.h"

namespace qm {

namespace {

constexpr int16_t IDCANCEL = 2;
constexpr int16_t IDABORT = 3;
constexpr int16_t IDRETRY = 4;
constexpr int16_t IDIGNORE = 5;

constexpr int kButtonsMask = 0xF;
constexpr int kIconMask = 0xF0;
constexpr int kDefaultMask = 0xF00;
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONASTERISK = 0x40;

struct Button {
  QMessageBox::StandardButton button;
  int16_t result;
};

// The buttons of MB_OK, MB_OKCANCEL, MB_ABORTRETRYIGNORE, MB_YESNOCANCEL,
// MB_YESNO and MB_RETRYCANCEL, in the order they are shown.
std::vector<Button> ButtonsOf(int style) {
  switch (style & kButtonsMask) {
    case 0:
      return {{QMessageBox::Ok, IDOK}};
    case 1:
      return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case 2:
      return {{QMessageBox::Abort, IDABORT},
              {QMessageBox::Retry, IDRETRY},
              {QMessageBox::Ignore, IDIGNORE}};
    case 3:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case 4:
      return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case 5:
      return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default:
      return {};
  }
}

QMessageBox::Icon IconOf(int style) {
  switch (style & kIconMask) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// The width a title bar needs to show `caption` whole: the text in a bold
// face, as window frames often draw it, and room for the frame's icon and
// buttons.
int CaptionWidth(const QWidget& box, const QString& caption) {
  QFont bold = box.font();
  bold.setBold(true);
  const int buttons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
  return QFontMetrics(bold).horizontalAdvance(caption) + buttons;
}

}  // namespace

QString MessageBoxText(std::string_view text) {
  QString shown = ToDisplay(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');
  return shown;
}

int16_t RunMessageBox(QWidget* over, std::string_view text, std::string_view caption,
                      int16_t style) {
  std::vector<Button> buttons = ButtonsOf(style);
  if (buttons.empty()) return 0;
  QMessageBox box(over);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(ToDisplay(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(MessageBoxText(text));
  box.setIcon(IconOf(style));
  QMessageBox::StandardButtons set;
  for (const Button& b : buttons) set |= b.button;
  box.setStandardButtons(set);
  // The box sizes itself to its text; a short text under a long caption
  // would cut the caption.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box, box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  // MB_DEFBUTTON2 and MB_DEFBUTTON3 make the second or third the default.
  size_t first = static_cast<size_t>((style & kDefaultMask) >> 8);
  box.setDefaultButton(buttons[first < buttons.size() ? first : 0].button);
  // Closing the box answers as Cancel would, or as the only button.
  if (buttons.size() == 1) box.setEscapeButton(buttons[0].button);
  int answer = box.exec();
  for (const Button& b : buttons) {
    if (answer == b.button) return b.result;
  }
  // Closed without a button (a box without Cancel): the last button's answer,
  // No for a Yes/No box.
  return buttons.back().result;
}

}  // namespace qm
