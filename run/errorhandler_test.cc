/*
 * Reports one error inside a handler's scope and one after it, to show that leaving the scope
 * restores the plain console report.
 */
#include "run/errorhandler.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

// The errors every text operation raises reach main() and the handler in force.
class RecordingHandler : public ErrorHandler {
 public:
  int Report(const NumberedError& error) override {
    reported = error.number();
    // Differs from kStatusError, so the status tells which path reported.
    return 7;
  }
  int reported = 0;
};

TEST(ErrorHandler, ReportsThroughTheHandlerInForceOrWithoutOne) {
  RecordingHandler handler;
  {
    const ErrorHandlerScope scope(&handler);
    EXPECT_EQ(ReportError(NumberedError(kSubscriptOutOfRange)), 7);
    EXPECT_EQ(handler.reported, kSubscriptOutOfRange);
  }

  ::testing::internal::CaptureStdout();
  // No handler is left in force; ReportWithoutHandler flushes its line itself, so the capture
  // needs no flush.
  int status = ReportError(NumberedError(kFileNotFound));
  std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, kStatusError);
  EXPECT_NE(console.find("53"), std::string::npos) << console;
  EXPECT_EQ(console.substr(console.size() - 2), "\r\n");
  EXPECT_EQ(console.find('\n'), console.size() - 1) << "one line";
  EXPECT_EQ(handler.reported, kSubscriptOutOfRange);
}

}  // namespace
}  // namespace qm
