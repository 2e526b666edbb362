// Failures and the end of a program.
//
// A run-time failure is a NumberedError carrying the error number the users
// know (53 for a missing file, 9 for a full table, ...).  It abandons the
// current step and reaches the error handler in force, which main() asks to
// report it.  Ending the program (after a check line such as "No Input Files
// Found.", or after a handler's report) is a ProgramEnd carrying the exit
// status; library code never calls exit(), so every procedure can be run and
// tested in-process.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qm {

class NumberedError : public std::exception {
 public:
  explicit NumberedError(int number);
  int number() const { return number_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int number_;
  std::string what_;
};

// Raises error `number`.
[[noreturn]] void RaiseError(int number);

// Not a failure, so not a std::exception: a handler of failures never
// catches it by mistake, whatever the order of the catch clauses.
class ProgramEnd {
 public:
  explicit ProgramEnd(int status) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Standard output could not be written (a full disk, a failing device): the
// program ends with one line on standard error, "PROGRAM: write error: " and
// the reason, and status kStatusError.  A closed pipe is not one of these: it
// ends the program by SIGPIPE.
class ConsoleWriteError : public std::exception {
 public:
  explicit ConsoleWriteError(int system_error) : system_error_(system_error) {}
  int system_error() const { return system_error_; }
  const char* what() const noexcept override { return "write error"; }

 private:
  int system_error_;
};

// Exit statuses of every program of the suite.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusCheckLine = 1;     // a check line ended the run
inline constexpr int kStatusError = 2;         // a numbered error ended the run
inline constexpr int kStatusNoConnection = 3;  // quillmere: the bridge refused
inline constexpr int kStatusScriptError = 4;   // quillmere: a bad script step

// Ends the program with `status`.
[[noreturn]] void EndProgram(int status);

// The error handler in force reports a NumberedError that reached main() and
// gives the exit status.  Programs install one for a stretch of their work;
// before any is installed, a NumberedError is reported by ReportWithoutHandler.
class ErrorHandler {
 public:
  virtual ~ErrorHandler() = default;
  virtual int Report(const NumberedError& error) = 0;
};

// The handler in force: one per program, none at start.  The handler object
// must outlive its time in force; installing nullptr removes it.  Installing
// is done inside an ErrorHandlerScope, which ends the handler's time.
void InstallErrorHandler(ErrorHandler* handler);
ErrorHandler* ErrorHandlerInForce();

// A stretch of a program in which handlers are put in force: it puts
// `handler` in force (nullptr: none), and at its end the handler that was in
// force before it is again, whatever was installed meanwhile.  A procedure
// installs its handler at its own point of the work, and the report comes
// after the procedure has been left; the scope that spans both is the run.
class ErrorHandlerScope {
 public:
  explicit ErrorHandlerScope(ErrorHandler* handler = nullptr);
  ~ErrorHandlerScope();
  ErrorHandlerScope(const ErrorHandlerScope&) = delete;
  ErrorHandlerScope& operator=(const ErrorHandlerScope&) = delete;

 private:
  ErrorHandler* previous_;
};

// Reports an error raised while no handler is in force: one console line
// holding the error number; returns kStatusError.
int ReportWithoutHandler(const NumberedError& error);

// Reports `error` through the handler in force (or without one) and returns
// the exit status.  The usual body of main()'s catch clause.
int ReportError(const NumberedError& error);

// Writes "PROGRAM: write error: " and the reason to standard error; returns
// kStatusError.
int ReportConsoleWriteError(std::string_view program, const ConsoleWriteError& failure);

}  // namespace qm
