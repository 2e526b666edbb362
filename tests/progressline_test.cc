// cntwords' progress line as a user sees it: into a file its last update is
// the whole input, and on a terminal an interrupt that ends the run takes
// the line away, as the end of a run does.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "testing/programs.h"

namespace qm::testing {
namespace {

// A text of `bytes` bytes: words of four letters and a blank.
std::string Text(size_t bytes) {
  std::string text;
  text.reserve(bytes);
  while (text.size() < bytes) text += "word ";
  text.resize(bytes);
  return text;
}

TEST(ProgressLineTest, IntoAFileItEndsWithTheWholeInput) {
  const Folder folder;
  folder.Put({{"T.TXT", Text(5'000'000)}});
  Command command;
  command.program = CNTWORDS_PATH;
  command.args = {"--progress", "T.TXT"};
  command.folder = folder.path();
  const ProgramRun run = RunProgram(command);
  EXPECT_EQ(run.status, 0);
  ASSERT_TRUE(run.err.ends_with("\n")) << run.err;
  const std::string last = run.err.substr(run.err.rfind('\r') + 1);
  EXPECT_TRUE(last.starts_with("cntwords: 5.0 of 5.0 MB, ")) << run.err;
}

// The terminal's side of a pseudo-terminal.
class Terminal {
 public:
  Terminal() : fd_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (fd_ >= 0 && (grantpt(fd_) != 0 || unlockpt(fd_) != 0)) Close();
  }
  ~Terminal() { Close(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int fd() const { return fd_; }
  std::string device() const { return ptsname(fd_); }

  // Adds what the terminal was sent to `screen`; false once nothing more
  // can come.
  bool Read(std::string& screen) {
    char bytes[4096];
    const ssize_t n = read(fd_, bytes, sizeof bytes);
    if (n <= 0) return false;
    screen.append(bytes, static_cast<size_t>(n));
    return true;
  }

 private:
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  int fd_;
};

TEST(ProgressLineTest, AnInterruptOnATerminalTakesTheLineAway) {
  Terminal terminal;
  ASSERT_GE(terminal.fd(), 0);
  int input[2];
  ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
  const std::string device = terminal.device();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard input the pipe, standard error the terminal.
    const int err = open(device.c_str(), O_RDWR | O_NOCTTY);
    const int out = open("/dev/null", O_WRONLY);
    if (err < 0 || out < 0 || dup2(input[0], 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
      _exit(126);
    }
    execl(CNTWORDS_PATH, CNTWORDS_PATH, "--progress", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(input[0]);
  fcntl(input[1], F_SETFL, O_NONBLOCK);

  // The text is fed until the line is on the screen, then the run is
  // interrupted.
  const std::string text = Text(1 << 20);
  std::string screen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (screen.find("cntwords: ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    pollfd fds[] = {{terminal.fd(), POLLIN, 0}, {input[1], POLLOUT, 0}};
    poll(fds, 2, 100);
    if ((fds[0].revents & POLLIN) != 0) terminal.Read(screen);
    if ((fds[1].revents & POLLOUT) != 0) {
      const ssize_t written = write(input[1], text.data(), text.size());
      static_cast<void>(written);
    }
  }
  ASSERT_NE(screen.find("cntwords: "), std::string::npos) << "no progress line";
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(input[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  pollfd rest{terminal.fd(), POLLIN, 0};
  while (poll(&rest, 1, 200) > 0 && terminal.Read(screen)) {
  }
  EXPECT_TRUE(screen.ends_with("\r\x1b[K"))
      << screen.substr(screen.size() - std::min<size_t>(screen.size(), 40));
}

}  // namespace
}  // namespace qm::testing
