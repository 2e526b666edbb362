// quillmere_screenshot: takes the picture of quillmere for the documents.
// It runs the program on its window counterpart, plays a user who chooses
// the merge command and selects two count files in the work dialog, and
// saves the main window as a PNG.  Under a bare X server (Xvfb) there is no
// window manager to draw the frame, so the picture gets the title bar that
// the toolkit's style draws for windows of its own.
//
// Usage: quillmere_screenshot OUTPUT.png   (in a folder of count files)

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QtTest>
#include <iostream>
#include <memory>

#include "bridge/resourcefiles.h"
#include "bridge/window/desktopbridge.h"
#include "shell/shell.h"

namespace {

// The window's picture inside a frame with its title bar.
QImage Framed(QMainWindow* window) {
  QPixmap inside = window->grab();
  QStyle* style = window->style();
  QStyleOptionTitleBar bar;
  bar.initFrom(window);
  bar.text = window->windowTitle();
  bar.titleBarState = Qt::WindowActive;
  bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
  bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarMinButton |
                    QStyle::SC_TitleBarMaxButton | QStyle::SC_TitleBarCloseButton;
  bar.state |= QStyle::State_Active;
  bar.palette.setCurrentColorGroup(QPalette::Active);
  const int border = 4;
  const int title = style->pixelMetric(QStyle::PM_TitleBarHeight, &bar, window);
  QImage image(inside.width() + 2 * border, inside.height() + title + 2 * border,
               QImage::Format_RGB32);
  image.fill(window->palette().color(QPalette::Active, QPalette::Window).darker(130));
  QPainter painter(&image);
  bar.rect = QRect(border, border, inside.width(), title);
  style->drawComplexControl(QStyle::CC_TitleBar, &bar, &painter, window);
  painter.drawPixmap(border, border + title, inside);
  return image;
}

QMainWindow* MainWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* m = qobject_cast<QMainWindow*>(w);
    if (m != nullptr && m->isVisible()) return m;
  }
  return nullptr;
}

void DoubleClick(QListWidget* list, const QString& text) {
  QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  if (found.isEmpty()) return;
  QPoint at = list->visualItemRect(found.front()).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillmere_screenshot OUTPUT.png\n";
    return 2;
  }
  QApplication application(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  bool saved = false;

  // The user: merge, select two files, name the output, look; then close.
  int step = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer user;
  user.setInterval(50);
  QObject::connect(&user, &QTimer::timeout, [&] {
    QMainWindow* window = MainWindow();
    if (window == nullptr) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) {  // the exit question, or a box nobody expected
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes != nullptr ? yes : box->buttons().front())->click();
      return;
    }
    auto* files = window->findChild<QListWidget*>("control_103");
    if (step == 0) {
      window->activateWindow();
      window->findChild<QAction*>("menu_400")->trigger();
      step = 1;
    } else if (step == 1 && files != nullptr && files->count() > 0) {
      DoubleClick(files, "FABLE.CNT");  // one at a time, as the program reads them
      step = 2;
    } else if (step == 2) {
      DoubleClick(files, "RIVER.CNT");
      auto* name = window->findChild<QLineEdit*>("control_108");
      name->selectAll();
      QTest::keyClicks(name, "BOTH.CNT");
      step = 3;
    } else if (step == 3 && clock.elapsed() > 1500) {
      saved = Framed(window).save(output);
      window->findChild<QAbstractButton*>("control_110")->click();
      window->close();
      step = 4;
    } else if (clock.elapsed() > 30000) {
      window->close();  // gives up: the exit question ends the program
    }
  });
  user.start();

  int status = qm::RunQuillmere([](std::string_view, int16_t) -> std::unique_ptr<qm::Bridge> {
    return std::make_unique<qm::DesktopBridge>(nullptr, std::cerr, qm::ResourceSearchPath());
  });
  if (!saved) {
    std::cerr << "quillmere_screenshot: no picture saved to " << argv[1] << "\n";
    return 1;
  }
  std::cout << "quillmere_screenshot: " << argv[1] << "\n";
  return status;
}
