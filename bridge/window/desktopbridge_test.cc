// The window counterpart on the offscreen platform: its windows, menus,
// dialogs and boxes, driven as a user would drive them.

#include "bridge/window/desktopbridge.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <QWindow>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "bridge/window/dialogwidgets.h"
#include "files/console.h"
#include "files/linefiles.h"
#include "testing/counterpartcases.h"
#include "testing/testing.h"

namespace stdfs = std::filesystem;

namespace qm {
namespace {

// Runs a DesktopBridge inside the test process and checks both sides of it: what its calls return,
// and what the Qt widgets it creates show and do. For each test init() builds a fresh bridge over
// a scratch folder, and a start-up helper then creates the main window, menu and dialog. The tests
// send synthetic mouse and key events to the widgets and read the resulting commands back through
// Peek(), NextMessage() and ExpectMessage(). Calls that open a modal window block until it is
// answered, so WhenModal() must be armed before such a call.
constexpr int16_t kBoxOk = MB_TASKMODAL + MB_OK;
constexpr int16_t kBoxYesNo = MB_TASKMODAL + MB_YESNO;

// This is a raw string, so \t reaches the script reader as a backslash and a letter; turning it
// into a tab is the reader's job, and menuBarFollowsTheTemplate expects the real tab. Item 11 is
// given through a #define and the others as plain numbers, to cover both spellings. That test
// repeats this tree entry by entry, so change the two together.
const char kMenuScript[] = R"(// A menu with every kind of item.
#define IDM_FIRST 11
Test MENU
BEGIN
    POPUP "&File"
    BEGIN
        MENUITEM "&First",      IDM_FIRST
        MENUITEM SEPARATOR
        MENUITEM "&Second\tF2", 12
        POPUP "&More"
        BEGIN
            MENUITEM "&Deep",   13
        END
    END
    MENUITEM "&Alone",          14
    POPUP "&Tools"
    BEGIN
        MENUITEM "&Grey",       15, GRAYED
        MENUITEM "&Totals",     16
    END
END
)";

// List box 203 differs from 202 by having LBS_SORT and no LBS_NOTIFY; the sorting and double-click
// tests depend on that difference. The position 10, 12, the size 200 by 124 and the 8-point font
// are repeated as numbers in the geometry test.
const char kDialogScript[] = R"(// A dialog with every kind of control.
KINDS DIALOG 10, 12, 200, 124
STYLE WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Kinds"
FONT 8, "MS Sans Serif"
BEGIN
    EDITTEXT        201, 4, 6, 80, 12, ES_AUTOHSCROLL
    LISTBOX         202, 4, 22, 80, 40, LBS_NOTIFY | WS_VSCROLL
    LISTBOX         203, 90, 22, 80, 40, NOT LBS_NOTIFY | LBS_SORT | WS_VSCROLL
    PUSHBUTTON      "&Go", 204, 4, 70, 40, 14
    DEFPUSHBUTTON   "OK", 205, 50, 70, 40, 14
    LTEXT           "Left", 206, 4, 90, 40, 8
    RTEXT           "Right", 207, 50, 90, 40, 8
    CTEXT           "Centre", 208, 100, 90, 40, 8
    GROUPBOX        "Group", 209, 2, 100, 190, 20
    CONTROL         "Check", 210, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 120, 70, 60, 12
END
)";

// Acts on the next modal window (a message box, a file dialog) once it is
// up, as the user would.  Should `act` fail before it answers, the window is
// closed so that the test goes on.  Deleting the timer it returns gives up
// waiting.
QPointer<QTimer> WhenModal(std::function<void(QWidget*)> act) {
  // The timer has no parent, so it lives until it fires on a modal window or the caller deletes
  // it. The QPointer handed back turns null once the timer is gone, which makes a later delete
  // through it harmless.
  auto* timer = new QTimer;
  timer->setInterval(5);
  // Polling works because a blocking modal call runs an event loop of its own, and the timer goes
  // on firing inside that loop.
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopped before `act` runs, because `act` may itself spin the event loop, as the file dialog
    // test does while it waits for the listing. A timer still running would then enter `act` a
    // second time.
    timer->stop();
    // Deleted later rather than at once, since this code is running inside the timer's own signal.
    timer->deleteLater();
    act(modal);
    // A failed QVERIFY inside `act` returns only from `act`, so the blocking call underneath would
    // otherwise wait for ever.
    if (modal->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
    }
  });
  timer->start();
  return timer;
}

// Where the keyboard's keys go now: an open menu, the focus, else the active
// window.
QWidget* KeyTarget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;  // it grabs the keys
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  // Null when no window is active, so tests that type through KeyTarget() first wait for the main
  // window to become active.
  return QApplication::activeWindow();
}

// The identifier of the dialog control that has the focus; 0 for none.
int FocusedControl() {
  QWidget* focus = QApplication::focusWidget();
  // Focus on a widget that is not a dialog control counts as none, the same as no focus at all.
  if (focus == nullptr || !focus->objectName().startsWith(QStringLiteral("control_"))) return 0;
  // The prefix "control_" is 8 characters long, so "control_103" gives 103.
  return focus->objectName().mid(8).toInt();
}

// Standard output into a file while it lives: not a terminal, whoever runs
// the test.
class OutputToFile {
 public:
  OutputToFile() {
    // Flushed first, so that text buffered before the switch still goes to the real standard
    // output.
    FlushConsole();
    // The process number keeps test runs going on at the same time out of each other's file.
    path_ = stdfs::temp_directory_path() / ("qm-window-out-" + std::to_string(getpid()));
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // A duplicate of the original descriptor is kept, because dup2 closes what STDOUT_FILENO
    // referred to; the destructor puts it back from this copy.
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~OutputToFile() {
    // Flushed while the file is still standard output; otherwise the buffered lines would come out
    // on the restored one.
    FlushConsole();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    stdfs::remove(path_);
  }

 private:
  stdfs::path path_;
  int saved_ = -1;
};

// Mnemonic marks are removed and the texts sorted, so the result does not depend on the order in
// which the platform lays out its buttons: a Yes/No box gives "No", "Yes".
QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text().remove(u'&');
  texts.sort();
  return texts;
}

}  // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it calls around
// every test and every data row, and the slots ending in _data, which supply the rows. The helpers
// above the slots use QCOMPARE and QVERIFY too; by default a failure there returns only from the
// helper, so the calling test is marked as failed but runs on.
class DesktopBridgeTest : public QObject {
  Q_OBJECT

 private:
  // Held as optional, like current_, because the test object outlives the single tests, and each
  // test needs a folder of its own, made in init() and dropped in cleanup().
  std::optional<testing::ScratchFolder> scratch_;
  std::optional<testing::CurrentFolder> current_;
  stdfs::path dir_;
  // The bridge writes its error lines here for as long as it lives. Declared before bridge_, so it
  // is destroyed after it.
  std::ostringstream errors_;
  std::unique_ptr<DesktopBridge> bridge_;
  // Set by the start-up helpers and not cleared by init(), so a test that skips those helpers must
  // set the ones it uses.
  Handle main_ = 0, dialog_ = 0;

  DesktopBridge& Bridge() { return *bridge_; }
  QMainWindow* MainWindow() { return qobject_cast<QMainWindow*>(Bridge().WidgetOf(main_)); }
  template <typename Widget>
  Widget* Control(int16_t id) {
    // Null when the control is of another widget class than the one asked for. The lookup goes
    // through GetDlgItem, which itself changes the bridge's status on failure, so a test reads
    // BridgeStatus() right after the call it is about and before looking up another control.
    return qobject_cast<Widget*>(Bridge().WidgetOf(Bridge().GetDlgItem(dialog_, id)));
  }
  Handle Item(int16_t id) { return Bridge().GetDlgItem(dialog_, id); }

  // The main window with the test menu and the test dialog, offered.
  void StartUp() {
    // The window comes first because the dialog is placed inside its client area.
    main_ = Bridge().CreateWindow("Quillmere", 0, 0, 639, 479);
    Bridge().SetMenu(
        Bridge().LoadMenuFromScript(Bridge().OpenResourceScript("test.rc"), 0, "Test"));
    dialog_ = Bridge().CreateDialogFromScript(Bridge().OpenResourceScript("test.rc"), "KINDS");
    // Geometry and mouse clicks mean something only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(MainWindow()));
  }

  // quillmere's own main window, menu and work dialog, the dialog withdrawn
  // as at start-up.
  void StartUpWorkDialog() {
    main_ = Bridge().CreateWindow("Quillmere", 0, 0, 639, 479);
    Bridge().SetMenu(
        Bridge().LoadMenuFromScript(Bridge().OpenResourceScript("QMMENU.RC"), 0, "MainMenu"));
    dialog_ = Bridge().CreateDialogFromScript(Bridge().OpenResourceScript("qmmndlg.rc"), "MAINDLG");
    // Withdrawn at once, so a test decides for itself when to offer the dialog.
    Bridge().SetDialogAvailable(dialog_, 0);
    MainWindow()->activateWindow();
    // An active window, not just an exposed one, is needed here: the tests that use this helper
    // send keys to whatever has the focus, and KeyTarget() falls back on the active window.
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
  }

  // The merge selection's opening: offered, then the file list filled.
  void OfferWorkDialog() {
    // Offering comes before filling on purpose. The list is still empty when the dialog is
    // offered, and the test of the start-up focus checks that row 0 nevertheless ends up as the
    // current one.
    Bridge().SetDialogAvailable(dialog_, 1);
    Bridge().ListBoxResetContent(Item(103));
    for (const char* name : {"A.CNT", "B.CNT", "C.CNT"}) Bridge().ListBoxAddString(Item(103), name);
  }

  BridgeMessage Peek() {
    BridgeMessage m;
    // Takes the next message off the queue, if there is one; a message number of 0 means that
    // nothing was waiting.
    Bridge().BridgePeekMessage(m);
    return m;
  }

  // The next message, allowing the window system a moment to deliver it.
  BridgeMessage NextMessage() {
    QElapsedTimer timer;
    timer.start();
    BridgeMessage m;
    do {
      // Looks at least once and returns the first message found. After two seconds without any it
      // returns the empty message, and the comparisons in ExpectMessage() then fail on its zero
      // fields.
      m = Peek();
    } while (m.message == 0 && timer.elapsed() < 2000);
    return m;
  }

  void ExpectMessage(Handle window, int16_t message, int16_t id, int16_t code) {
    // This consumes the message, so a test with several expected messages must list them in the
    // order in which they are posted.
    BridgeMessage m = NextMessage();
    QCOMPARE(m.window, window);
    QCOMPARE(m.message, message);
    QCOMPARE(m.id, id);
    // The notification code: LBN_DBLCLK for a list box, 0 for buttons, menu items and the close
    // request.
    QCOMPARE(m.extra[1], code);
  }

  void ExpectNoMessage() {
    // The wait gives a late message time to arrive; without it a message still on its way would go
    // unnoticed. Called after ExpectMessage(), this also shows that one action posted exactly one
    // message.
    QTest::qWait(20);
    QCOMPARE(Peek().message, int16_t{0});
  }

  QPoint ItemCentre(QListWidget* list, int row) {
    // The rectangle is in the coordinates of the list's viewport, so events at this point have to
    // be sent to viewport() and not to the list itself.
    return list->visualItemRect(list->item(row)).center();
  }

  // As the window system delivers it: a click, then a press that is also a
  // double-click.
  void DoubleClick(QListWidget* list, int row) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(list, row));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, ItemCentre(list, row));
  }

 private slots:
  // The order matters. The scratch folder must exist before it becomes the current one, and
  // test.rc must be written before a test opens it.
  void init() {
    scratch_.emplace("qm_window");
    dir_ = scratch_->path();
    current_.emplace(scratch_->path());
    // Both scripts go into one file, so one resource script serves the menu and the dialog.
    testing::WriteFile(dir_ / "test.rc", std::string(kMenuScript) + kDialogScript);
    // The stream is shared by all the tests, so text left by the one before is dropped.
    errors_.str("");
    // Scripts are looked for in two folders: test.rc lies in ".", the scratch folder, while
    // QMMENU.RC and qmmndlg.rc come from QM_TEST_RESOURCES. No console observer is given here; the
    // tests of console lines build a second bridge that has one.
    bridge_ = std::make_unique<DesktopBridge>(nullptr, errors_,
                                              std::vector<std::string>{".", QM_TEST_RESOURCES});
  }

  void cleanup() {
    // The reverse of init(): the windows go first, while the folder they may have read from still
    // exists, and the folder itself goes last.
    bridge_.reset();
    current_.reset();
    scratch_.reset();
  }

  // The cases every counterpart answers alike; the notices of missing
  // templates are acknowledged as they come.
  void answersAsEveryCounterpart_data() {
    QTest::addColumn<int>("index");
    const std::vector<testing::CounterpartCase>& cases = testing::CounterpartCases();
    // A row carries only the index of its case, since a plain int needs no registration as a
    // meta-type; the case's name becomes the row's name in the output.
    for (size_t i = 0; i < cases.size(); ++i) QTest::newRow(cases[i].name) << static_cast<int>(i);
  }
  void answersAsEveryCounterpart() {
    QFETCH(int, index);
    const testing::CounterpartCase& c = testing::CounterpartCases()[static_cast<size_t>(index)];
    testing::WriteCaseResources();
    // A repeating timer instead of WhenModal(), which acts only once: a case may raise several
    // notices or none. Being a local, it stops when the test ends.
    QTimer acknowledge;
    acknowledge.setInterval(5);
    QObject::connect(&acknowledge, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    acknowledge.start();
    // The run has to come before the next comparison, because it is what fills errors_.
    QCOMPARE(QString::fromStdString(c.run(Bridge())), QString::fromUtf8(c.log));
    QCOMPARE(QString::fromStdString(errors_.str()), QString::fromUtf8(c.errors));
  }

  void handlesFollowTheScriptCounterpartsCount() {
    // quillmere's own start-up on the shipped scripts.
    DesktopBridge& b = Bridge();
    // Two separate counts are at work. The window, the menu, the dialog and its controls share one
    // series, 1 to 10 here, while resource scripts are numbered on their own, 1 and 2.
    QCOMPARE(b.CreateWindow("Quillmere", 0, 0, 639, 479), Handle{1});
    Handle menu_script = b.OpenResourceScript("QMMENU.RC");
    QCOMPARE(menu_script, Handle{1});
    QCOMPARE(b.LoadMenuFromScript(menu_script, 0, "MainMenu"), Handle{2});
    b.SetMenu(2);
    QCOMPARE(b.BridgeStatus(), int16_t{0});
    QCOMPARE(b.OpenResourceScript("qmmndlg.rc"), Handle{2});
    QCOMPARE(b.CreateDialogFromScript(2, "MAINDLG"), Handle{3});
    const std::pair<int16_t, Handle> controls[] = {{101, 4}, {103, 5}, {107, 6}, {108, 7},
                                                   {109, 8}, {110, 9}, {111, 10}};
    for (auto [id, handle] : controls) QCOMPARE(b.GetDlgItem(3, id), handle);
    // An identifier without a control gives handle 0 and status 1.
    QCOMPARE(b.GetDlgItem(3, 102), Handle{0});
    QCOMPARE(b.BridgeStatus(), int16_t{1});
    QCOMPARE(b.WidgetOf(1)->windowTitle(), QStringLiteral("Quillmere"));
    QCOMPARE(b.WidgetOf(1)->pos(), QPoint(0, 0));
    // The last two arguments of CreateWindow are a width and a height, not the far corner.
    QCOMPARE(b.WidgetOf(1)->size(), QSize(639, 479));
    QCOMPARE(errors_.str(), std::string());
  }

  void menuBarFollowsTheTemplate() {
    StartUp();
    QMenuBar* bar = MainWindow()->menuBar();
    // Text, identifier (0: popup, -1: separator), enabled, for each entry, a
    // popup's entries following it one level deeper.
    struct Entry {
      int depth;
      QString text;
      int id;
      bool enabled;
    };
    QList<Entry> entries;
    // A std::function, because the walk calls itself for each popup and a lambda has no name of
    // its own to call.
    std::function<void(const QList<QAction*>&, int)> walk = [&](const QList<QAction*>& actions,
                                                                int depth) {
      for (QAction* a : actions) {
        // Separators and popups are sorted out first, since only a plain item's data() is read as
        // its identifier. "&More" thus gives 0 and "&Deep" gives 13.
        int id = a->isSeparator() ? -1 : a->menu() != nullptr ? 0 : a->data().toInt();
        entries.push_back({depth, a->text(), id, a->isEnabled()});
        if (a->menu() != nullptr) walk(a->menu()->actions(), depth + 1);
      }
    };
    walk(bar->actions(), 0);
    const QList<Entry> expected = {
        {0, "&File", 0, true},        {1, "&First", 11, true}, {1, "", -1, true},
        {1, "&Second\tF2", 12, true}, {1, "&More", 0, true},   {2, "&Deep", 13, true},
        {0, "&Alone", 14, true},      {0, "&Tools", 0, true},  {1, "&Grey", 15, false},
        {1, "&Totals", 16, true},
    };
    // Compared before the loop, which indexes both lists by the length of the expected one.
    QCOMPARE(entries.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
      QCOMPARE(entries[i].depth, expected[i].depth);
      QCOMPARE(entries[i].text, expected[i].text);
      QCOMPARE(entries[i].id, expected[i].id);
      QCOMPARE(entries[i].enabled, expected[i].enabled);
    }
  }

  void choosingAnItemPostsItsCommand() {
    StartUp();
    // Item 15 is left out because it is greyed, and triggering a disabled action does nothing.
    for (int id : {11, 12, 13, 14, 16}) {
      auto* action = MainWindow()->findChild<QAction*>(QStringLiteral("menu_%1").arg(id));
      QVERIFY(action != nullptr);
      // Triggering the action directly needs no open menu, so even item 13, two popups down, is
      // reached in one call.
      action->trigger();
      ExpectMessage(main_, WM_COMMAND, static_cast<int16_t>(id), 0);
    }
    // By the keyboard, through the mnemonics: Alt+T opens Tools, T chooses Totals.
    MainWindow()->activateWindow();
    // The Alt shortcut is matched against the active window, so activation must be complete before
    // the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(MainWindow()));
    QTest::keyClick(MainWindow(), Qt::Key_T, Qt::AltModifier);
    // The menu may open a little after the key press, so this retries instead of checking once.
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    ExpectMessage(main_, WM_COMMAND, 16, 0);
    ExpectNoMessage();
  }

  void closeButtonPostsACloseRequestAndKeepsTheWindow() {
    StartUp();
    // close() sends the same close event as the button in the title bar. The bridge must turn the
    // event down and post the request instead, leaving the program to decide whether to end.
    MainWindow()->close();
    QVERIFY(MainWindow()->isVisible());
    ExpectMessage(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectNoMessage();
  }

  void dialogControlsHaveTheirKindsTextsAndGeometry_data() {
    // The text is compared only for buttons, labels and group boxes; the empty texts of the edit
    // control and the list box just fill the column.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");  // the template's geometry in dialog units
    QTest::newRow("EDITTEXT") << 201 << "QLineEdit"
                              << "" << QRect(4, 6, 80, 12);
    QTest::newRow("LISTBOX") << 202 << "QListWidget"
                             << "" << QRect(4, 22, 80, 40);
    QTest::newRow("PUSHBUTTON") << 204 << "QPushButton"
                                << "&Go" << QRect(4, 70, 40, 14);
    QTest::newRow("DEFPUSHBUTTON") << 205 << "QPushButton"
                                   << "OK" << QRect(50, 70, 40, 14);
    QTest::newRow("LTEXT") << 206 << "QLabel"
                           << "Left" << QRect(4, 90, 40, 8);
    QTest::newRow("RTEXT") << 207 << "QLabel"
                           << "Right" << QRect(50, 90, 40, 8);
    QTest::newRow("CTEXT") << 208 << "QLabel"
                           << "Centre" << QRect(100, 90, 40, 8);
    QTest::newRow("GROUPBOX") << 209 << "QGroupBox"
                              << "Group" << QRect(2, 100, 190, 20);
    QTest::newRow("CONTROL") << 210 << "QCheckBox"
                             << "Check" << QRect(120, 70, 60, 12);
  }

  void dialogControlsHaveTheirKindsTextsAndGeometry() {
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, units);
    StartUp();
    QWidget* frame = Bridge().WidgetOf(dialog_);
    QCOMPARE(frame->windowTitle(), QStringLiteral("Kinds"));
    QWidget* control = Bridge().WidgetOf(Item(static_cast<int16_t>(id)));
    QVERIFY(control != nullptr);
    // This is the exact class name, not a base class: a subclass with its own Q_OBJECT would
    // report its own name and fail here.
    QCOMPARE(control->metaObject()->className(), kind);
    if (auto* b = qobject_cast<QAbstractButton*>(control)) QCOMPARE(b->text(), text);
    if (auto* l = qobject_cast<QLabel*>(control)) QCOMPARE(l->text(), text);
    if (auto* g = qobject_cast<QGroupBox*>(control)) QCOMPARE(g->title(), text);

    // A dialog unit is a quarter of the dialog font's average letter width
    // across and an eighth of its height down; the 8-point font is the
    // dialog's, not the application's.
    QFontMetrics metrics(control->font());
    QCOMPARE(control->font().pointSize(), 8);
    // The 52 letters are measured together and divided by 52.0, so the average is rounded once and
    // not letter by letter.
    int across = qRound(metrics.horizontalAdvance(QStringLiteral(
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                        52.0);
    int down = metrics.height();
    // Wide plausibility bounds: a font that failed to load could give a measure of zero, and the
    // geometry below would then match trivially.
    QVERIFY(across >= 3 && across <= 12);
    QVERIFY(down >= 8 && down <= 24);
    // With 6 pixels across and 13 down, the edit control's 4, 6, 80, 12 becomes x 6, y 9.75
    // rounded to 10, width 120 and height 19.5 rounded to 20. The divisors are floating-point
    // because integer division would cut the fraction off before qRound sees it.
    QRect expected(qRound(units.x() * across / 4.0), qRound(units.y() * down / 8.0),
                   qRound(units.width() * across / 4.0), qRound(units.height() * down / 8.0));
    QCOMPARE(control->geometry(), expected);
    // The control's parent is the client area without title bar or border, which is why its size
    // can be compared with the template's 200 by 124 units while the position below is the
    // frame's.
    QWidget* client = control->parentWidget();
    QCOMPARE(client->size(), QSize(qRound(200 * across / 4.0), qRound(124 * down / 8.0)));
    // Placed in the main window's client area at the template's position.
    QCOMPARE(frame->pos(), QPoint(qRound(10 * across / 4.0), qRound(12 * down / 8.0)));
  }

  void doubleClicksAndButtonsPostCommands() {
    StartUp();
    auto* notifying = Control<QListWidget>(202);
    auto* silent = Control<QListWidget>(203);
    // List 203 sorts what it is given, so it holds ONE, THREE, TWO, while 202 keeps the order of
    // adding.
    for (const char* text : {"ONE", "TWO", "THREE"}) {
      Bridge().ListBoxAddString(Item(202), text);
      Bridge().ListBoxAddString(Item(203), text);
    }
    DoubleClick(notifying, 1);
    ExpectMessage(dialog_, WM_COMMAND, 202, LBN_DBLCLK);
    QCOMPARE(Bridge().ListBoxInfo(Item(202)).selected(), int16_t{1});
    // Without LBS_NOTIFY a list box selects but reports nothing.
    DoubleClick(silent, 2);
    QCOMPARE(Bridge().ListBoxInfo(Item(203)).selected(), int16_t{2});
    ExpectNoMessage();

    QTest::mouseClick(Control<QPushButton>(204), Qt::LeftButton);
    ExpectMessage(dialog_, WM_COMMAND, 204, 0);
    // A check box reports its click just as a push button does, with code 0.
    QTest::mouseClick(Control<QCheckBox>(210), Qt::LeftButton);
    ExpectMessage(dialog_, WM_COMMAND, 210, 0);
    // Return presses the default push button.
    Control<QLineEdit>(201)->setFocus();
    QTest::keyClick(Control<QLineEdit>(201), Qt::Key_Return);
    ExpectMessage(dialog_, WM_COMMAND, 205, 0);
    ExpectNoMessage();
  }

  void withdrawnDialogTakesNoInputButStillScrolls() {
    StartUp();
    Handle edit = Item(201);
    Bridge().SetWindowText(edit, "KEPT");
    // A hundred lines are far more than the box can show, so there is something to scroll later
    // on.
    for (int i = 0; i < 100; ++i) {
      Bridge().ListBoxAddString(Item(202), "LINE " + std::to_string(i));
    }
    Bridge().SetDialogAvailable(dialog_, 0);
    QCOMPARE(Bridge().BridgeStatus(), int16_t{0});
    auto* list = Control<QListWidget>(202);
    auto* line = Control<QLineEdit>(201);
    // The events go straight to the widgets, past any focus handling, so the withdrawn dialog has
    // to refuse them itself. The list cannot simply be disabled, since it must still scroll.
    QTest::keyClicks(line, "typed");
    QTest::mouseClick(Control<QPushButton>(204), Qt::LeftButton);
    DoubleClick(list, 0);
    QTest::keyClick(line, Qt::Key_Return);
    ExpectNoMessage();
    // Both the bridge's answer and the widget's own text are checked, because typing must not have
    // reached either of them.
    QCOMPARE(Bridge().GetWindowText(edit), std::string("KEPT"));
    QCOMPARE(line->text(), QStringLiteral("KEPT"));
    QCOMPARE(Bridge().ListBoxInfo(Item(202)).selected(), int16_t{-1});
    // Its contents stay in view, and the list scrolls for reading.
    QVERIFY(Bridge().WidgetOf(dialog_)->isVisible());
    QVERIFY(list->isEnabled());
    QScrollBar* bar = list->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    // An angle of -120 is one notch of the wheel towards the user, which scrolls down.
    QWheelEvent wheel(ItemCentre(list, 0), list->viewport()->mapToGlobal(ItemCentre(list, 0)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(list->viewport(), &wheel);
    QVERIFY(bar->value() > 0);

    // Offered again, it takes typing and clicks.
    Bridge().SetDialogAvailable(dialog_, 1);
    // Selected first, so that the typing replaces "KEPT" instead of being added to it.
    line->selectAll();
    QTest::keyClicks(line, "typed");
    QCOMPARE(Bridge().GetWindowText(edit), std::string("typed"));
    QTest::mouseClick(Control<QPushButton>(204), Qt::LeftButton);
    ExpectMessage(dialog_, WM_COMMAND, 204, 0);
  }

  void editReplacesItsFirst32Characters_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("replacement");
    QTest::addColumn<QByteArray>("after");
    // A field of 32 blanks is selected whole, so none of them is left behind the new name.
    QTest::newRow("blanks") << QByteArray(32, ' ') << QByteArray("*.CNT") << QByteArray("*.CNT");
    QTest::newRow("shorter") << QByteArray("OLD.CNT") << QByteArray("NEW.CNT")
                             << QByteArray("NEW.CNT");
    // The part up to and including "CHARACTERS_" is exactly 32 characters long; it is replaced by
    // "X", and "and_more" stays.
    QTest::newRow("longer") << QByteArray("A_NAME_OF_THIRTY_TWO_CHARACTERS_and_more")
                            << QByteArray("X") << QByteArray("Xand_more");
    QTest::newRow("empty") << QByteArray() << QByteArray("B.CNT") << QByteArray("B.CNT");
    // Bytes of code page 437 come back exactly.
    QTest::newRow("code page 437")
        << QByteArray("x") << QByteArray("\x90T\x90.CNT") << QByteArray("\x90T\x90.CNT");
  }

  void editReplacesItsFirst32Characters() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, replacement);
    QFETCH(QByteArray, after);
    StartUp();
    Handle edit = Item(201);
    Bridge().SetWindowText(edit, before.toStdString());
    // The selection runs from 0 up to but not including 32. For a shorter text it ends with the
    // text, which the "shorter" and "empty" rows rely on.
    Bridge().EditSetSel(edit, 0, 32);
    Bridge().EditReplaceSel(edit, replacement.toStdString());
    QCOMPARE(Bridge().BridgeStatus(), int16_t{0});
    QCOMPARE(QByteArray::fromStdString(Bridge().GetWindowText(edit)), after);
    // Byte 0x90 is É in code page 437 but a control character in Latin-1, so this row needs its
    // expected text spelt out. The other rows are plain ASCII, where both encodings agree.
    if (QTest::currentDataTag() == QByteArray("code page 437")) {
      QCOMPARE(Control<QLineEdit>(201)->text(), QStringLiteral("ÉTÉ.CNT"));
    } else {
      QCOMPARE(Control<QLineEdit>(201)->text(), QString::fromLatin1(after));
    }
  }

  void listBoxOperationsAndTheirNineValues() {
    StartUp();
    DesktopBridge& b = Bridge();
    Handle list = Item(202), sorted = Item(203);
    // The result is the index at which the item landed, which for an unsorted list is its end.
    QCOMPARE(b.ListBoxAddString(list, "B"), int16_t{0});
    QCOMPARE(b.ListBoxAddString(list, "a"), int16_t{1});
    QCOMPARE(b.ListBoxAddString(list, "C"), int16_t{2});
    // LBS_SORT keeps its items in order without regard to case.
    QCOMPARE(b.ListBoxAddString(sorted, "B"), int16_t{0});
    // "a" goes in front of "B" and gets index 0; in plain byte order the capital would come first.
    // "C" then lands at 2.
    QCOMPARE(b.ListBoxAddString(sorted, "a"), int16_t{0});
    QCOMPARE(b.ListBoxAddString(sorted, "C"), int16_t{2});
    QCOMPARE(b.ListBoxGetText(sorted, 1), std::string("B"));
    QCOMPARE(Control<QListWidget>(203)->item(0)->text(), QStringLiteral("a"));

    Control<QListWidget>(202)->setCurrentRow(2);
    ListBoxInfoValues info = b.ListBoxInfo(list);
    // The list's handle, its identifier and the dialog's handle come first; further on, 3 is the
    // number of items and 2 the selected row, "C".
    const std::array<int16_t, 9> values = {list, 202, dialog_, 0, 0, 0, 3, 2, 0};
    QCOMPARE(info.values, values);
    QCOMPARE(info.first(), int16_t{0});
    QCOMPARE(info.count(), int16_t{3});

    // The deleted item lies above the selected one, so the selection has to follow "C" from row 2
    // to row 1 and not stay on the number.
    b.ListBoxDeleteString(list, 0);
    QCOMPARE(b.BridgeStatus(), int16_t{0});
    QCOMPARE(b.ListBoxGetText(list, 0), std::string("a"));
    QCOMPARE(b.ListBoxInfo(list).selected(), int16_t{1});  // "C" moved up
    QCOMPARE(Control<QListWidget>(202)->count(), 2);
    // An index past the end removes nothing and sets the status to 1.
    b.ListBoxDeleteString(list, 5);
    QCOMPARE(b.BridgeStatus(), int16_t{1});
    // Two items are left, so index 2 is the first one out of range; the answer is an empty string
    // with status 1.
    QCOMPARE(b.ListBoxGetText(list, 2), std::string());
    QCOMPARE(b.BridgeStatus(), int16_t{1});
    b.ListBoxResetContent(list);
    QCOMPARE(b.ListBoxInfo(list).count(), int16_t{0});
    QCOMPARE(b.ListBoxInfo(list).selected(), int16_t{-1});
    QCOMPARE(Control<QListWidget>(202)->count(), 0);
    // An edit control is no list box.
    QCOMPARE(b.ListBoxAddString(Item(201), "x"), int16_t{-1});
    QCOMPARE(b.BridgeStatus(), int16_t{1});
  }

  void listBoxDirListsMatchingFilesWithoutRegardToCase() {
    StartUp();
    // "CNT" has no dot and "e.cnt.bak" goes on after the extension, so both show that the pattern
    // must match the whole name.
    for (const char* name : {"b.cnt", "A.CNT", "c.Cnt", "d.txt", "CNT", "e.cnt.bak"}) {
      testing::WriteFile(dir_ / name, "x");
    }
    stdfs::create_directory(dir_ / "F.CNT");  // a directory is not listed
    Bridge().ListBoxDir(Item(202), "*.CNT", DDL_READWRITE);
    QCOMPARE(Bridge().BridgeStatus(), int16_t{0});
    QStringList shown;
    // The widget is read here and the bridge is asked below, so the two must agree on what the
    // list holds.
    for (int i = 0; i < Control<QListWidget>(202)->count(); ++i) {
      shown << Control<QListWidget>(202)->item(i)->text();
    }
    QCOMPARE(shown, QStringList({"A.CNT", "b.cnt", "c.Cnt"}));
    QCOMPARE(Bridge().ListBoxGetText(Item(202), 2), std::string("c.Cnt"));
  }

  void messageBoxShowsItsStyleAndAnswers_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("press");  // a QMessageBox::StandardButton
    QTest::addColumn<int>("result");
    // `press` is Qt's button code and `result` the Windows identifier the program gets back, so
    // each row also pins the translation between them.
    QTest::newRow("OK") << int{kBoxOk} << QStringList{"OK"} << int{QMessageBox::Ok} << int{IDOK};
    QTest::newRow("Yes") << int{kBoxYesNo} << QStringList{"No", "Yes"} << int{QMessageBox::Yes}
                         << int{IDYES};
    QTest::newRow("No") << int{kBoxYesNo} << QStringList{"No", "Yes"} << int{QMessageBox::No}
                        << int{IDNO};
  }

  void messageBoxShowsItsStyleAndAnswers() {
    QFETCH(int, style);
    QFETCH(QStringList, buttons);
    QFETCH(int, press);
    QFETCH(int, result);
    StartUp();
    QString caption, text;
    QStringList offered;
    Qt::WindowModality modality = Qt::NonModal;
    // The lambda writes to locals of this test by reference. That holds because MessageBox returns
    // only after the box has been answered, while they are all still alive.
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      caption = box->windowTitle();
      text = box->text();
      offered = ButtonTexts(box);
      modality = box->windowModality();
      QTest::mouseClick(box->button(static_cast<QMessageBox::StandardButton>(press)),
                        Qt::LeftButton);
    });
    int16_t answer =
        Bridge().MessageBox(0, "Total Number of Words=  3\rNumber of Distinct Words=  1",
                            "Word Count", static_cast<int16_t>(style));
    QCOMPARE(int{answer}, result);
    QCOMPARE(Bridge().BridgeStatus(), int16_t{0});
    QCOMPARE(caption, QStringLiteral("Word Count"));
    // The carriage return in the program's text has become a line feed, which is what breaks the
    // line in a Qt box.
    QCOMPARE(text, QStringLiteral("Total Number of Words=  3\nNumber of Distinct Words=  1"));
    QCOMPARE(offered, buttons);
    QCOMPARE(modality, Qt::ApplicationModal);
    ExpectNoMessage();
  }

  void fileDialogOffersTheFiltersAndChoosesAFile() {
    StartUp();
    // A folder other than the current one, so that the change of current directory at the end can
    // be seen.
    stdfs::create_directory(dir_ / "texts.d");
    for (const char* name : {"a.txt", "B.TXT", "c.Txt", "d.doc", "e.bak"}) {
      testing::WriteFile(dir_ / "texts.d" / name, "x");
    }
    OpenFileNameRequest request;
    // Descriptions and patterns alternate, parted by "|", and blanks part the patterns from one
    // another. The blanks around the bars are uneven on purpose: the expected filters further down
    // have them trimmed.
    request.filter = "Filter 1 $.TXT $.BAK |*.TXT *.BAK | Filter 2 $.C $.DOC $.BAK|*.C *.DOC *.BAK";
    request.custom_filter = "CFilter 1 $.TXT $.BAK |*.TXT *.BAK";
    request.file = std::string(32, ' ');
    // This names no folder that exists here, and the test expects the dialog to open in the
    // current directory instead.
    request.initial_dir = "C\\";
    request.title = "Get ASCII Test File to Count";
    QString title, opened_in, selected_filter;
    QStringList filters, shown_filters, listed;
    QStringList cut_cells;  // cells of the detail view too narrow for their text
    // A font as wide as a desktop's, where the toolkit's own sizes cut the
    // columns.
    const QFont old_font = QApplication::font();
    QFont wide = old_font;
    wide.setPointSize(12);
    QApplication::setFont(wide);
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      opened_in = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      selected_filter = dialog->selectedNameFilter();
      // "fileTypeCombo", like "treeView" and "fileNameEdit" below, is an object name inside Qt's
      // own widget file dialog. A native dialog has no such children.
      auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      for (int i = 0; i < types->count(); ++i) shown_filters << types->itemText(i);
      // The files the dialog lists under the chosen filter.
      dialog->setDirectory(QString::fromStdString((dir_ / "texts.d").string()));
      auto* model = dialog->findChild<QFileSystemModel*>();
      QModelIndex root = model->index(dialog->directory().absolutePath());
      // The model reads the folder in the background, so the rows appear only after some turns of
      // the event loop. Four of the five files match *.TXT or *.BAK; d.doc does not.
      QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(root), 4, 2000);
      for (int i = 0; i < model->rowCount(root); ++i) {
        listed << model->index(i, 0, root).data().toString();
      }
      // Name, size, type and date can be read whole.
      auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
      QFontMetrics metrics(details->font());
      for (int i = 0; i < model->rowCount(root); ++i) {
        for (int column = 0; column < 4; ++column) {
          QString text = model->index(i, column, root).data().toString();
          int needed = metrics.horizontalAdvance(text) + (column == 0 ? 24 : 0);  // the icon
          if (details->header()->sectionSize(column) < needed) cut_cells << text;
        }
      }
      // The user types the name and opens it.
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
          ->setText(QStringLiteral("B.TXT"));
      // accept() is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    Bridge().GetOpenFileName(request);
    // Put back before the first comparison: a failing one returns at once and would leave the wide
    // font to every later test.
    QApplication::setFont(old_font);
    QCOMPARE(Bridge().BridgeStatus(), int16_t{0});
    QCOMPARE(title, QStringLiteral("Get ASCII Test File to Count"));
    QCOMPARE(opened_in, QString::fromStdString(dir_.string()));
    // The descriptions with their patterns, the custom filter first and
    // chosen (filter index 0), then every file; the patterns match without
    // regard to case.
    const QStringList expected_filters = {
        "CFilter 1 $.TXT $.BAK (*.TXT *.BAK)", "Filter 1 $.TXT $.BAK (*.TXT *.BAK)",
        "Filter 2 $.C $.DOC $.BAK (*.C *.DOC *.BAK)", "All files (*)"};
    QCOMPARE(shown_filters, expected_filters);
    QCOMPARE(filters, expected_filters);
    QCOMPARE(selected_filter, expected_filters[0]);
    QCOMPARE(cut_cells, QStringList());
    // Sorted by character code, which puts the capital of "B.TXT" before "a.txt"; the order shown
    // in the dialog itself is not tested.
    listed.sort();
    QCOMPARE(listed, QStringList({"B.TXT", "a.txt", "c.Txt", "e.bak"}));
    // The bare name, and its directory becomes the current directory.
    QCOMPARE(request.file, std::string("B.TXT"));
    QCOMPARE(stdfs::current_path(), dir_ / "texts.d");
  }

  void cancelledFileDialogChoosesNothing() {
    StartUp();
    OpenFileNameRequest request;
    request.filter = "Filter 1 $.CNT $.BNT |*.CNT *.BNT";
    request.file = std::string(32, ' ');
    request.title = "Get Alpha File";
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    Bridge().GetOpenFileName(request);
    QVERIFY(Bridge().BridgeStatus() != 0);
    // On cancelling, the blanks passed in must come back untouched, and the current directory must
    // stay where it was.
    QCOMPARE(request.file, std::string(32, ' '));
    QCOMPARE(stdfs::current_path(), dir_);
  }

  void offeredWorkDialogStartsOnTheFileListAndTabsInTheOrderSeen() {
    StartUpWorkDialog();
    OfferWorkDialog();
    QCOMPARE(FocusedControl(), 103);
    QCOMPARE(Control<QListWidget>(103)->currentRow(), 0);
    // Row by row, left to right, and round again.
    Control<QLineEdit>(101)->setFocus();
    QList<int> order = {FocusedControl()};
    // The dialog has seven controls that take the focus, so the seventh Tab has to arrive back at
    // the first one, 101.
    for (int i = 0; i < 7; ++i) {
      QTest::keyClick(KeyTarget(), Qt::Key_Tab);
      order << FocusedControl();
    }
    QCOMPARE(order, QList<int>({101, 108, 103, 109, 111, 107, 110, 101}));
    // Window systems deliver Shift+Tab as the Backtab key, so that is what is sent. From the first
    // control it wraps round to the last.
    QTest::keyClick(KeyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(FocusedControl(), 110);
  }

  void mnemonicsOfTheWorkDialog_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focused");  // the control that gets the focus
    QTest::addColumn<int>("command");  // the button that is pressed
    // Each row fills one of the two columns and leaves the other 0: the key either moves the focus
    // to a control or presses a button.
    QTest::newRow("Alt+P pattern") << int{Qt::Key_P} << 101 << 0;
    QTest::newRow("Alt+I files") << int{Qt::Key_I} << 103 << 0;
    QTest::newRow("Alt+O output") << int{Qt::Key_O} << 108 << 0;
    QTest::newRow("Alt+S selected") << int{Qt::Key_S} << 109 << 0;
    QTest::newRow("Alt+M merge") << int{Qt::Key_M} << 0 << 107;
    QTest::newRow("Alt+C close") << int{Qt::Key_C} << 0 << 110;
    QTest::newRow("Alt+L list files") << int{Qt::Key_L} << 0 << 111;
  }

  void mnemonicsOfTheWorkDialog() {
    QFETCH(int, key);
    QFETCH(int, focused);
    QFETCH(int, command);
    StartUpWorkDialog();
    OfferWorkDialog();
    // From every control, and after a click on the main window outside the
    // dialog.
    const QList<int> starts = {101, 103, 107, 108, 109, 110, 111, 0};
    for (int start : starts) {
      if (start != 0) {
        Bridge().WidgetOf(Item(static_cast<int16_t>(start)))->setFocus();
      } else {
        QWidget* area = MainWindow()->centralWidget();
        // In a scroll area it is the viewport that receives mouse events, so that is the widget
        // clicked when there is one. The point is 5 pixels in from the bottom right corner, clear
        // of the dialog.
        auto* viewport = area->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport"));
        QWidget* target = viewport != nullptr ? viewport : area;
        QTest::mouseClick(target, Qt::LeftButton, {},
                          QPoint(target->width() - 5, target->height() - 5));
      }
      QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), Qt::AltModifier);
      if (focused != 0) QCOMPARE(FocusedControl(), focused);
      if (command != 0) {
        ExpectMessage(dialog_, WM_COMMAND, static_cast<int16_t>(command), 0);
      }
      // For the rows that only move the focus this is the whole check on messages: the key must
      // not press anything as well.
      ExpectNoMessage();
    }
  }

  void escapeInTheWorkDialogIsClose() {
    StartUpWorkDialog();
    OfferWorkDialog();
    for (int start : {101, 103, 108, 109, 107}) {
      Bridge().WidgetOf(Item(static_cast<int16_t>(start)))->setFocus();
      QTest::keyClick(KeyTarget(), Qt::Key_Escape);
      // Escape posts the command of button 110, the same one Alt+C presses, whichever control has
      // the focus.
      ExpectMessage(dialog_, WM_COMMAND, 110, 0);
    }
    // Withdrawn, it says nothing.
    Bridge().SetDialogAvailable(dialog_, 0);
    QTest::keyClick(Control<QListWidget>(103), Qt::Key_Escape);
    ExpectNoMessage();
  }

  void keysOnAListItemActAsItsDoubleClick_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return, files") << 103 << int{Qt::Key_Return} << int{Qt::NoModifier};
    // The Enter key of the numeric block has a key code of its own and comes with the keypad
    // modifier.
    QTest::newRow("Enter, files") << 103 << int{Qt::Key_Enter} << int{Qt::KeypadModifier};
    QTest::newRow("Space, files") << 103 << int{Qt::Key_Space} << int{Qt::NoModifier};
    QTest::newRow("Return, selected") << 109 << int{Qt::Key_Return} << int{Qt::NoModifier};
    QTest::newRow("Space, selected") << 109 << int{Qt::Key_Space} << int{Qt::NoModifier};
  }

  void keysOnAListItemActAsItsDoubleClick() {
    QFETCH(int, list);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    StartUpWorkDialog();
    OfferWorkDialog();
    const auto id = static_cast<int16_t>(list);
    // OfferWorkDialog() fills only list 103, so 109 gets its items here; two are enough for the
    // step down.
    for (const char* name : {"A.CNT", "B.CNT"}) Bridge().ListBoxAddString(Item(109), name);
    auto* widget = Control<QListWidget>(id);
    widget->setFocus();
    // The first item, then the next one after Down.
    for (int16_t row : {int16_t{0}, int16_t{1}}) {
      // List 103 already stands on its first row, while 109 may have no current row yet, and then
      // the key would have no item to act on.
      if (row == 0 && widget->currentRow() < 0) widget->setCurrentRow(0);
      if (row == 1) QTest::keyClick(KeyTarget(), Qt::Key_Down);
      QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key),
                      static_cast<Qt::KeyboardModifiers>(modifiers));
      ExpectMessage(dialog_, WM_COMMAND, id, LBN_DBLCLK);
      QCOMPARE(Bridge().ListBoxInfo(Item(id)).selected(), row);
    }
    ExpectNoMessage();
    // A withdrawn dialog's list takes the keys as any list, and says nothing.
    Bridge().SetDialogAvailable(dialog_, 0);
    // Sent to the list itself, because a withdrawn dialog need not have the keyboard focus.
    QTest::keyClick(widget, static_cast<Qt::Key>(key),
                    static_cast<Qt::KeyboardModifiers>(modifiers));
    ExpectNoMessage();
  }

  void offeredDialogGreysTheMenuBarAndTheCloseButton() {
    StartUpWorkDialog();
    QWindow* window = MainWindow()->windowHandle();
    // Goes through both states twice, to show that each change is fully undone by the next.
    for (bool offered : {true, false, true, false}) {
      Bridge().SetDialogAvailable(dialog_, offered ? 1 : 0);
      QCOMPARE(MainWindow()->menuBar()->isEnabled(), !offered);
      QCOMPARE((window->flags() & Qt::WindowCloseButtonHint) != 0, !offered);
      // The window must survive close() in both states, but only while no dialog is offered does
      // the program hear of it.
      MainWindow()->close();
      QVERIFY(MainWindow()->isVisible());
      if (!offered) ExpectMessage(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
      ExpectNoMessage();
    }
    // Alt+F opens the File menu only while no dialog is offered.
    Bridge().SetDialogAvailable(dialog_, 1);
    QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::AltModifier);
    // That a menu does not open cannot be waited for, so it gets a fixed 50 ms in which it could
    // have appeared.
    QTest::qWait(50);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    Bridge().SetDialogAvailable(dialog_, 0);
    QTest::keyClick(KeyTarget(), Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    // An open popup grabs mouse and keyboard, so it is closed before the test ends.
    QApplication::activePopupWidget()->close();
  }

  void workDialogStaysInsideTheMainWindow() {
    StartUpWorkDialog();
    auto* frame = qobject_cast<QMdiSubWindow*>(Bridge().WidgetOf(dialog_));
    QVERIFY(frame != nullptr);
    const QPoint start = frame->pos();
    QWidget* area = frame->parentWidget();
    // Dragged by its title far beyond the window's right and bottom edges.
    const QPoint title(frame->width() / 2, frame->widget()->geometry().top() / 2);
    auto send = [frame](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, at, frame->mapToGlobal(at), Qt::LeftButton, buttons, {});
      QApplication::sendEvent(frame, &event);
    };
    send(QEvent::MouseMove, title, Qt::NoButton);  // the pointer comes over the title
    send(QEvent::MouseButtonPress, title, Qt::LeftButton);
    // Four steps of 500 pixels each way come to 2000, well beyond a window of 639 by 479.
    for (int step = 1; step <= 4; ++step) {
      send(QEvent::MouseMove, title + QPoint(500, 500) * step, Qt::LeftButton);
    }
    send(QEvent::MouseButtonRelease, title + QPoint(2000, 2000), Qt::NoButton);
    // The drag must have moved the dialog at all; otherwise the check that it stayed inside would
    // prove nothing.
    QVERIFY(frame->pos() != start);
    QVERIFY(area->rect().contains(frame->geometry()));
    const QPoint kept = frame->pos();
    // The main window resized, it stays where it was.
    MainWindow()->resize(700, 520);
    // Gives the resize time to reach the area and its windows before the position is read.
    QTest::qWait(20);
    QCOMPARE(frame->pos(), kept);
  }

  void messageBoxIsAsWideAsItsCaption() {
    StartUp();
    const QString caption = QStringLiteral("The Output File Observer");
    int width = 0, needed = 0;
    WhenModal([&](QWidget* modal) {
      // Measured in bold, the widest the title bar is expected to draw the caption.
      QFont bold = modal->font();
      bold.setBold(true);
      needed = QFontMetrics(bold).horizontalAdvance(caption);
      // Read before the click, which closes the box.
      width = modal->width();
      qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    Bridge().MessageBox(0, "C.CNT", caption.toStdString(), kBoxOk);
    QVERIFY2(width > needed, qPrintable(QStringLiteral("%1 for %2").arg(width).arg(needed)));
  }

  void consoleLinesShowInTheStatusLine() {
    // The second bridge is complete before the assignment destroys the one from init(); that one
    // has not created any window yet.
    bridge_ = std::make_unique<DesktopBridge>(
        nullptr, errors_, std::vector<std::string>{".", QM_TEST_RESOURCES}, console::SetObserver);
    StartUp();
    auto* line = MainWindow()->findChild<QLabel*>(QStringLiteral("console_line"));
    QVERIFY(line != nullptr);
    QVERIFY(MainWindow()->statusBar()->isAncestorOf(line));
    // From here on the console text goes to a file, so it does not mix with the test's own output.
    OutputToFile output;
    PrintText(Console, "Total number of words=");
    PrintNumber(Console, int16_t{68});
    EndPrintLine(Console);
    // A number is printed with a blank in the place of its sign and another one after it, hence "=
    // 68 ".
    QCOMPARE(line->text(), QStringLiteral("Total number of words= 68 "));
    PrintText(Console, "\x90T\x90.CNT");  // code page 437
    EndPrintLine(Console);
    QCOMPARE(line->text(), QStringLiteral("ÉTÉ.CNT"));
    // The label shows the latest line only, while its tool tip keeps the earlier ones too, oldest
    // first.
    QCOMPARE(line->toolTip(), QStringLiteral("Total number of words= 68 \nÉTÉ.CNT"));
    // Closed properly because the program's last act was a console line. Without this, destroying
    // the bridge in cleanup() would show that line in a modal notice with nobody to answer it, as
    // the next test demonstrates.
    Bridge().BridgeClose();
  }

  // How the program ends, and whether its last console line is shown in a
  // notice before the windows go.
  void lastConsoleLineIsShownWhenTheProgramEndsOnIt_data() {
    QTest::addColumn<bool>("box_after");  // a box follows the line
    QTest::addColumn<bool>("closed");     // the program closes the connection
    QTest::addColumn<bool>("notice");
    QTest::newRow("ends on the line") << false << false << true;
    QTest::newRow("a box after it") << true << false << false;
    QTest::newRow("closed") << false << true << false;
  }

  void lastConsoleLineIsShownWhenTheProgramEndsOnIt() {
    QFETCH(bool, box_after);
    QFETCH(bool, closed);
    QFETCH(bool, notice);
    bridge_ = std::make_unique<DesktopBridge>(
        nullptr, errors_, std::vector<std::string>{".", QM_TEST_RESOURCES}, console::SetObserver);
    StartUp();
    // A QPointer, since the window is destroyed together with the bridge, and the lambda below
    // must be able to tell that it is gone.
    QPointer<QMainWindow> window = MainWindow();
    OutputToFile output;
    PrintText(Console, "No Words Found");
    EndPrintLine(Console);
    if (box_after) {
      WhenModal(
          [](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->buttons().front()->click(); });
      Bridge().MessageBox(0, "Error= 53 Occurred at Line  0", "Error Box", kBoxYesNo);
    }
    QString shown;
    bool main_window_up = false;
    // Only one of the three rows shows a notice, so the timer is kept in order to be able to stop
    // waiting.
    QPointer<QTimer> waiting = WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      shown = box->windowTitle() + ": " + box->text() + " " + ButtonTexts(box).join(u',');
      // Noted while the notice is up: the main window must still be there behind it.
      main_window_up = window != nullptr && window->isVisible();
      box->buttons().front()->click();
    });
    if (closed) Bridge().BridgeClose();
    // Destroying the bridge is what stands for the end of the program; the notice, if there is
    // one, opens and is answered inside this call.
    bridge_.reset();
    QTest::qWait(50);
    // If no notice came, the timer is still running and its lambda refers to locals of this test,
    // so it must go before they do. If one did come, the pointer is already null and nothing
    // happens.
    delete waiting.data();
    QCOMPARE(shown, notice ? QStringLiteral("Quillmere: No Words Found OK") : QString());
    QCOMPARE(main_window_up, notice);
  }

  void unreadableResourceScriptIsShownInANotice_data() {
    QTest::addColumn<QByteArray>("script");  // empty: none
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << QByteArray() << "Cannot find the resource script BAD.RC";
    QTest::newRow("malformed") << QByteArray("Test MENU\nBEGIN\n  POPUP\nEND\n")
                               << "BAD.RC:4: expected";
  }

  void unreadableResourceScriptIsShownInANotice() {
    QFETCH(QByteArray, script);
    QFETCH(QString, text);
    // With an empty script no file is written, which makes this the row for a missing script.
    if (!script.isEmpty()) testing::WriteFile(dir_ / "BAD.RC", script.toStdString());
    main_ = Bridge().CreateWindow("Quillmere", 0, 0, 639, 479);
    QString shown;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      shown = box->windowTitle() + ": " + box->text();
      box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(Bridge().OpenResourceScript("BAD.RC"), Handle{0});
    // Only the beginning is compared, which leaves the rest of the wording free to change; on
    // failure the full text is printed.
    QVERIFY2(shown.startsWith(QStringLiteral("Quillmere: ") + text), qPrintable(shown));
    // And the line on standard error, as before.
    QVERIFY(QString::fromStdString(errors_.str()).startsWith(QStringLiteral("quillmere: ")));
  }

  void yieldSleepsUntilSomethingHappens() {
    StartUp();
    // The close request after 300 ms is the event that has to wake the sleeping bridge. The window
    // is the timer's context, so the call is dropped should the window go first.
    QTimer::singleShot(300, MainWindow(), [this] { MainWindow()->close(); });
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    QElapsedTimer clock;
    clock.start();
    BridgeMessage m;
    // The loop a waiting program runs: look for a message, and yield when there is none. The limit
    // of five seconds is checked between two yields.
    for (m = Peek(); m.message == 0 && clock.elapsed() < 5000; m = Peek()) Bridge().BridgeYield();
    getrusage(RUSAGE_SELF, &after);
    QCOMPARE(m.message, WM_SYSCOMMAND);
    // Shows that the message really came from the timer; the 50 ms of slack allow for a timer that
    // fires a little early.
    QVERIFY(clock.elapsed() >= 250);
    // Adds user and system time, so a loop that spends its time in system calls is caught as well.
    auto micros = [](const rusage& r) {
      return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec +
             r.ru_stime.tv_usec;
    };
    // Waiting costs next to nothing; a loop that spun would use the 300 ms.
    QVERIFY2(micros(after) - micros(before) < 100000,
             qPrintable(QStringLiteral("%1 us").arg(micros(after) - micros(before))));
  }
};

}  // namespace qm

// Provides main() with a QApplication, which the widgets need. The class is defined in a source
// file, so its generated meta-object code has to be included here, below the definition.
QTEST_MAIN(qm::DesktopBridgeTest)
#include "desktopbridge_test.moc"
