/*
 * Runs a program in a forked child and collects what it wrote and how it ended. StartProgram opens
 * the input and streams and builds the argument arrays, then forks; the child sets up its
 * descriptors, limits and user in ExecChild and execs, while the parent keeps only the reading
 * ends of the captures. FinishProgram drains those ends together and then waits for the child,
 * unless the caller has already done so. Setup that fails in the child shows as exit status 126, a
 * failed exec as 127.
 */
#include "testing/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include <gtest/gtest.h>

#include "testing/testing.h"

namespace qm::testing {
namespace {

// An ignored signal stays ignored across exec, so the child puts these back to default before it
// applies the command's own choice.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGXFSZ};

// Below this every descriptor but 0, 1 and 2 is closed in the child, so a
// limit on descriptors counts from 3.
constexpr int kDescriptorsToClose = 4096;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Leaves -1 behind, so a second call on the same variable closes nothing.
void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The descriptors the child takes as one standard stream: `child` it gets
// (-1: this process's own), `parent` this process reads (-1: none).
struct StreamEnds {
  int child = -1;
  int parent = -1;
};

StreamEnds OpenStream(const Stream& stream) {
  StreamEnds ends;
  int pipe_ends[2];
  switch (stream.kind) {
    case Stream::kInherit:
    case Stream::kClosed:
      break;
    case Stream::kFile:
      ends.child = open(stream.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (ends.child < 0) ADD_FAILURE() << stream.path << ": " << std::strerror(errno);
      break;
    case Stream::kCapture:
    case Stream::kClosedPipe:
      if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        break;
      }
      ends.child = pipe_ends[1];
      ends.parent = pipe_ends[0];
      // With no reader left before the fork, the program's first write raises SIGPIPE.
      if (stream.kind == Stream::kClosedPipe) CloseIfOpen(ends.parent);
      break;
  }
  return ends;
}

// The strings as a null-ended array of pointers into them.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  // The pointers hold only while the strings are neither changed nor destroyed.
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

bool SetLimit(int resource, long value) {
  if (value < 0) return true;
  // Soft and hard limit are equal, so an unprivileged program cannot raise its own.
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  return setrlimit(resource, &limit) == 0;
}

// In the child after fork: only async-signal-safe calls until exec.
[[noreturn]] void ExecChild(const Command& command, int in, int out, int err, char* const argv[],
                            char* const envp[]) {
  // A stream that could not be opened is -1, like one inherited or closed.
  const auto wanted = [](const Stream& stream) {
    return stream.kind != Stream::kInherit && stream.kind != Stream::kClosed;
  };
  // dup2 leaves close-on-exec off on the copy, so 0, 1 and 2 survive the exec though the originals
  // were opened with O_CLOEXEC.
  if (!command.input_closed && (in < 0 || dup2(in, 0) < 0)) _exit(126);
  if (wanted(command.out) && (out < 0 || dup2(out, 1) < 0)) _exit(126);
  if (wanted(command.err) && (err < 0 || dup2(err, 2) < 0)) _exit(126);
  if (command.input_closed) close(0);
  if (command.out.kind == Stream::kClosed) close(1);
  if (command.err.kind == Stream::kClosed) close(2);
  if (!command.folder.empty() && chdir(command.folder.c_str()) != 0) _exit(126);
  for (int fd = 3; fd < kDescriptorsToClose; ++fd) close(fd);
  for (const int s : kEndingSignals) signal(s, SIG_DFL);
  if (command.ignored_signal != 0) signal(command.ignored_signal, SIG_IGN);
  const Limits& limits = command.limits;
  // Two free descriptors give a limit of 3 + 2 = 5, and 65536 KiB give 67108864 bytes; an unset
  // value reaches SetLimit as a negative number and is skipped.
  if (!SetLimit(RLIMIT_FSIZE, limits.file_size) ||
      !SetLimit(RLIMIT_NOFILE, limits.free_descriptors < 0 ? -1 : 3L + limits.free_descriptors) ||
      !SetLimit(RLIMIT_AS, limits.address_space_kib < 0 ? -1 : limits.address_space_kib * 1024) ||
      !SetLimit(RLIMIT_NPROC, limits.processes)) {
    _exit(126);
  }
  if (command.user >= 0) {
    const auto id = static_cast<uid_t>(command.user);
    // The user id goes last: once root is given up, the groups and group id could no longer be
    // changed.
    if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) _exit(126);
  }
  if (command.traced && ptrace(PTRACE_TRACEME, 0, 0, 0) != 0) _exit(126);
  // The alarm clock outlives the exec: a program that waits too long ends
  // by SIGALRM.
  if (limits.seconds > 0) alarm(static_cast<unsigned>(limits.seconds));
  execve(argv[0], argv, envp);
  _exit(127);
}

// Reads the open descriptors of `fds` into `texts` until each ends.
void ReadToEnd(std::vector<pollfd> fds, const std::vector<std::string*>& texts) {
  char buffer[4096];
  size_t open_count = fds.size();
  while (open_count > 0) {
    // Waits without a timeout; poll passes over entries whose descriptor is negative, which is how
    // ended streams drop out.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      return;
    }
    for (size_t i = 0; i < fds.size(); ++i) {
      // A hang-up also sets revents, and the read then returns what is left, or 0 at the end.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
}

}  // namespace

StartedProgram StartProgram(const Command& command) {
  std::vector<std::string> arguments = {command.program};
  arguments.insert(arguments.end(), command.args.begin(), command.args.end());
  std::vector<std::string> environment;
  if (command.inherit_environment) environment = ChildEnvironment();
  environment.insert(environment.end(), command.env.begin(), command.env.end());
  // Built before the fork, since allocating memory in the child would not be async-signal-safe.
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);

  int in = command.input_closed ? -1 : open(command.input.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0 && !command.input_closed) {
    ADD_FAILURE() << command.input << ": " << std::strerror(errno);
  }
  StreamEnds out = OpenStream(command.out);
  StreamEnds err = OpenStream(command.err);

  StartedProgram started;
  started.start = Now();
  started.pid = fork();
  if (started.pid == 0) ExecChild(command, in, out.child, err.child, argv.data(), envp.data());
  if (started.pid < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  // The parent's copies of the writing ends must go, or the reads in FinishProgram would never
  // meet the end of the pipes.
  CloseIfOpen(in);
  CloseIfOpen(out.child);
  CloseIfOpen(err.child);
  started.out = out.parent;
  started.err = err.parent;
  return started;
}

ProgramRun FinishProgram(StartedProgram& program, std::optional<int> ended) {
  ProgramRun run;
  std::vector<pollfd> fds;
  std::vector<std::string*> texts;
  if (program.out >= 0) {
    fds.push_back({program.out, POLLIN, 0});
    texts.push_back(&run.out);
  }
  if (program.err >= 0) {
    fds.push_back({program.err, POLLIN, 0});
    texts.push_back(&run.err);
  }
  // Draining comes before waiting: a program blocked on a full pipe would not end, and the wait
  // would never return.
  ReadToEnd(fds, texts);
  CloseIfOpen(program.out);
  CloseIfOpen(program.err);
  if (!ended && program.pid < 0) return run;  // it never started
  int status = ended.value_or(0);
  // A status handed in means the child is already reaped, so there is no usage to read and
  // peak_kib stays 0.
  if (!ended) {
    rusage usage{};
    while (wait4(program.pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peak_kib = usage.ru_maxrss;
  }
  run.seconds = Now() - program.start;
  // Exit 3 gives 3; an end by SIGTERM, number 15, gives -15.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return run;
}

ProgramRun RunProgram(const Command& command) {
  StartedProgram started = StartProgram(command);
  return FinishProgram(started);
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits) {
  Command command;
  command.program = program;
  command.args = args;
  command.folder = folder;
  command.err.kind = Stream::kInherit;
  command.limits = limits;
  return RunProgram(command);
}

}  // namespace qm::testing
