// Tests of the console's observer: it sees every line whole, and standard
// output gets the same bytes with or without it.

#include "text/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text/linefiles.h"

namespace qm {
namespace {

class Lines : public console::Observer {
 public:
  void ConsoleLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// Standard output into a file while `print` runs; returns the bytes.
template <typename Print>
std::string Captured(Print print) {
  std::fflush(stdout);
  FlushConsole();
  const std::string path =
      (std::filesystem::temp_directory_path() / ("qm-observed-" + std::to_string(getpid())))
          .string();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int saved = dup(STDOUT_FILENO);
  dup2(fd, STDOUT_FILENO);
  close(fd);
  print();
  FlushConsole();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return bytes;
}

void PrintSample() {
  PrintText(Console, "Total number of words=");
  PrintNumber(Console, int16_t{12});
  EndPrintLine(Console);
  EndPrintLine(Console);  // an empty line
  PrintText(Console, "abcdef");
  PrintText(Console, "ghijk");  // broken onto a new line at a width of 10
  EndPrintLine(Console);
}

TEST(ConsoleObserverTest, SeesWholeLinesAndLeavesTheBytesAlone) {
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
  testing::SetConsoleWidth(-1);
}

}  // namespace
}  // namespace qm
