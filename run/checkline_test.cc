/*
 * Checks that a check line reaches the console whole and ends the work through a ProgramEnd
 * carrying its status.
 */
#include "run/checkline.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "files/console.h"
#include "files/linefiles.h"

namespace qm {
namespace {

TEST(CheckLine, EndsTheProgramWithStatus1) {
  testing::SetConsoleWidth(0);
  ::testing::internal::CaptureStdout();
  int status = -1;
  try {
    EndWithCheckLine("No Input Files Found.");
  } catch (const ProgramEnd& end) {
    status = end.status();
  }
  // The console holds text back, so it must be flushed before the capture ends.
  FlushConsole();
  const std::string console = ::testing::internal::GetCapturedStdout();
  testing::SetConsoleWidth(-1);
  EXPECT_EQ(status, kStatusCheckLine);
  EXPECT_EQ(console, "No Input Files Found.\r\n");
}

}  // namespace
}  // namespace qm
