#include "files/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/linefiles.h"

namespace qm {
namespace {

// Sends standard output to a file while it lives.
class CapturedOutput {
 public:
  CapturedOutput() {
    std::fflush(stdout);
    FlushConsole();
    path_ = (std::filesystem::temp_directory_path() / ("qm-console-" + std::to_string(getpid())))
                .string();
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = dup(STDOUT_FILENO);
    dup2(fd, STDOUT_FILENO);
    close(fd);
  }
  ~CapturedOutput() {
    if (saved_ >= 0) Take();
  }
  std::string Take() {
    FlushConsole();
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
    std::ifstream in(path_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path_.c_str());
    return bytes;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::SetConsoleWidth(-1); }
};

TEST_F(ConsoleTest, ItemsThatDoNotFitStartANewLine) {
  CapturedOutput output;
  testing::SetConsoleWidth(10);
  PrintText(Console, "abcdef");
  PrintText(Console, "ghijk");        // 5 do not fit the 4 left
  PrintNumber(Console, int16_t{12});  // ' 12 ' fits: 9 columns
  PrintText(Console, "xy");           // 2 do not fit the 1 left
  EndPrintLine(Console);
  PrintText(Console, "0123456789012345678901234");  // longer than a line: goes on
  PrintText(Console, "abcde");                      // fills the line exactly
  PrintText(Console, "z");                          // at the start of the next one
  EndPrintLine(Console);
  testing::SetConsoleWidth(0);  // unlimited
  PrintText(Console, std::string(300, 'u'));
  PrintText(Console, std::string(300, 'v'));
  EndPrintLine(Console);
  EXPECT_EQ(output.Take(),
            "abcdef\r\nghijk 12 \r\nxy\r\n"
            "0123456789012345678901234abcdez\r\n" +
                std::string(300, 'u') + std::string(300, 'v') + "\r\n");
}

class Lines : public console::Observer {
 public:
  void ConsoleLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

void PrintSample() {
  PrintText(Console, "Total number of words=");
  PrintNumber(Console, int16_t{12});
  EndPrintLine(Console);
  EndPrintLine(Console);  // an empty line
  PrintText(Console, "abcdef");
  PrintText(Console, "ghijk");  // broken onto a new line at a width of 10
  EndPrintLine(Console);
}

std::string Captured(void (*print)()) {
  CapturedOutput output;
  print();
  return output.Take();
}

// The observer sees every line whole, and standard output gets the same
// bytes with or without it.
TEST_F(ConsoleTest, ObserverSeesWholeLinesAndLeavesTheBytesAlone) {
  for (int width : {0, 10}) {
    SCOPED_TRACE(width);
    testing::SetConsoleWidth(width);
    const std::string unobserved = Captured(PrintSample);
    Lines seen;
    console::SetObserver(&seen);
    const std::string observed = Captured(PrintSample);
    console::SetObserver(nullptr);
    EXPECT_EQ(observed, unobserved);
    EXPECT_EQ(seen.lines,
              (std::vector<std::string>{"Total number of words= 12 ", "", "abcdefghijk"}));
    // Once removed it hears nothing more.
    Captured(PrintSample);
    EXPECT_EQ(seen.lines.size(), 3u);
  }
}

}  // namespace
}  // namespace qm
