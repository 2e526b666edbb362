// The built quillmere where the desktop cannot be reached: one line on
// standard error and exit status 3, never an abort inside the toolkit.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace stdfs = std::filesystem;

TEST(OpenWindowTest, AnUnreachableDesktopRefusesTheConnection) {
  struct Case {
    const char* environment;  // for env -i
    const char* line;         // the whole standard error
  };
  const char advice[] =
      "; set DISPLAY (or QT_QPA_PLATFORM=offscreen), or QLM_SCRIPT to run a script\n";
  const Case cases[] = {
      {"DISPLAY=:59999", "quillmere: cannot open a window: no X server answers at DISPLAY=:59999"},
      {"DISPLAY=nonsense",
       "quillmere: cannot open a window: no X server answers at DISPLAY=nonsense"},
      {"QT_QPA_PLATFORM=xcb", "quillmere: cannot open a window: DISPLAY is not set"},
      // Found out only while the toolkit starts.
      {"QT_QPA_PLATFORM=nosuch",
       "quillmere: cannot open a window: Could not find the Qt platform plugin \"nosuch\" in \"\""},
  };
  const stdfs::path errors = stdfs::temp_directory_path() / "qm_openwindow_test.err";
  for (const Case& c : cases) {
    std::string command = std::string("env -i ASAN_OPTIONS=detect_leaks=0 XDG_RUNTIME_DIR=/tmp ") +
                          c.environment + " " + QUILLMERE_PATH + " >/dev/null 2>" + errors.string();
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.environment;
    EXPECT_EQ(WEXITSTATUS(status), 3) << c.environment;
    std::ifstream in(errors);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, c.line + std::string(advice)) << c.environment;
  }
  stdfs::remove(errors);
}

}  // namespace
