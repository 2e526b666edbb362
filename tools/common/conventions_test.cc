/*
 * Runs the tools' error handler and RunTool inside the test process and compares the exit status
 * and the exact console text with what is expected. A body is passed to RunTool as a plain
 * function pointer, so what it needs or reports goes through static objects and the shared
 * seen_request. Console text is taken through ConsoleCapture, which must be made before the run
 * and taken after it. The handler in force and the open files are state of the whole process, so
 * the fixture resets both after each test.
 */
#include "tools/common/conventions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/errors.h"
#include "text/linefiles.h"
#include "text/usage.h"

namespace qm {
namespace {

// Captures what the console writes to standard output.
class ConsoleCapture {
 public:
  ConsoleCapture() {
    // Text still buffered from before is sent out first; otherwise it would turn up in this
    // capture.
    FlushConsole();
    ::testing::internal::CaptureStdout();
  }
  std::string Take() {
    // The console buffers its output, so it is flushed while the capture still holds; without this
    // the end of the text could be missing.
    FlushConsole();
    return ::testing::internal::GetCapturedStdout();
  }
};

// Leaves no handler in force and no file open for the next test. This matters because the handlers
// installed here are often local statics of a test, and file numbers such as 1 and 2 are used
// again.
class ConventionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    InstallErrorHandler(nullptr);
    CloseAllFiles();
  }
};

TEST_F(ConventionsTest, ToolErrorHandlerLines) {
  struct Case {
    int number;
    const char* line;
  };
  // The number is printed with a blank on each side and " Ocurred" brings its own, so 64 gives
  // "Error", " 64 ", " Ocurred": one blank before the number and two after it.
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

TEST_F(ConventionsTest, RunToolEndsEveryPathTheSameWay) {
  // Static, because a lambda that captures nothing, the only kind that converts to a function
  // pointer, can still name it.
  static ToolErrorHandler handler;
  struct Case {
    const char* what;
    void (*body)(std::string_view);
    int status;
    const char* out;  // null: the report without a handler of error `unhandled`
    int unhandled = 0;
  };
  // The cases cover each way out of a body: a plain return, a program end, a numbered error with
  // and without a handler, a std::bad_alloc that is turned into the out-of-memory error, and
  // another standard exception, whose what() text is printed after "Error: ".
  const Case cases[] = {
      {"normal end", [](std::string_view) {}, kStatusSuccess, ""},
      {"check line", [](std::string_view) { EndWithCheckLine("No Input Files Found."); },
       kStatusCheckLine, "No Input Files Found.\r\n"},
      {"error under the tools' handler",
       [](std::string_view) {
         InstallErrorHandler(&handler);
         RaiseError(kFileNotFound);
       },
       kStatusError, "Input File Not Found\r\n"},
      {"error 64 under the tools' handler",
       [](std::string_view) {
         InstallErrorHandler(&handler);
         RaiseError(kBadFileName);
       },
       kStatusError, "Error 64  Ocurred\r\n"},
      {"error before any handler", [](std::string_view) { RaiseError(kSubscriptOutOfRange); },
       kStatusError, nullptr, kSubscriptOutOfRange},
      {"out of memory", [](std::string_view) { throw std::bad_alloc(); }, kStatusError, nullptr,
       kOutOfMemory},
      {"foreign failure", [](std::string_view) { throw std::runtime_error("boom"); }, kStatusError,
       "Error: boom\r\n"},
  };
  const char* argv[] = {"tool", "WORDS.CNT", "/F"};
  for (const Case& c : cases) {
    // RunTool itself does not remove a handler that a body installed, so it is cleared before each
    // case; otherwise "error before any handler" would print the tools' line.
    InstallErrorHandler(nullptr);
    ConsoleCapture capture;
    EXPECT_EQ(RunTool("cntstat", 3, argv, c.body), c.status) << c.what;
    const std::string out = capture.Take();
    std::string expected;
    if (c.out != nullptr) {
      expected = c.out;
    } else {
      // The expected text is produced by the report itself rather than spelled out here. This
      // second capture starts only after the first was taken, since GoogleTest allows one capture
      // of standard output at a time.
      ConsoleCapture report;
      ReportWithoutHandler(NumberedError(c.unhandled));
      expected = report.Take();
    }
    EXPECT_EQ(out, expected) << c.what;
  }
}

TEST_F(ConventionsTest, RunToolTakesTheCommandTail) {
  const char* argv[] = {"tool", "A.CNT", "B.CNT", "/OUT.CNT"};
  EXPECT_EQ(RunTool("cntstat", 4, argv, [](std::string_view request) { seen_request = request; }),
            kStatusSuccess);
  // The arguments after the program name are joined by single blanks; with the program name alone
  // the request is empty.
  EXPECT_EQ(seen_request, "A.CNT B.CNT /OUT.CNT");
  const char* none[] = {"tool"};
  RunTool("cntstat", 1, none, [](std::string_view request) { seen_request = request; });
  EXPECT_EQ(seen_request, "");
}

// Every file is closed when the tool ends, and one still being written when
// it failed leaves nothing behind.
TEST_F(ConventionsTest, RunToolClosesAllFiles) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qm-conventions-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The paths are static so that the body below can use them without a capture.
  static std::string input;
  static std::string output;
  input = (dir / "IN.CNT").string();
  output = (dir / "OUT.CNT").string();
  std::ofstream(input, std::ios::binary) << "A, 1\r\n";

  const char* argv[] = {"tool"};
  static ToolErrorHandler handler;
  InstallErrorHandler(&handler);
  ConsoleCapture capture;
  EXPECT_EQ(RunTool("cntstat", 1, argv,
                    [](std::string_view) {
                      OpenFile(1, input, FileMode::Reading);
                      OpenFile(2, output, FileMode::Writing);
                      // The output file is open and partly written when the error is raised, and
                      // the body never closes it; closing is left to RunTool.
                      PrintText(2, "half");
                      RaiseError(kDiskFull);
                    }),
            kStatusError);
  EXPECT_EQ(capture.Take(), "Error 61  Ocurred\r\n");
  OpenFile(1, input, FileMode::Reading);  // free again: no error 55
  CloseFile(1);
  EXPECT_FALSE(std::filesystem::exists(output));
  // One entry, the input, may remain in the directory, so a leftover under any other name would
  // fail the test as well.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                          std::filesystem::directory_iterator()),
            1);
  std::filesystem::remove_all(dir);
}

// "--help" and "--version" answer only as the whole command tail; anything
// else reaches the tool's body as usual.
TEST_F(ConventionsTest, RunToolAnswersHelpAndVersion) {
  struct Case {
    std::vector<const char*> argv;
    std::string out;
    const char* request;  // what the body sees, or nullptr when it must not run
  };
  const Case cases[] = {
      {{"tool", "--help"}, std::string(UsageText("cntsort")), nullptr},
      {{"tool", "--version"}, std::string(VersionText("cntsort")), nullptr},
      {{"tool", "--help", "/F"}, "", "--help /F"},
      {{"tool", "./--help"}, "", "./--help"},
  };
  for (const Case& c : cases) {
    // The marker tells a body that did not run from one that ran with an empty request.
    seen_request = "(not run)";
    ConsoleCapture capture;
    EXPECT_EQ(RunTool("cntsort", static_cast<int>(c.argv.size()), c.argv.data(),
                      [](std::string_view request) { seen_request = request; }),
              kStatusSuccess);
    EXPECT_EQ(capture.Take(), c.out);
    EXPECT_EQ(seen_request, c.request ? c.request : "(not run)");
  }
}

}  // namespace
}  // namespace qm
