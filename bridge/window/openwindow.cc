// OpenWindowBridge: the window counterpart on the desktop, once the desktop
// is known to be there.

#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bridge/refusedbridge.h"
#include "bridge/resourcefiles.h"
#include "bridge/window/desktopbridge.h"
#include "bridge/window/displayprobe.h"
#include "bridge/windowbridge.h"
#include "core/errors.h"

namespace qm {

namespace {

const char kAdvice[] =
    "; set DISPLAY (or QT_QPA_PLATFORM=offscreen), or QLM_SCRIPT to run a script";

// What the toolkit says while it starts.  It ends the process when its
// window system fails after all (a remote display that does not answer, a
// platform it has no plugin for); the program then ends as a refused
// connection does, with one line, instead of an abort.
std::vector<std::string>* start_messages = nullptr;
std::string* start_failure = nullptr;  // what the platform said went wrong

void WhileStarting(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::string message = text.toStdString();
  message = message.substr(0, message.find('\n'));
  if (type != QtFatalMsg) {
    bool platform = context.category != nullptr && std::strncmp(context.category, "qt.qpa", 6) == 0;
    if (platform && start_failure->empty()) *start_failure = message;
    start_messages->push_back(message);
    return;
  }
  std::string line =
      "quillmere: cannot open a window: " + (start_failure->empty() ? message : *start_failure) +
      kAdvice + "\n";
  ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
  (void)ignored;
  ::_exit(kStatusNoConnection);
}

// The arguments the application keeps for its whole life.
struct Arguments {
  std::string program = "quillmere";
  std::string platform_option = "-platform";
  std::string platforms;
  std::vector<char*> argv;
  int argc = 0;
};

}  // namespace

std::unique_ptr<Bridge> OpenWindowBridge(std::string_view, int16_t, std::ostream& errors,
                                         ConsoleWatch watch_console) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    return std::make_unique<DesktopBridge>(nullptr, errors, ResourceSearchPath(), watch_console);
  }
  Environment environment = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value == nullptr ? "" : value);
  };
  DisplayChoice display = ChooseDisplay(environment);
  if (!display.reachable) {
    return RefuseConnection(errors, "quillmere: cannot open a window: " + display.reason + kAdvice);
  }

  static Arguments arguments;
  arguments.platforms = display.platforms;
  arguments.argv = {arguments.program.data(), arguments.platform_option.data(),
                    arguments.platforms.data(), nullptr};
  arguments.argc = 3;

  // The toolkit takes the user's locale; the program's texts and numbers
  // keep the one they had.
  std::string locale = std::setlocale(LC_ALL, nullptr);
  std::vector<std::string> messages;
  std::string failure;
  start_messages = &messages;
  start_failure = &failure;
  QtMessageHandler previous = qInstallMessageHandler(WhileStarting);
  // The desktop matches the windows to the desktop entry, and with it the
  // icon, by this name.
  QGuiApplication::setDesktopFileName("quillmere");
  auto application = std::make_unique<QApplication>(arguments.argc, arguments.argv.data());
  qInstallMessageHandler(previous);
  application->setWindowIcon(QIcon::fromTheme("quillmere"));
  start_messages = nullptr;
  start_failure = nullptr;
  std::setlocale(LC_ALL, locale.c_str());
  for (const std::string& m : messages) errors << m << '\n';
  errors.flush();
  return std::make_unique<DesktopBridge>(std::move(application), errors, ResourceSearchPath(),
                                         watch_console);
}

}  // namespace qm
