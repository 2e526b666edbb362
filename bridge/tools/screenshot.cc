// quillmere_screenshot: takes the pictures of quillmere for the documents.
// It runs the program on its window counterpart and plays a user who views
// a count file (the first picture: its lines in the work dialog, the last
// console line in the status line), then chooses the merge command and
// selects two count files in the work dialog (the second picture), and
// saves the main window as PNGs.  Under a bare X server (Xvfb) there is no
// window manager to draw the frame, so the pictures get the title bar that
// the toolkit's style draws for windows of its own.
//
// Usage: quillmere_screenshot VIEW.png MERGE.png   (in a folder of count files)

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPainter>
#include <QStyleOptionTitleBar>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <iostream>
#include <memory>

#include "bridge/resourcefiles.h"
#include "bridge/window/desktopbridge.h"
#include "files/console.h"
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
  // The close button as the window asks for it (greyed during a merge
  // selection: drawn without it).
  const bool closable = (window->windowHandle()->flags() & Qt::WindowCloseButtonHint) != 0;
  bar.titleBarFlags =
      Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
  bar.subControls =
      QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarMinButton | QStyle::SC_TitleBarMaxButton;
  if (closable) {
    bar.titleBarFlags |= Qt::WindowCloseButtonHint;
    bar.subControls |= QStyle::SC_TitleBarCloseButton;
  }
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
  if (argc != 3) {
    std::cerr << "usage: quillmere_screenshot VIEW.png MERGE.png\n";
    return 2;
  }
  QApplication application(argc, argv);
  const QString view_output = QString::fromLocal8Bit(argv[1]);
  const QString output = QString::fromLocal8Bit(argv[2]);
  bool view_saved = false, saved = false;

  // The user: view a count file, look; merge, select two files, name the
  // output, look; then close.
  int step = -3;
  QElapsedTimer since;
  QElapsedTimer clock;
  clock.start();
  QTimer user;
  user.setInterval(50);
  QObject::connect(&user, &QTimer::timeout, [&] {
    QMainWindow* window = MainWindow();
    if (window == nullptr) return;
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      if (step != -2 || !dialog->isVisible()) return;
      dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QStringLiteral("FABLE.CNT"));
      QMetaObject::invokeMethod(dialog, "accept");
      step = -1;
      since.start();
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) {  // the totals, the exit question, or a box nobody expected
      QAbstractButton* yes = box->button(QMessageBox::Yes);
      (yes != nullptr ? yes : box->buttons().front())->click();
      return;
    }
    auto* files = window->findChild<QListWidget*>("control_103");
    if (step == -3) {
      window->activateWindow();
      window->findChild<QAction*>("menu_600")->trigger();
      step = -2;
    } else if (step == -1 && since.elapsed() > 1000) {
      view_saved = Framed(window).save(view_output);
      step = 0;
    } else if (step == 0) {
      window->findChild<QAction*>("menu_400")->trigger();
      step = 1;
    } else if (step == 1 && files != nullptr &&
               !files->findItems(QStringLiteral("FABLE.CNT"), Qt::MatchExactly).isEmpty()) {
      DoubleClick(files, "FABLE.CNT");  // one at a time, as the program reads them
      step = 2;
    } else if (step == 2) {
      DoubleClick(files, "RIVER.CNT");
      auto* name = window->findChild<QLineEdit*>("control_108");
      name->selectAll();
      QTest::keyClicks(name, "BOTH.CNT");
      step = 3;
      since.start();
    } else if (step == 3 && since.elapsed() > 1000) {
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
    return std::make_unique<qm::DesktopBridge>(nullptr, std::cerr, qm::ResourceSearchPath(),
                                               qm::console::SetObserver);
  });
  if (!view_saved || !saved) {
    std::cerr << "quillmere_screenshot: no picture saved to " << argv[view_saved ? 2 : 1] << "\n";
    return 1;
  }
  std::cout << "quillmere_screenshot: " << argv[1] << " " << argv[2] << "\n";
  return status;
}
