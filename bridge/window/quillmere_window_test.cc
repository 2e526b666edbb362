// The whole of quillmere on its window counterpart (offscreen): the user
// counts a text file through the menu and the file dialog, sees the count
// file's lines in the work dialog and the "Word Count" box, then closes the
// window and answers Yes.

#include <stdlib.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "shell/bridge.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

namespace qm {

class QuillmereWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void countAFileThenEnd() {
    char path[] = "/tmp/qm_window_run_XXXXXX";
    QVERIFY(mkdtemp(path) != nullptr);
    const fs::path base = path, old_dir = fs::current_path();
    fs::create_directories(base / "start");
    fs::create_directories(base / "texts");
    std::ofstream(base / "texts" / "NOTES.TXT", std::ios::binary) << "the The THE cat\r\n";
    fs::current_path(base / "start");

    // The user, one step at a time, as the windows come up.
    enum Step { kOpenMenu, kChooseCount, kChooseFile, kReadTotals, kClose, kAnswerYes, kDone };
    Step step = kOpenMenu;
    QString totals, goodbye;
    QStringList lines;
    QString pattern;
    bool timed_out = false;
    QElapsedTimer clock;
    clock.start();
    auto main_window = []() -> QMainWindow* {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* m = qobject_cast<QMainWindow*>(w);
        if (m != nullptr && m->isVisible() && m->findChild<QAction*>("menu_100") != nullptr) {
          return m;
        }
      }
      return nullptr;
    };
    QTimer user;
    user.setInterval(10);
    connect(&user, &QTimer::timeout, this, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      auto* box = qobject_cast<QMessageBox*>(modal);
      QMainWindow* window = main_window();
      if (clock.elapsed() > 20000) {
        // Something went wrong: end the program whatever it shows.
        timed_out = true;
        if (box != nullptr && box->button(QMessageBox::Yes) != nullptr) {
          box->button(QMessageBox::Yes)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
          dialog->done(QDialog::Rejected);
        } else if (window != nullptr) {
          window->close();
        }
        return;
      }
      switch (step) {
        case kOpenMenu:
          if (window == nullptr) return;
          QTest::mouseClick(
              window->menuBar(), Qt::LeftButton, {},
              window->menuBar()->actionGeometry(window->menuBar()->actions().front()).center());
          step = kChooseCount;
          return;
        case kChooseCount: {
          auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          if (menu == nullptr) return;
          auto* count = menu->findChild<QAction*>("menu_100");
          if (count == nullptr) count = window->findChild<QAction*>("menu_100");
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(count).center());
          step = kChooseFile;
          return;
        }
        case kChooseFile: {
          auto* dialog = qobject_cast<QFileDialog*>(modal);
          if (dialog == nullptr || !dialog->isVisible()) return;
          dialog->findChild<QLineEdit*>("fileNameEdit")
              ->setText(QString::fromStdString((base / "texts" / "NOTES.TXT").string()));
          QMetaObject::invokeMethod(dialog, "accept");
          step = kReadTotals;
          return;
        }
        case kReadTotals:
          if (box == nullptr || box->windowTitle() != "Word Count") return;
          totals = box->text();
          box->button(QMessageBox::Ok)->click();
          step = kClose;
          return;
        case kClose: {
          if (modal != nullptr) return;
          auto* files = window->findChild<QListWidget*>("control_103");
          if (files == nullptr || files->count() == 0) return;
          for (int i = 0; i < files->count(); ++i) lines << files->item(i)->text();
          pattern = window->findChild<QLineEdit*>("control_101")->text();
          window->close();  // the close button of the main window
          step = kAnswerYes;
          return;
        }
        case kAnswerYes:
          if (box == nullptr) return;
          goodbye = box->windowTitle() + ": " + box->text();
          box->button(QMessageBox::Yes)->click();
          step = kDone;
          return;
        case kDone:
          return;
      }
    });
    user.start();

    int status = RunQuillmere(BridgeOpen);

    user.stop();
    fs::current_path(old_dir);
    std::ifstream count_file(base / "texts" / "NOTES.CNT", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(count_file)), {});
    fs::remove_all(base);

    QVERIFY(!timed_out);
    QCOMPARE(step, kDone);
    QCOMPARE(status, 0);
    QCOMPARE(written, std::string("CAT, 1\r\nTHE, 3\r\n"));
    QCOMPARE(lines, QStringList({"CAT, 1", "THE, 3"}));
    QCOMPARE(pattern, QStringLiteral("NOTES.CNT"));
    QCOMPARE(totals, QStringLiteral("Total Number of Words=  4\nNumber of Distinct Words=  2"));
    QCOMPARE(goodbye, QStringLiteral("Goodbye Message: Do you really want to end Quillmere?"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::QuillmereWindowTest)
#include "quillmere_window_test.moc"
