// The built programs as processes meet the conditions of a process: signals
// from outside (sent while a temporary is being written: the program is
// traced and the signal is sent at its first write to a temporary), the
// file-size limit with SIGXFSZ at its default action, standard output on a
// full device or a closed pipe, and memory limits from the floor upwards.
// After each run the folder must hold exactly what it should: the old files
// byte for byte, nothing partial, no temporary.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testing/programs.h"

namespace qm::testing {
namespace {

constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// A program's run: the command, quillmere's script, and how it is traced.
struct Launch {
  Command command;
  std::string script;           // quillmere's script (QLM_SCRIPT); "" for a tool
  int signal_at_temporary = 0;  // sent at the first write to a temporary
  bool watch_exec = false;      // tell whether the program's own code started
};

struct Outcome {
  ProgramRun run;
  bool temporary_written = false;  // the signal was sent while one was written
  bool loaded = true;              // with watch_exec: its own code started
};

// Whether descriptor `fd` of process `pid` is a file in `folder`.  The
// programs write a file there only through a temporary beside it, so that
// is a temporary.
bool IsFileIn(pid_t pid, unsigned long long fd, const std::string& folder) {
  const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  char target[4096] = {};
  const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
  return n > 0 && std::string_view(target).starts_with(folder + "/");
}

// Lets the traced child run until it enters a write to a temporary, sends
// `signal_number` then and lets it go; false when it ended before.
bool SignalAtTemporaryWrite(pid_t pid, int signal_number, const std::string& folder, int& wstatus) {
  if (waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return false;  // at exec
  ptrace(PTRACE_SETOPTIONS, pid, 0, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int pass = 0;  // a signal of the child's own, passed on
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, pid, 0, pass) != 0) return false;
    if (waitpid(pid, &wstatus, 0) != pid) return false;
    if (WIFEXITED(wstatus) || WIFSIGNALED(wstatus)) return false;
    pass = 0;
    if (WSTOPSIG(wstatus) != (SIGTRAP | 0x80)) {
      pass = WSTOPSIG(wstatus);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY || info.entry.nr != SYS_write ||
        !IsFileIn(pid, info.entry.args[0], folder)) {
      continue;
    }
    kill(pid, signal_number);
    ptrace(PTRACE_DETACH, pid, 0, 0);
    return true;
  }
}

// The traced child, stopped after its exec, runs until the program's own
// entry point and is let go there: true.  False when the dynamic loader
// failed before (it could not map the libraries, or crashed doing so);
// `wstatus` then tells how the process ended.
bool RunToEntry(pid_t pid, int& wstatus) {
  // A stopped child that is not where it should be goes on untraced, with
  // the signal it stopped for.
  auto let_go = [&]() {
    if (WIFSTOPPED(wstatus)) {
      const int pending = WSTOPSIG(wstatus) == SIGTRAP ? 0 : WSTOPSIG(wstatus);
      ptrace(PTRACE_DETACH, pid, 0, pending);
      wstatus = -1;
    }
    return false;
  };
  if (waitpid(pid, &wstatus, 0) != pid) return false;
  // An exec that fails after the old image is gone stops with SIGSEGV.
  if (!WIFSTOPPED(wstatus) || WSTOPSIG(wstatus) != SIGTRAP) return let_go();
  ptrace(PTRACE_SETOPTIONS, pid, 0, PTRACE_O_EXITKILL);
  unsigned long entry = 0;
  std::ifstream auxv("/proc/" + std::to_string(pid) + "/auxv", std::ios::binary);
  for (unsigned long pair[2]; auxv.read(reinterpret_cast<char*>(pair), sizeof pair);) {
    if (pair[0] == AT_ENTRY) entry = pair[1];
  }
  errno = 0;
  const long original = ptrace(PTRACE_PEEKTEXT, pid, entry, 0);
  if (entry == 0 || errno != 0) return let_go();
  const long trap = static_cast<long>((static_cast<unsigned long>(original) & ~0xFFul) | 0xCCul);
  if (ptrace(PTRACE_POKETEXT, pid, entry, trap) != 0) return let_go();
  int pass = 0;
  user_regs_struct registers{};
  for (;;) {
    ptrace(PTRACE_CONT, pid, 0, pass);
    if (waitpid(pid, &wstatus, 0) != pid || !WIFSTOPPED(wstatus)) return false;
    pass = WSTOPSIG(wstatus);
    ptrace(PTRACE_GETREGS, pid, 0, &registers);
    if (pass == SIGTRAP && registers.rip == entry + 1) break;
  }
  ptrace(PTRACE_POKETEXT, pid, entry, original);
  registers.rip = entry;
  ptrace(PTRACE_SETREGS, pid, 0, &registers);
  ptrace(PTRACE_DETACH, pid, 0, 0);
  return true;
}

Launch LaunchOf(const std::string& program, const std::vector<std::string>& args,
                const std::string& script = "") {
  Launch launch;
  launch.command.program = program;
  launch.command.args = args;
  launch.script = script;
  return launch;
}

// The wait status of the end a tracer saw, if it saw one.
std::optional<int> EndSeen(int wstatus) {
  if (wstatus == -1 || (!WIFEXITED(wstatus) && !WIFSIGNALED(wstatus))) return std::nullopt;
  return wstatus;
}

Outcome RunLaunch(const Launch& launch, const Folder& folder) {
  const Folder logs;
  Command command = launch.command;
  command.folder = folder.path();
  if (!launch.script.empty()) {
    const std::string script_path = logs.path() + "/script";
    std::ofstream(script_path, std::ios::binary) << launch.script;
    command.env.insert(command.env.begin(), "QLM_SCRIPT=" + script_path);
  }
  command.traced = launch.signal_at_temporary != 0 || launch.watch_exec;
  StartedProgram started = StartProgram(command);
  Outcome outcome;
  int wstatus = -1;
  if (launch.signal_at_temporary != 0) {
    char* real = realpath(folder.path().c_str(), nullptr);
    outcome.temporary_written =
        SignalAtTemporaryWrite(started.pid, launch.signal_at_temporary, real ? real : "", wstatus);
    std::free(real);
  } else if (launch.watch_exec) {
    outcome.loaded = RunToEntry(started.pid, wstatus);
    if (outcome.loaded) wstatus = -1;  // it runs on untraced
  }
  outcome.run = FinishProgram(started, EndSeen(wstatus));
  return outcome;
}

// A text of n different words, ten to a line.
std::string Text(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    std::string word;
    for (int k = i; word.size() < 4; k /= 26) word += static_cast<char>('a' + k % 26);
    text += word;
    text += (i % 10 == 9) ? "\r\n" : " ";
  }
  return text;
}

// What each program does when it writes a file, and the files it works on.
struct Work {
  const char* name;
  std::string program;
  std::vector<std::string> args;
  std::string script;  // for quillmere
  Files before;
  // What a run stopped at its first write leaves: the files as they were
  // (cntsort keeps its backup only once the sorted file is whole).
  Files after_failure;
};

// quillmere counts T.TXT, then sorts the count file.
const char kCountScript[] = "menu 100\nfile T.TXT\nok\nmenu 200\nclose\nyes\n";

std::vector<Work> Works() {
  const std::string old_count = "OLD, 1\r\n";
  return {
      {"cntcount",
       CNTCOUNT_PATH,
       {"T.TXT"},
       "",
       {{"T.TXT", Text(3000)}, {"T.CNT", old_count}},
       {{"T.TXT", Text(3000)}, {"T.CNT", old_count}}},
      {"cntmerge",
       CNTMERGE_PATH,
       {"A.CNT", "B.CNT", "/A.CNT"},
       "",
       {{"A.CNT", FallingEntries(3000)}, {"B.CNT", "X, 1\r\n"}},
       {{"A.CNT", FallingEntries(3000)}, {"B.CNT", "X, 1\r\n"}}},
      {"cntsort",
       CNTSORT_PATH,
       {"W.CNT", "/A"},
       "",
       {{"W.CNT", FallingEntries(3000)}},
       // The backup is made only once the sorted file is whole.
       {{"W.CNT", FallingEntries(3000)}}},
      {"quillmere",
       QUILLMERE_PATH,
       {},
       kCountScript,
       {{"T.TXT", Text(3000)}, {"T.CNT", old_count}},
       {{"T.TXT", Text(3000)}, {"T.CNT", old_count}}},
  };
}

TEST(ProcessTest, EverySignalThatEndsAProgramRemovesItsTemporaries) {
  for (const Work& work : Works()) {
    for (int signal_number : kEndingSignals) {
      SCOPED_TRACE(std::string(work.name) + " " + strsignal(signal_number));
      Folder folder;
      folder.Put(work.before);
      Launch launch = LaunchOf(work.program, work.args, work.script);
      launch.signal_at_temporary = signal_number;
      const Outcome outcome = RunLaunch(launch, folder);
      EXPECT_TRUE(outcome.temporary_written);
      EXPECT_EQ(outcome.run.status, -signal_number);
      EXPECT_EQ(folder.List(), work.after_failure);
    }
  }
}

// A signal ignored when the program starts stays ignored: the run ends as
// it would have without it.
TEST(ProcessTest, ASignalIgnoredAtStartStaysIgnored) {
  for (int signal_number : {SIGHUP, SIGINT, SIGTERM, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal_number));
    Folder folder;
    folder.Put({{"W.CNT", "B, 1\r\nA, 2\r\n"}});
    Launch launch = LaunchOf(CNTSORT_PATH, {"W.CNT", "/A"});
    launch.command.ignored_signal = signal_number;
    launch.signal_at_temporary = signal_number;
    const Outcome outcome = RunLaunch(launch, folder);
    EXPECT_TRUE(outcome.temporary_written);
    EXPECT_EQ(outcome.run.status, 0);
    EXPECT_EQ(folder.List(),
              (Files{{"W.BNT", "B, 1\r\nA, 2\r\n"}, {"W.CNT", "A, 2 \r\nB, 1 \r\n"}}));
  }
}

// Under the file-size limit, with SIGXFSZ at its default action, a file
// that does not fit is error 61 and leaves the old files as they were.
TEST(ProcessTest, TheFileSizeLimitIsError61) {
  for (const Work& work : Works()) {
    SCOPED_TRACE(work.name);
    Folder folder;
    folder.Put(work.before);
    Launch launch = LaunchOf(work.program, work.args, work.script);
    launch.command.limits.file_size = 4096;
    const Outcome outcome = RunLaunch(launch, folder);
    if (work.script.empty()) {
      EXPECT_EQ(outcome.run.out, "Error 61  Ocurred\r\n");
      EXPECT_EQ(outcome.run.status, 2);
    } else {
      // quillmere's count: the error line, then the Error Box, which the
      // script does not answer.
      EXPECT_EQ(outcome.run.out, "Error 61  Occurred\r\n");
      EXPECT_NE(outcome.run.err.find("\"Error Box\""), std::string::npos) << outcome.run.err;
      EXPECT_EQ(outcome.run.status, 4);
    }
    EXPECT_EQ(folder.List(), work.after_failure);
  }
}

// Standard output on a full device: one line on standard error, status 2,
// and the files as the work left them.
TEST(ProcessTest, AFailedWriteOfStandardOutputIsReported) {
  const std::string words = "B, 1\r\nA, 2\r\n";
  const std::string counted = "A, 1\r\nB, 2\r\n";
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    std::string script;
    Files before;
    std::string err;
    Files after;
  };
  const Case cases[] = {
      {"totals",
       CNTSTAT_PATH,
       {"W.CNT"},
       "",
       {{"W.CNT", words}},
       "cntstat: write error: No space left on device\n",
       {{"W.CNT", words}}},
      {"count: the count file is complete",
       CNTCOUNT_PATH,
       {"T.TXT"},
       "",
       {{"T.TXT", "b a b\r\n"}},
       "cntcount: write error: No space left on device\n",
       {{"T.TXT", "b a b\r\n"}, {"T.CNT", counted}}},
      {"sort: the missing file's line",
       CNTSORT_PATH,
       {"NONE.CNT"},
       "",
       {},
       "cntsort: write error: No space left on device\n",
       {}},
      {"merge: a check line",
       CNTMERGE_PATH,
       {"/OUT.CNT"},
       "",
       {},
       "cntmerge: write error: No space left on device\n",
       {}},
      {"usage",
       CNTSORT_PATH,
       {"--help"},
       "",
       {},
       "cntsort: write error: No space left on device\n",
       {}},
      // The console is written out before the exit question, which is then
      // never asked: the script counterpart reports its answer unused.
      {"quillmere's console",
       QUILLMERE_PATH,
       {},
       "menu 100\nfile T.TXT\nok\nclose\nyes\n",
       {{"T.TXT", "b a b\r\n"}},
       "script line 5: 1 step left unused when the program ended\n"
       "quillmere: write error: No space left on device\n",
       {{"T.TXT", "b a b\r\n"}, {"T.CNT", counted}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.Put(c.before);
    Launch launch = LaunchOf(c.program, c.args, c.script);
    launch.command.out = {Stream::kFile, "/dev/full"};
    const Outcome outcome = RunLaunch(launch, folder);
    EXPECT_EQ(outcome.run.status, 2);
    EXPECT_EQ(outcome.run.err, c.err);
    EXPECT_EQ(folder.List(), c.after);
  }
}

// A closed pipe on standard output ends the program by SIGPIPE, as shells
// expect, once the count file is complete.
TEST(ProcessTest, AClosedPipeEndsTheProgramBySigpipe) {
  Folder folder;
  folder.Put({{"T.TXT", "b a b\r\n"}});
  Launch launch = LaunchOf(CNTCOUNT_PATH, {"T.TXT"});
  launch.command.out.kind = Stream::kClosedPipe;
  const Outcome outcome = RunLaunch(launch, folder);
  EXPECT_EQ(outcome.run.status, -SIGPIPE);
  EXPECT_EQ(outcome.run.err, "");
  EXPECT_EQ(folder.List(), (Files{{"T.TXT", "b a b\r\n"}, {"T.CNT", "A, 1\r\nB, 2\r\n"}}));
}

// A standard descriptor closed at the start is never another file: the null
// device takes its place.  Reading a closed standard input or writing a
// closed standard output is an error of one line and status 2, with nothing
// written; what would go to a closed standard error is lost.  The files stay
// as they were.
TEST(ProcessTest, AClosedStandardDescriptorIsNeverAnotherFile) {
  const std::string totals = "Total number of words=  3 \r\nNumber of different words=  2 \r\n";
  const char view[] = "menu 600\nfile W.CNT\nok\nmenu 500\nyes\n";
  struct Case {
    const char* name;
    int closed;  // the descriptor closed at the start
    std::string program;
    std::vector<std::string> args;
    std::string script;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"cntstat reads no standard input", 0, CNTSTAT_PATH, {"W.CNT"}, "", totals, "", 0},
      {"cntstat's totals",
       1,
       CNTSTAT_PATH,
       {"W.CNT"},
       "",
       "",
       "cntstat: write error: Bad file descriptor\n",
       2},
      {"cntstat writes no standard error", 2, CNTSTAT_PATH, {"W.CNT"}, "", totals, "", 0},
      {"cntwords reading a file and then standard input",
       0,
       CNTWORDS_PATH,
       {"A.TXT", "-"},
       "",
       "",
       "cntwords: standard input: Bad file descriptor\n",
       2},
      {"cntwords reading standard input for -o",
       0,
       CNTWORDS_PATH,
       {"-o", "OUT.CNT"},
       "",
       "",
       "cntwords: standard input: Bad file descriptor\n",
       2},
      {"cntwords's result",
       1,
       CNTWORDS_PATH,
       {"A.TXT"},
       "",
       "",
       "cntwords: standard output: Bad file descriptor\n",
       2},
      {"cntwords reporting a missing file",
       2,
       CNTWORDS_PATH,
       {"-o", "OUT.CNT", "A.TXT", "missing"},
       "",
       "",
       "",
       2},
      {"quillmere reads no standard input", 0, QUILLMERE_PATH, {}, view, totals, "", 0},
      // The console is written out when the view's box is shown, which the
      // failure ends: the script counterpart reports the steps unused.
      {"quillmere's console",
       1,
       QUILLMERE_PATH,
       {},
       view,
       "",
       "script line 3: 3 steps left unused when the program ended\n"
       "quillmere: write error: Bad file descriptor\n",
       2},
      {"quillmere reporting a script error",
       2,
       QUILLMERE_PATH,
       {},
       "menu 600\nfile W.CNT\nok\nmenu 500\nno\n",
       totals,
       "",
       4},
  };
  const Files before = {
      {"A.TXT", "b a b\r\n"}, {"W.CNT", "B, 1\r\nA, 2\r\n"}, {"OUT.CNT", "OLD, 1\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", descriptor " + std::to_string(c.closed) + " closed");
    Folder folder;
    folder.Put(before);
    Launch launch = LaunchOf(c.program, c.args, c.script);
    launch.command.input_closed = c.closed == 0;
    if (c.closed == 1) launch.command.out.kind = Stream::kClosed;
    if (c.closed == 2) launch.command.err.kind = Stream::kClosed;
    const Outcome outcome = RunLaunch(launch, folder);
    EXPECT_EQ(outcome.run.status, c.status);
    EXPECT_EQ(outcome.run.out, c.out);
    EXPECT_EQ(outcome.run.err, c.err);
    EXPECT_EQ(folder.List(), before);
  }
}

// From too little memory to load the program up to plenty: every run that
// gets past the dynamic loader ends with a status of its own (error 7 when
// memory runs out), never by a signal, and never leaves a temporary.  The
// sanitizers' run-time reserves far more address space than any of these
// limits.
TEST(ProcessTest, TheMemoryFloorNeverEndsAProgramBySignal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "the sanitizer run-time needs address space beyond these limits";
#endif
  std::vector<Work> works = Works();
  works.push_back({"cntstat",
                   CNTSTAT_PATH,
                   {"W.CNT"},
                   "",
                   {{"W.CNT", FallingEntries(3000)}},
                   {{"W.CNT", FallingEntries(3000)}}});
  for (const Work& work : works) {
    Folder folder;
    folder.Put(work.before);
    int out_of_memory = 0;  // runs that met error 7
    for (long kib = 2048; kib <= 9216; kib += 16) {
      SCOPED_TRACE(std::string(work.name) + " at " + std::to_string(kib) + " KiB");
      Launch launch = LaunchOf(work.program, work.args, work.script);
      launch.command.limits.address_space_kib = kib;
      launch.watch_exec = true;
      const Outcome outcome = RunLaunch(launch, folder);
      if (!outcome.loaded) continue;
      ASSERT_GE(outcome.run.status, 0) << outcome.run.out << outcome.run.err;
      ASSERT_LE(outcome.run.status, 128) << outcome.run.out << outcome.run.err;
      if (outcome.run.out.find("Error 7 ") != std::string::npos) {
        ++out_of_memory;
        if (work.script.empty()) {
          EXPECT_EQ(outcome.run.status, 2);
        }
      }
      // Only the files there were, and a backup the run may have made.
      for (const auto& [name, bytes] : folder.List()) {
        ASSERT_TRUE(work.before.count(name) == 1 || name.ends_with(".BNT")) << name;
      }
    }
    EXPECT_GT(out_of_memory, 0) << work.name;
  }
}

// quillmere takes its script only from a regular file and writes its
// transcript only where it can, and never over the script: otherwise it
// ends at once with status 3 and one line on standard error, and the files
// stay as they were.
TEST(ProcessTest, QuillmereRefusesScriptsAndTranscriptsItCannotUse) {
  struct Case {
    const char* name;
    std::string script;
    std::string transcript;
  };
  const Case cases[] = {
      {"a directory as the script", "D", ""},
      {"the zero device as the script", "/dev/zero", ""},
      {"a FIFO as the script", "F", ""},
      {"the transcript on a full device", "S.QLS", "/dev/full"},
      {"the transcript naming the script", "S.QLS", "S.QLS"},
      {"the transcript naming the script another way", "S.QLS", "D/../S.QLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const Files before = {{"D/", ""}, {"S.QLS", "menu 100\ncancel\nclose\nyes\n"}};
    folder.Put(before);
    ASSERT_EQ(mkfifo((folder.path() + "/F").c_str(), 0600), 0);
    Launch launch = LaunchOf(QUILLMERE_PATH, {});
    launch.command.env = {"QLM_SCRIPT=" + c.script};
    if (!c.transcript.empty()) launch.command.env.push_back("QLM_TRANSCRIPT=" + c.transcript);
    const Outcome outcome = RunLaunch(launch, folder);
    EXPECT_EQ(outcome.run.status, 3);
    EXPECT_EQ(outcome.run.err.rfind("quillmere: ", 0), 0u) << outcome.run.err;
    EXPECT_EQ(std::count(outcome.run.err.begin(), outcome.run.err.end(), '\n'), 1)
        << outcome.run.err;
    struct stat fifo;
    EXPECT_EQ(lstat((folder.path() + "/F").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    unlink((folder.path() + "/F").c_str());  // a FIFO cannot be listed with its bytes
    EXPECT_EQ(folder.List(), before);
  }
}

// The entries of `folder` whose names begin with a dot: temporaries left.
std::vector<std::string> HiddenEntries(const Folder& folder) {
  std::vector<std::string> hidden;
  for (const auto& [name, bytes] : folder.List()) {
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

// The inode of `path`, 0 when there is none.
ino_t InodeOf(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// SIGKILL, which no program can hold back, at random moments of sorts: the
// file is always the old one or the sorted one, whole, and so is the
// backup.  A new file gets its name only in the instant before its rename,
// so a hidden temporary is left (whole) only by the few kills that land in
// that instant, far fewer than when a temporary had its name from its first
// byte; and the backup is a hard link to the file only if the kill lands
// between the two renames that end the sort.  A sort that ends by itself
// leaves a backup of its own.
TEST(ProcessTest, KilledSortsLeaveWholeFilesAndRarelyATemporary) {
  const std::string words = FallingEntries(3000);
  std::string sorted;
  for (int i = 1; i <= 3000; ++i) {
    std::string word = std::to_string(100000 + i);
    word[0] = 'W';
    sorted += word + ", 1 \r\n";
  }
  Command command;
  command.program = CNTSORT_PATH;
  command.args = {"W.CNT", "/A"};
  // The kills are spread over the time a whole run takes, and a bit beyond.
  double whole = 0;
  for (int run = 0; run < 3; ++run) {
    Folder folder;
    folder.Put({{"W.CNT", words}, {"W.BNT", "OLD, 1\r\n"}});
    command.folder = folder.path();
    whole = std::max(whole, RunProgram(command).seconds);
  }
  const auto latest = static_cast<useconds_t>(whole * 1.2e6);
  std::mt19937 random(20270102);
  int killed = 0;
  int left = 0;
  int shared = 0;
  for (int run = 0; run < 300; ++run) {
    Folder folder;
    folder.Put({{"W.CNT", words}, {"W.BNT", "OLD, 1\r\n"}});
    command.folder = folder.path();
    StartedProgram started = StartProgram(command);
    usleep(std::uniform_int_distribution<useconds_t>(0, latest)(random));
    kill(started.pid, SIGKILL);
    const ProgramRun ended = FinishProgram(started);
    const Files after = folder.List();
    const std::string& file = after.at("W.CNT");
    const std::string& backup = after.at("W.BNT");
    EXPECT_TRUE(file == words || file == sorted) << run;
    EXPECT_TRUE(backup == words || backup == "OLD, 1\r\n") << run;
    const bool one_file = InodeOf(folder.Path("W.BNT")) == InodeOf(folder.Path("W.CNT"));
    if (ended.status == -SIGKILL) {
      ++killed;
      shared += one_file ? 1 : 0;
    } else {
      EXPECT_FALSE(one_file) << run;
    }
    for (const std::string& name : HiddenEntries(folder)) {
      ++left;
      EXPECT_TRUE(after.at(name) == sorted || after.at(name) == words) << name;
    }
  }
  RecordProperty("killed", killed);
  RecordProperty("temporaries", left);
  RecordProperty("shared", shared);
  // A temporary named from its first byte was left by most kills.
  EXPECT_GT(killed, 50);
  EXPECT_LE(left, killed / 12) << left << " temporaries left by " << killed << " kills";
  EXPECT_LE(shared, killed / 12) << shared << " backups a hard link to the file after " << killed
                                 << " kills";
}

// Two sorts of one file at once each end well, and leave no temporary: the
// second's backup, a rename onto a name that was already the same file,
// leaves no hidden name behind.  The backup shares its data with no other
// name.
TEST(ProcessTest, TwoSortsOfOneFileAtOnceLeaveNoTemporary) {
  const std::string words = FallingEntries(3000);
  for (int pair = 0; pair < 50; ++pair) {
    Folder folder;
    folder.Put({{"W.CNT", words}});
    Command command;
    command.program = CNTSORT_PATH;
    command.args = {"W.CNT", "/A"};
    command.folder = folder.path();
    StartedProgram first = StartProgram(command);
    StartedProgram second = StartProgram(command);
    EXPECT_EQ(FinishProgram(first).status, 0);
    EXPECT_EQ(FinishProgram(second).status, 0);
    EXPECT_EQ(HiddenEntries(folder), std::vector<std::string>{}) << pair;
    EXPECT_NE(InodeOf(folder.Path("W.BNT")), InodeOf(folder.Path("W.CNT"))) << pair;
  }
}

}  // namespace
}  // namespace qm::testing
