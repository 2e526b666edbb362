// The whole of quillmere on its window counterpart (offscreen): the user
// counts a text file through the menu and the file dialog, sees the count
// file's lines in the work dialog and the "Word Count" box, then closes the
// window and answers Yes; merges two count files with the keyboard alone;
// counts a text without words and reads why the program ends.

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "files/linefiles.h"
#include "shell/bridge.h"
#include "shell/shell.h"
#include "testing/testing.h"

namespace stdfs = std::filesystem;

namespace qm {

namespace {

QMainWindow* ProgramWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* m = qobject_cast<QMainWindow*>(w);
    if (m != nullptr && m->isVisible() && m->findChild<QAction*>("menu_100") != nullptr) return m;
  }
  return nullptr;
}

// Where the keyboard's keys go now: an open menu, the focus, else the active
// window.
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;  // it grabs the keys
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return QApplication::activeWindow();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(KeyTarget(), key, modifiers);
}

QMessageBox* Box() {
  return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

// A user who takes one step after another, each when the program is ready
// for it (a step returns false until then), while quillmere runs.
struct User {
  std::vector<std::function<bool()>> steps;
  size_t done = 0;
  bool timed_out = false;
};

// The steps users take in most runs: bring the main window to the front;
// open a menu with its Alt key; press the key of an item of the open menu.
bool ActivateProgramWindow() {
  QMainWindow* window = ProgramWindow();
  if (window == nullptr) return false;
  window->activateWindow();
  return QApplication::activeWindow() == window;
}

std::function<bool()> OpenMenu(Qt::Key alt_key) {
  return [alt_key] {
    Key(alt_key, Qt::AltModifier);
    return true;
  };
}

std::function<bool()> ChooseMenuItem(Qt::Key key) {
  return [key] {
    if (qobject_cast<QMenu*>(QApplication::activePopupWidget()) == nullptr) return false;
    Key(key);
    return true;
  };
}

// Runs quillmere in the current folder with its standard output in a file
// (so not a terminal); returns the exit status, and the output in `output`.
int RunWith(User& user, std::string& output) {
  const stdfs::path out = stdfs::current_path() / "stdout.bin";
  FlushConsole();
  const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  close(fd);

  QElapsedTimer clock;
  clock.start();
  QTimer timer;
  timer.setInterval(10);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (clock.elapsed() > 30000) {
      // Something went wrong: end the program whatever it shows.
      user.timed_out = true;
      QWidget* modal = QApplication::activeModalWidget();
      if (QMessageBox* box = Box()) {
        box->buttons().front()->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->done(QDialog::Rejected);
      } else if (QMainWindow* window = ProgramWindow()) {
        if (auto* close = window->findChild<QAbstractButton*>("control_110")) close->click();
        window->close();
      }
      return;
    }
    if (user.done < user.steps.size() && user.steps[user.done]()) ++user.done;
  });
  timer.start();
  const int status = RunQuillmere(BridgeOpen);
  timer.stop();

  FlushConsole();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  // The console's lines end in CR LF; the test log's warnings in LF alone.
  output.clear();
  const std::string written = testing::ReadFile(out);
  for (std::string_view line : testing::SplitLines(written)) {
    if (!line.empty() && line.back() == '\r') output += std::string(line) + '\n';
  }
  stdfs::remove(out);
  return status;
}

// A fresh folder for one run, the current folder while it lives.
class RunFolder {
 public:
  stdfs::path path() const { return scratch_.path(); }

 private:
  testing::ScratchFolder scratch_{"qm_window_keys"};
  testing::CurrentFolder current_{scratch_.path()};
};

}  // namespace

class QuillmereWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void countAFileThenEnd() {
    const testing::ScratchFolder scratch("qm_window_run");
    const stdfs::path base = scratch.path();
    stdfs::create_directories(base / "start");
    stdfs::create_directories(base / "texts");
    testing::WriteFile(base / "texts" / "NOTES.TXT", "the The THE cat\r\n");
    std::optional<testing::CurrentFolder> current(std::in_place, base / "start");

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
    current.reset();
    const std::string written = testing::ReadFile(base / "texts" / "NOTES.CNT");

    QVERIFY(!timed_out);
    QCOMPARE(step, kDone);
    QCOMPARE(status, 0);
    QCOMPARE(written, std::string("CAT, 1\r\nTHE, 3\r\n"));
    QCOMPARE(lines, QStringList({"CAT, 1", "THE, 3"}));
    QCOMPARE(pattern, QStringLiteral("NOTES.CNT"));
    QCOMPARE(totals, QStringLiteral("Total Number of Words=  4\nNumber of Distinct Words=  2"));
    QCOMPARE(goodbye, QStringLiteral("Goodbye Message: Do you really want to end Quillmere?"));
  }

  // Alt+T M, Return on an item, Down, Return, Alt+O, the output name, Alt+M,
  // Return to each box, Escape, Alt+F X, Return.
  void mergeWithTheKeyboardAlone() {
    RunFolder folder;
    testing::WriteFile(folder.path() / "A.CNT", "CAT, 2\r\nTHE, 3\r\n");
    testing::WriteFile(folder.path() / "B.CNT", "DOG, 2\r\nTHE, 1\r\n");
    QStringList boxes, selected;
    bool menu_greyed = false, close_greyed = false, menu_back = false;
    QString status_line;
    auto files = [] { return ProgramWindow()->findChild<QListWidget*>("control_103"); };
    auto focused = [](const char* name) {
      return QApplication::focusWidget() != nullptr &&
             QApplication::focusWidget()->objectName() == QLatin1String(name);
    };
    QPointer<QMessageBox> answered;  // null once that box is gone
    auto answer_box = [&] {
      QMessageBox* box = Box();
      // Once it is up and has the keyboard.
      if (box == nullptr || box == answered || !box->isAncestorOf(QApplication::focusWidget())) {
        return false;
      }
      answered = box;
      boxes << box->windowTitle();
      Key(Qt::Key_Return);
      return true;
    };
    User user;
    user.steps = {
        ActivateProgramWindow,
        OpenMenu(Qt::Key_T),
        ChooseMenuItem(Qt::Key_M),
        [&] {
          // The selection begins on the file list, its first item current.
          if (!focused("control_103") || files()->count() < 2 || files()->currentRow() != 0) {
            return false;
          }
          menu_greyed = !ProgramWindow()->menuBar()->isEnabled();
          close_greyed =
              (ProgramWindow()->windowHandle()->flags() & Qt::WindowCloseButtonHint) == 0;
          // Typed in one go, before the program has read the first Return: each
          // still adds the item it was typed on.
          Key(Qt::Key_Return);
          Key(Qt::Key_Down);
          Key(Qt::Key_Return);
          return true;
        },
        [&] {
          auto* list = ProgramWindow()->findChild<QListWidget*>("control_109");
          if (list->count() < 2) return false;
          for (int i = 0; i < list->count(); ++i) selected << list->item(i)->text();
          Key(Qt::Key_O, Qt::AltModifier);
          QTest::keyClicks(KeyTarget(), "C.CNT");
          Key(Qt::Key_M, Qt::AltModifier);
          return true;
        },
        answer_box,  // before A.CNT
        answer_box,  // before B.CNT
        answer_box,  // before the output
        [&] {
          // Back in the work dialog once the boxes are gone.
          if (Box() != nullptr || !stdfs::exists("C.CNT") ||
              QApplication::focusWidget() == nullptr) {
            return false;
          }
          status_line = ProgramWindow()->findChild<QLabel*>("console_line")->text();
          Key(Qt::Key_Escape);
          return true;
        },
        [&] {
          if (!ProgramWindow()->menuBar()->isEnabled() || KeyTarget() == nullptr) return false;
          menu_back = true;
          Key(Qt::Key_F, Qt::AltModifier);
          return true;
        },
        ChooseMenuItem(Qt::Key_X),
        answer_box,  // Return: Yes
    };
    std::string output;
    const int status = RunWith(user, output);

    QCOMPARE(user.done, user.steps.size());
    QVERIFY(!user.timed_out);
    QCOMPARE(status, 0);
    QCOMPARE(selected, QStringList({"A.CNT", "B.CNT"}));
    QVERIFY(menu_greyed);
    QVERIFY(close_greyed);
    QVERIFY(menu_back);
    QCOMPARE(boxes, QStringList({"Find the Problem", "Find the Problem", "The Output File Observer",
                                 "Goodbye Message"}));
    // As cntmerge writes it.
    QCOMPARE(testing::ReadFile("C.CNT"), std::string("CAT, 2 \r\nDOG, 2 \r\nTHE, 4 \r\n"));
    QCOMPARE(status_line, QStringLiteral(" A.CNT B.CNT /C.CNT"));
    QCOMPARE(output, std::string("A.CNT\r\nGot to NbLine%<5 IF Statement\r\n"
                                 "B.CNT\r\nGot to NbLine%<5 IF Statement\r\n"
                                 " A.CNT B.CNT /C.CNT\r\n"));
  }

  // A text without words ends the program with "No Words Found": the window
  // says so and waits for the user.
  void programEndingOnAConsoleLineSaysWhy() {
    RunFolder folder;
    testing::WriteFile(folder.path() / "EMPTY.TXT", "1999, 2000.\r\n");
    QString notice;
    bool still_up = false;
    User user;
    user.steps = {
        ActivateProgramWindow,
        OpenMenu(Qt::Key_F),
        ChooseMenuItem(Qt::Key_C),
        [&] {
          auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
          if (dialog == nullptr || !dialog->isVisible() || QApplication::focusWidget() == nullptr ||
              QApplication::focusWidget()->objectName() != QLatin1String("fileNameEdit")) {
            return false;
          }
          QTest::keyClicks(KeyTarget(), "EMPTY.TXT");
          Key(Qt::Key_Return);
          return true;
        },
        [&] {
          QMessageBox* box = Box();
          if (box == nullptr || !box->isAncestorOf(QApplication::focusWidget())) return false;
          notice = box->windowTitle() + ": " + box->text();
          still_up = ProgramWindow() != nullptr;
          // It holds the program until it is answered.
          QTest::qWait(200);
          if (Box() != box) return false;
          Key(Qt::Key_Return);
          return true;
        },
    };
    std::string output;
    const int status = RunWith(user, output);

    QCOMPARE(user.done, user.steps.size());
    QVERIFY(!user.timed_out);
    QCOMPARE(notice, QStringLiteral("Quillmere: No Words Found"));
    QVERIFY(still_up);
    QCOMPARE(status, 1);
    QCOMPARE(output, std::string("No Words Found\r\n"));
    QVERIFY(!stdfs::exists(folder.path() / "EMPTY.CNT"));
  }
};

}  // namespace qm

QTEST_MAIN(qm::QuillmereWindowTest)
#include "quillmere_window_test.moc"
