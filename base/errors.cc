// Failures, the program end and the error handler in force.

#include "base/errors.h"

#include <cstring>
#include <string>

#include "base/console.h"
#include "base/filesystem.h"

namespace qm {

namespace {

// The one handler in force for the whole program; none at start.
ErrorHandler* handler_in_force = nullptr;

}  // namespace

NumberedError::NumberedError(int number)
    : number_(number), what_("error " + std::to_string(number)) {}

void RaiseError(int number) {
  throw NumberedError(number);
}

void EndProgram(int status) {
  throw ProgramEnd(status);
}

void InstallErrorHandler(ErrorHandler* handler) {
  handler_in_force = handler;
}

ErrorHandler* ErrorHandlerInForce() {
  return handler_in_force;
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

int ReportConsoleWriteError(std::string_view program, const ConsoleWriteError& failure) {
  std::string line(program);
  line.append(": write error: ").append(std::strerror(failure.system_error())).append("\n");
  fs::WriteStandardError(line.data(), line.size());
  return kStatusError;
}

}  // namespace qm
