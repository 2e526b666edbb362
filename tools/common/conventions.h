// What the command-line tools share: their error handler and the way they
// run and end.
#pragma once

#include <string_view>

#include "text/errors.h"

namespace qm {

// The tools' handler: error 53 prints "Input File Not Found", any other error
// "Error", the number and " Ocurred"; the program then ends with status 2.
class ToolErrorHandler : public ErrorHandler {
 public:
  int Report(const NumberedError& error) override;
};

// Runs a tool's body on its request (the command tail) and ends the program:
// a ProgramEnd gives its status, a NumberedError is reported by the handler
// in force; all files are then closed.  Returns the exit status.  A failure
// to write standard output ends it with one line on standard error and
// status 2.  The process is first prepared for signals and for running out
// of memory (text/process.h).  A command
// tail that is exactly "--help" or "--version" prints the program's usage or
// version text instead (a file of that name is still reachable as ./--help).
int RunTool(std::string_view program, int argc, const char* const* argv,
            void (*body)(std::string_view request));

}  // namespace qm
