// The built quillmere where the desktop cannot be reached: one line on
// standard error and exit status 3, never an abort inside the toolkit.

#include <gtest/gtest.h>

#include <string>

#include "testing/process.h"

namespace {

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
  for (const Case& c : cases) {
    qm::testing::Command command;
    command.program = QUILLMERE_PATH;
    command.inherit_environment = false;
    command.env = {"ASAN_OPTIONS=detect_leaks=0", "XDG_RUNTIME_DIR=/tmp", c.environment};
    command.out = {qm::testing::Stream::kFile, "/dev/null"};
    const qm::testing::ProgramRun run = qm::testing::RunProgram(command);
    EXPECT_EQ(run.status, 3) << c.environment;
    EXPECT_EQ(run.err, c.line + std::string(advice)) << c.environment;
  }
}

}  // namespace
