// The run of a program of the suite, from main() to its exit status: the
// start-up preparation, --help and --version, the report of a failure, the
// program end and the files closed.  cntmerge, cntstat, cntsort, cntcount
// and quillmere all run this way; each gives its usage text and its body.
// cntwords, which reads its command line in the GNU way and reports its
// failures on standard error in its own words, runs through RunToEnd.
#pragma once

#include <functional>
#include <string_view>

#include "core/optiontable.h"

namespace qm {

// A program's work on its command tail (its arguments joined by blanks).
// Returns the exit status of a normal end; a check line ends it by a
// ProgramEnd, a failure by a NumberedError.
using ProgramBody = std::function<int(std::string_view command_tail)>;

// Runs `work` to the program's end and returns the exit status: its result,
// or a ProgramEnd's status, or the report of a NumberedError by the handler
// in force (running out of memory is error 7); any other failure prints
// "Error: " and what it says, status 2.  All files are then closed.  A
// failure to write standard output ends it with one line on standard error
// ("PROGRAM: write error: ...") and status 2.  The handlers that `work`
// installs are removed when the run ends.
int RunToEnd(std::string_view program, const std::function<int()>& work);

// The whole main() of the program whose option table is `options`:
// prepares the process for signals and for running out of memory
// (run/process.h), then runs `body` on the command tail to the end as
// RunToEnd does, for the program options.program.  A command tail that is
// exactly "--help" prints the usage text made from `options` instead (only
// then, and within the run, so that too little memory for it is error 7),
// and one that is exactly "--version" the suite's version text for the
// program (core/version.h); a file of either name is still reachable as
// ./--help.
int RunMain(const OptionTable& options, int argc, const char* const* argv, const ProgramBody& body);

// The entries of --help and --version in the option table of a program that
// RunMain runs: each is read only as the whole command line.
inline constexpr OptionEntry kWholeLineHelp{
    .reading = Reading::kWholeLine,
    .spellings = "--help",
    .help = "print this text (as the whole command line only)",
};
inline constexpr OptionEntry kWholeLineVersion{
    .reading = Reading::kWholeLine,
    .spellings = "--version",
    .help = "print the version (as the whole command line only)",
};

}  // namespace qm
