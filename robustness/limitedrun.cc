/*
 * Runs a program in a forked child and collects its output, status, time and peak memory. The
 * child sets folder, descriptors and limits before exec, so they bind the program and not the test
 * process. The parent drains the pipe before it waits, because a child blocked on a full pipe
 * would never exit.
 */
#include "robustness/limitedrun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include <gtest/gtest.h>

namespace qm::testing {

LimitedRun RunLimited(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits) {
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  // Built before the fork, since allocating memory is not async-signal-safe.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    // Only async-signal-safe calls until exec.
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, 0) < 0 || dup2(out[1], 1) < 0) _exit(126);
    // Nothing else stays open, so the limit on descriptors counts from 3.
    for (int fd = 3; fd < 4096; ++fd) close(fd);
    if (limits.file_size >= 0) {
      // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
      // instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(limits.file_size),
                         static_cast<rlim_t>(limits.file_size)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (limits.free_descriptors >= 0) {
      // The limit is one above the highest descriptor allowed: 2 free ones give 5, leaving 3 and
      // 4.
      const auto n = static_cast<rlim_t>(3 + limits.free_descriptors);
      const rlimit limit{n, n};
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held this write end, read would never report the end of the output.
  close(out[1]);
  LimitedRun run;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(out[0], buffer, sizeof buffer);
    if (got > 0) {
      run.out.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Death by SIGKILL, signal 9, gives -9.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace qm::testing
