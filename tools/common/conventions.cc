// What the command-line tools share: their error handler and the way they
// run and end.
#include "tools/common/conventions.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "text/commandtail.h"
#include "text/linefiles.h"
#include "text/process.h"
#include "text/usage.h"

namespace qm {

int ToolErrorHandler::Report(const NumberedError& error) {
  const int e = error.number();
  if (e == kFileNotFound) {
    PrintText(Console, "Input File Not Found");
  } else {
    // The number is printed with its sign blank and trailing blank, hence
    // the two blanks before "Ocurred".
    PrintText(Console, "Error");
    PrintNumber(Console, static_cast<int16_t>(e));
    PrintText(Console, " Ocurred");
  }
  EndPrintLine(Console);
  return kStatusError;
}

namespace {

// The run of the body and its report; the status.
int RunBody(std::string_view program, int argc, const char* const* argv,
            void (*body)(std::string_view request)) {
  try {
    try {
      const std::string request = CommandTail(argc, argv);
      if (request == "--help") {
        PrintText(Console, UsageText(program));
      } else if (request == "--version") {
        PrintText(Console, VersionText(program));
      } else {
        body(request);
      }
    } catch (const std::bad_alloc&) {
      // Running out of memory is a numbered error like any other.
      throw NumberedError(kOutOfMemory);
    }
  } catch (const ProgramEnd& end) {
    return end.status();
  } catch (const NumberedError& error) {
    return ReportError(error);
  } catch (const ConsoleWriteError&) {
    throw;
  } catch (const std::exception& failure) {
    // Not one of the system's own failures; still one line and an error end.
    PrintText(Console, std::string("Error: ") + failure.what());
    EndPrintLine(Console);
    return kStatusError;
  } catch (...) {
    PrintText(Console, "Error: unknown failure");
    EndPrintLine(Console);
    return kStatusError;
  }
  return kStatusSuccess;
}

}  // namespace

int RunTool(std::string_view program, int argc, const char* const* argv,
            void (*body)(std::string_view request)) {
  if (!PrepareProcess()) return ReportNoMemoryAtStart();
  int status;
  try {
    status = RunBody(program, argc, argv, body);
    CloseAllFiles();
  } catch (const ConsoleWriteError& failure) {
    // The unfinished files go as at any other end; the console now drops
    // its output.
    CloseAllFiles();
    status = ReportConsoleWriteError(program, failure);
  }
  return status;
}

}  // namespace qm
