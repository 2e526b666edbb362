#include "tools/common/toolerrorhandler.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/optiontable.h"
#include "core/version.h"
#include "files/linefiles.h"
#include "run/checkline.h"
#include "run/errorhandler.h"
#include "run/runmain.h"
#include "testing/programs.h"
#include "tools/common/usage.h"

namespace qm {
namespace {

// Captures what the console writes to standard output.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    FlushConsole();
    ::testing::internal::CaptureStdout();
  }
  std::string Take() {
    FlushConsole();
    return ::testing::internal::GetCapturedStdout();
  }
};

class ToolErrorHandlerTest : public ::testing::Test {
 protected:
  void TearDown() override { CloseAllFiles(); }
};

// A tool's run from main() to its exit status, with the tools' handler.
using ToolRunTest = ToolErrorHandlerTest;

TEST_F(ToolErrorHandlerTest, Lines) {
  struct Case {
    int number;
    const char* line;
  };
  const Case cases[] = {
      {kFileNotFound, "Input File Not Found\r\n"}, {kBadFileName, "Error 64  Ocurred\r\n"},
      {kOverflow, "Error 6  Ocurred\r\n"},         {kSubscriptOutOfRange, "Error 9  Ocurred\r\n"},
      {kPathNotFound, "Error 76  Ocurred\r\n"},
  };
  ToolErrorHandler handler;
  for (const Case& c : cases) {
    ConsoleCapture capture;
    EXPECT_EQ(handler.Report(NumberedError(c.number)), kStatusError);
    EXPECT_EQ(capture.Take(), c.line);
  }
}

// The request the last body saw.
std::string seen_request;

// What ReportError prints for error `number` now: the report of the handler
// in force, or the one without a handler.
std::string ReportNow(int number) {
  ConsoleCapture capture;
  ReportError(NumberedError(number));
  return capture.Take();
}

// Each run ends the same way, and a handler the body put in force is removed
// with the run: the next run starts with none.
TEST_F(ToolRunTest, RunMainEndsEveryPathTheSameWay) {
  static ToolErrorHandler handler;
  struct Case {
    const char* what;
    int (*body)(std::string_view);
    int status;
    const char* out;  // null: the report without a handler of error `unhandled`
    int unhandled = 0;
  };
  const Case cases[] = {
      {"normal end", [](std::string_view) { return kStatusSuccess; }, kStatusSuccess, ""},
      {"check line", [](std::string_view) -> int { EndWithCheckLine("No Input Files Found."); },
       kStatusCheckLine, "No Input Files Found.\r\n"},
      {"error under the tools' handler",
       [](std::string_view) -> int {
         InstallErrorHandler(&handler);
         RaiseError(kFileNotFound);
       },
       kStatusError, "Input File Not Found\r\n"},
      {"error 64 under the tools' handler",
       [](std::string_view) -> int {
         InstallErrorHandler(&handler);
         RaiseError(kBadFileName);
       },
       kStatusError, "Error 64  Ocurred\r\n"},
      {"error before any handler",
       [](std::string_view) -> int { RaiseError(kSubscriptOutOfRange); }, kStatusError, nullptr,
       kSubscriptOutOfRange},
      {"out of memory", [](std::string_view) -> int { throw std::bad_alloc(); }, kStatusError,
       nullptr, kOutOfMemory},
      {"foreign failure", [](std::string_view) -> int { throw std::runtime_error("boom"); },
       kStatusError, "Error: boom\r\n"},
      {"a status of the body's own", [](std::string_view) { return kStatusNoConnection; },
       kStatusNoConnection, ""},
  };
  const char* argv[] = {"tool", "WORDS.CNT", "/F"};
  for (const Case& c : cases) {
    ConsoleCapture capture;
    EXPECT_EQ(RunMain(*ToolTable("cntstat"), 3, argv, c.body), c.status) << c.what;
    const std::string out = capture.Take();
    std::string without_handler;
    {
      ConsoleCapture report;
      ReportWithoutHandler(NumberedError(kSubscriptOutOfRange));
      without_handler = report.Take();
    }
    EXPECT_EQ(ReportNow(kSubscriptOutOfRange), without_handler) << c.what;
    std::string expected;
    if (c.out != nullptr) {
      expected = c.out;
    } else {
      ConsoleCapture report;
      ReportWithoutHandler(NumberedError(c.unhandled));
      expected = report.Take();
    }
    EXPECT_EQ(out, expected) << c.what;
  }
}

int SeeRequest(std::string_view request) {
  seen_request = request;
  return kStatusSuccess;
}

TEST_F(ToolRunTest, RunMainTakesTheCommandTail) {
  const char* argv[] = {"tool", "A.CNT", "B.CNT", "/OUT.CNT"};
  EXPECT_EQ(RunMain(*ToolTable("cntstat"), 4, argv, SeeRequest), kStatusSuccess);
  EXPECT_EQ(seen_request, "A.CNT B.CNT /OUT.CNT");
  const char* none[] = {"tool"};
  RunMain(*ToolTable("cntstat"), 1, none, SeeRequest);
  EXPECT_EQ(seen_request, "");
}

// A handler in force before a run is again in force after it, whatever the
// run installed.
TEST_F(ToolRunTest, RunMainGivesBackTheHandlerBeforeIt) {
  struct OuterHandler : ErrorHandler {
    int Report(const NumberedError&) override { return 42; }
  } outer;
  const ErrorHandlerScope scope(&outer);
  const char* argv[] = {"tool"};
  static ToolErrorHandler inner;
  ConsoleCapture capture;
  EXPECT_EQ(RunMain(*ToolTable("cntstat"), 1, argv,
                    [](std::string_view) -> int {
                      InstallErrorHandler(&inner);
                      RaiseError(kBadFileName);
                    }),
            kStatusError);
  EXPECT_EQ(capture.Take(), "Error 64  Ocurred\r\n");
  EXPECT_EQ(ReportError(NumberedError(kBadFileName)), 42);
}

// Every file is closed when the tool ends, and one still being written when
// it failed leaves nothing behind.
TEST_F(ToolRunTest, RunMainClosesAllFiles) {
  const testing::Folder dir;
  dir.Put({{"IN.CNT", "A, 1\r\n"}});
  static std::string input;
  static std::string output;
  input = dir.path() + "/IN.CNT";
  output = dir.path() + "/OUT.CNT";

  const char* argv[] = {"tool"};
  static ToolErrorHandler handler;
  ConsoleCapture capture;
  EXPECT_EQ(RunMain(*ToolTable("cntstat"), 1, argv,
                    [](std::string_view) -> int {
                      InstallErrorHandler(&handler);
                      OpenFile(1, input, FileMode::Reading);
                      OpenFile(2, output, FileMode::Writing);
                      PrintText(2, "half");
                      RaiseError(kDiskFull);
                    }),
            kStatusError);
  EXPECT_EQ(capture.Take(), "Error 61  Ocurred\r\n");
  OpenFile(1, input, FileMode::Reading);  // free again: no error 55
  CloseFile(1);
  EXPECT_EQ(dir.List(), (testing::Files{{"IN.CNT", "A, 1\r\n"}}));
}

// "--help" and "--version" answer only as the whole command tail; anything
// else reaches the tool's body as usual.
TEST_F(ToolRunTest, RunMainAnswersHelpAndVersion) {
  struct Case {
    std::vector<const char*> argv;
    std::string out;
    const char* request;  // what the body sees, or nullptr when it must not run
  };
  const Case cases[] = {
      {{"tool", "--help"}, UsageText(*ToolTable("cntsort")), nullptr},
      {{"tool", "--version"}, VersionText("cntsort"), nullptr},
      {{"tool", "--help", "/F"}, "", "--help /F"},
      {{"tool", "./--help"}, "", "./--help"},
  };
  for (const Case& c : cases) {
    seen_request = "(not run)";
    ConsoleCapture capture;
    EXPECT_EQ(
        RunMain(*ToolTable("cntsort"), static_cast<int>(c.argv.size()), c.argv.data(), SeeRequest),
        kStatusSuccess);
    EXPECT_EQ(capture.Take(), c.out);
    EXPECT_EQ(seen_request, c.request ? c.request : "(not run)");
  }
}

}  // namespace
}  // namespace qm
