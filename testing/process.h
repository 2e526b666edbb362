// A program started as a process for a test: its command line, working
// folder, environment, standard input, limits and the signals it starts
// with; what it wrote on standard output and standard error, and how it
// ended.  Every whole-program test starts its programs here.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qm::testing {

// Limits a run is held to; -1 leaves one unset.
struct Limits {
  long file_size = -1;          // RLIMIT_FSIZE in bytes
  int free_descriptors = -1;    // descriptors left beside 0, 1 and 2
  long address_space_kib = -1;  // RLIMIT_AS in KiB
  int seconds = -1;             // the run then ends by SIGALRM
  // RLIMIT_NPROC: the processes and threads of the run's user, its own
  // included.  Root is not held to it: see Command::user.
  long processes = -1;
};

// Where standard output or standard error goes.
struct Stream {
  enum Kind {
    kCapture,     // read into ProgramRun's out or err
    kInherit,     // this process's own, so it shows in the test's log
    kFile,        // `path` opened for writing, e.g. "/dev/full"
    kClosedPipe,  // a pipe whose reading end is closed before the program starts
    kClosed,      // no descriptor at all: the program starts with it closed
  };
  Kind kind = kCapture;
  std::string path;  // kFile only
};

// A program to start.  The input and a stream's file are opened as this
// process names them; a relative program path is taken in `folder`.
struct Command {
  std::string program;              // the executable's path, also its argv[0]
  std::vector<std::string> args;    // after argv[0]
  std::string folder;               // working folder; "" keeps this process's
  std::vector<std::string> env;     // "NAME=VALUE", added to ChildEnvironment()
  bool inherit_environment = true;  // false: `env` is the whole environment
  std::string input = "/dev/null";  // the file read as standard input
  bool input_closed = false;        // true: no standard input at all, `input` unused
  Stream out;
  Stream err;
  Limits limits;
  // Ignored when the program starts.  The signals that end a process, and
  // SIGXFSZ, are otherwise at their default action whatever this process
  // does with them.
  int ignored_signal = 0;
  // Stops at its exec as a traced child of this process (PTRACE_TRACEME),
  // for the caller to trace between StartProgram and FinishProgram.
  bool traced = false;
  // Runs as this user id, with the group id of the same number and no
  // other groups (this process must be root); -1: as this process.
  long user = -1;
};

// What came of a run.
struct ProgramRun {
  int status = -1;     // exit status, or -signal when a signal ended it
  std::string out;     // what was captured of standard output
  std::string err;     // what was captured of standard error
  long peak_kib = 0;   // peak resident memory of the program
  double seconds = 0;  // wall-clock time of the run
};

// A program started and not yet waited for; FinishProgram follows.
struct StartedProgram {
  pid_t pid = -1;
  int out = -1;  // the reading ends of the captures; -1 where none
  int err = -1;
  double start = 0;  // steady-clock seconds when it started
};

// Starts `command`: its standard input, output and error as told and no
// other descriptor open.  A stream or input that cannot be opened is a test
// failure, and the program then ends with status 126 before its exec; an
// exec that fails ends it with status 127.
StartedProgram StartProgram(const Command& command);

// Reads the captures to their end, then waits for the program to end;
// `ended` is the wait status of an end the caller already waited for (a
// tracer does).  While a traced program is not let go nobody reads its
// captures, so what it writes meanwhile must fit in a pipe (64 KiB).
ProgramRun FinishProgram(StartedProgram& program, std::optional<int> ended = std::nullopt);

// Starts `command` and finishes it.
ProgramRun RunProgram(const Command& command);

// Runs `program` with `args` in `folder` under `limits`; standard output
// captured, standard error this process's own.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits = {});

}  // namespace qm::testing
