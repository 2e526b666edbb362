// The runner the whole-program tests start their programs with, held to
// what they rely on; the shell stands in for a program.
#include "testing/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/testing.h"

namespace qm::testing {
namespace {

Command Shell(const std::string& script) {
  Command command;
  command.program = "/bin/sh";
  command.args = {"-c", script};
  return command;
}

// Both streams are read as they come, so neither waits on the other
// however much each holds.
TEST(RunProgramTest, CapturesBothStreamsWholeAndApart) {
  const ProgramRun run = RunProgram(
      Shell("yes o | head -c 300000; yes e | head -c 200000 >&2; yes o | head -c 4; exit 3"));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out.size(), 300004u);
  EXPECT_EQ(run.out.find_first_not_of("o\n"), std::string::npos);
  EXPECT_EQ(run.err.size(), 200000u);
  EXPECT_EQ(run.err.find_first_not_of("e\n"), std::string::npos);
  EXPECT_GT(run.peak_kib, 0);
}

TEST(RunProgramTest, StartsInItsFolderWithItsInputAndEnvironment) {
  const ScratchFolder folder;
  WriteFile(folder.Path("IN"), "input bytes");
  Command command = Shell("pwd; cat; echo \"$ADDED\"");
  command.folder = folder.path();
  command.input = folder.Path("IN");
  command.env = {"ADDED=added"};
  const ProgramRun run = RunProgram(command);
  EXPECT_EQ(run.out, folder.path() + "\ninput bytesadded\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

// A descriptor of this process, left open across exec here, is closed there.
TEST(RunProgramTest, NoOtherDescriptorStaysOpen) {
  const int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 3);
  const ProgramRun run =
      RunProgram(Shell("test -e /proc/$$/fd/" + std::to_string(fd) + " && echo open"));
  close(fd);
  EXPECT_EQ(run.out, "");
}

// What the shell's ulimit `option` shows under `limits`.
std::string LimitSeen(const char* option, const Limits& limits) {
  Command command = Shell(std::string("ulimit ") + option);
  command.limits = limits;
  return RunProgram(command).out;
}

TEST(RunProgramTest, LimitsAsTheProgramSeesThem) {
  EXPECT_EQ(LimitSeen("-f", {.file_size = 4096}), "8\n");  // in blocks of 512 bytes
  EXPECT_EQ(LimitSeen("-n", {.free_descriptors = 2}), "5\n");
  EXPECT_EQ(LimitSeen("-v", {.address_space_kib = 65536}), "65536\n");
  EXPECT_EQ(LimitSeen("-f", {}), "unlimited\n");
}

// The signals that end a process are at their default action whatever this
// process does with them, unless the command ignores one.
TEST(RunProgramTest, ASignalEndsTheRunAsMinusItsNumber) {
  const sighandler_t previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(RunProgram(Shell("kill -PIPE $$; exit 5")).status, -SIGPIPE);
  signal(SIGPIPE, previous);

  Command ignoring = Shell("kill -TERM $$; exit 5");
  EXPECT_EQ(RunProgram(ignoring).status, -SIGTERM);
  ignoring.ignored_signal = SIGTERM;
  EXPECT_EQ(RunProgram(ignoring).status, 5);
}

TEST(RunProgramTest, StandardOutputToAFileOrAClosedPipe) {
  const ScratchFolder folder;
  Command command = Shell("echo written");
  command.out = {Stream::kFile, folder.Path("OUT")};
  const ProgramRun to_file = RunProgram(command);
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out, "");
  EXPECT_EQ(ReadFile(folder.Path("OUT")), "written\n");

  command.out = {Stream::kClosedPipe, ""};
  EXPECT_EQ(RunProgram(command).status, -SIGPIPE);
}

// Each standard descriptor may be closed when the program starts, and the
// others stay open.
TEST(RunProgramTest, AStandardDescriptorMayStartClosed) {
  for (const int fd : {0, 1, 2}) {
    Command command = Shell("for n in 0 1 2; do test -e /proc/$$/fd/$n || exit $((10 + n)); done");
    command.input_closed = fd == 0;
    if (fd == 1) command.out.kind = Stream::kClosed;
    if (fd == 2) command.err.kind = Stream::kClosed;
    EXPECT_EQ(RunProgram(command).status, 10 + fd);
  }
}

// A traced program stops at its exec; the end its tracer waits for is the
// run's end.
TEST(RunProgramTest, ATracedProgramStopsAtItsExec) {
  Command command = Shell("echo traced; exit 4");
  command.traced = true;
  StartedProgram started = StartProgram(command);
  int wstatus = 0;
  ASSERT_EQ(waitpid(started.pid, &wstatus, 0), started.pid);
  ASSERT_TRUE(WIFSTOPPED(wstatus));
  EXPECT_EQ(WSTOPSIG(wstatus), SIGTRAP);
  ptrace(PTRACE_CONT, started.pid, 0, 0);
  ASSERT_EQ(waitpid(started.pid, &wstatus, 0), started.pid);
  const ProgramRun run = FinishProgram(started, wstatus);
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "traced\n");
}

TEST(RunProgramTest, AProgramThatCannotBeStartedIs127) {
  Command command;
  command.program = "/nonexistent/program";
  EXPECT_EQ(RunProgram(command).status, 127);
}

}  // namespace
}  // namespace qm::testing
