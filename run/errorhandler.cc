// The error handler in force and the report of a numbered error.

#include "run/errorhandler.h"

#include <string>

#include "files/console.h"

namespace qm {

namespace {

// The one handler in force for the whole program; none at start.
ErrorHandler* handler_in_force = nullptr;

}  // namespace

void InstallErrorHandler(ErrorHandler* handler) {
  handler_in_force = handler;
}

ErrorHandlerScope::ErrorHandlerScope(ErrorHandler* handler) : previous_(handler_in_force) {
  handler_in_force = handler;
}

ErrorHandlerScope::~ErrorHandlerScope() {
  handler_in_force = previous_;
}

int ReportWithoutHandler(const NumberedError& error) {
  console::WriteItem("Error " + std::to_string(error.number()) +
                     " with no error handler installed");
  console::EndLine();
  // The program ends right after this line: let it out now, in its place
  // after whatever the console already holds.
  console::Flush();
  return kStatusError;
}

int ReportError(const NumberedError& error) {
  if (handler_in_force != nullptr) return handler_in_force->Report(error);
  return ReportWithoutHandler(error);
}

}  // namespace qm
