// The error handler in force: who reports a NumberedError that reaches the
// end of a program's run, and how.
#pragma once

#include "core/errors.h"

namespace qm {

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

}  // namespace qm
