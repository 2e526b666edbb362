// The run of a program from main() to its exit status.

#include "run/runmain.h"

#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "core/commandtail.h"
#include "core/errors.h"
#include "core/version.h"
#include "files/console.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "run/errorhandler.h"
#include "run/process.h"

namespace qm {

namespace {

// Writes "PROGRAM: write error: " and the reason to standard error; returns
// kStatusError.
int ReportConsoleWriteError(std::string_view program, const ConsoleWriteError& failure) {
  std::string line(program);
  line.append(": write error: ").append(std::strerror(failure.system_error())).append("\n");
  fs::WriteStandardError(line.data(), line.size());
  return kStatusError;
}

// The work and the report of how it failed; the status.  The scope spans
// both: a handler a procedure put in force must still be there to report.
int RunAndReport(const std::function<int()>& work) {
  const ErrorHandlerScope scope;
  try {
    try {
      return work();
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
}

}  // namespace

int RunToEnd(std::string_view program, const std::function<int()>& work) {
  int status;
  try {
    status = RunAndReport(work);
    CloseAllFiles();
  } catch (const ConsoleWriteError& failure) {
    // The unfinished files go as at any other end; the console now drops
    // its output.
    CloseAllFiles();
    status = ReportConsoleWriteError(program, failure);
  }
  return status;
}

int RunMain(const OptionTable& options, int argc, const char* const* argv,
            const ProgramBody& body) {
  if (!PrepareProcess()) return ReportNoMemoryAtStart();
  return RunToEnd(options.program, [&] {
    const std::string command_tail = CommandTail(argc, argv);
    if (command_tail == "--help") {
      PrintText(Console, UsageText(options));
    } else if (command_tail == "--version") {
      PrintText(Console, VersionText(options.program));
    } else {
      return body(command_tail);
    }
    return kStatusSuccess;
  });
}

}  // namespace qm
