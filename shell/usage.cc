// quillmere's option table.  quillmere(1) is held to it by its test (man/).

#include "shell/usage.h"

#include <string_view>

#include "run/runmain.h"

namespace qm {
namespace {

// One element for each form of the command line. The last form gives the environment variables in
// front of the program's name, with the optional one in brackets.
constexpr std::string_view kSynopsis[] = {
    "quillmere",
    "quillmere --help | --version",
    "QLM_SCRIPT=SCRIPT [QLM_TRANSCRIPT=FILE] quillmere",
};

// Other code and scripts can depend on these numbers, so a text may be reworded, but a number must
// go on matching what the program really returns, such as the status ConnectBridge ends with.
constexpr ExitStatus kStatuses[] = {
    {0, "after Yes to the exit question"},
    {1, "after a check line: \"No Words Found\", \"File has less than two lines.\""},
    {2, "after the \"Error Box\", or an error before error handling began"},
    {3, "no connection: no display and no QLM_SCRIPT, or a script's refuse"},
    {4, "a script error"},
};

// Environment variables are entries like the options, told apart by their reading. One entry may
// name several variables that share a help text, as the last one does.
constexpr OptionEntry kEntries[] = {
    kWholeLineHelp,
    kWholeLineVersion,
    {.reading = Reading::kEnvironment,
     .spellings = "QLM_SCRIPT",
     .help = "the script of user actions to replay instead of a window"},
    {.reading = Reading::kEnvironment,
     .spellings = "QLM_TRANSCRIPT",
     .help = "the file that receives one line per user-interface call"},
    {.reading = Reading::kEnvironment,
     .spellings = "DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM",
     .help = "where the window opens"},
};

// The table refers to the arrays above, which therefore have to be constants of the whole program
// and not locals of a function.
constexpr OptionTable kTable{
    .program = "quillmere",
    .synopsis = kSynopsis,
    .summary =
        "Counts the words of text files, sorts, totals, views and merges count\n"
        "files, in a window or, with QLM_SCRIPT, replaying the user's actions from\n"
        "SCRIPT without a display.  Writes count files (BASE.CNT), their backup\n"
        "copies (BASE.BNT) and short lines on standard output.\n",
    .entries = kEntries,
    .column = 15,
    .environment_column = 18,
    .statuses = kStatuses,
    .see_also = "quillmere(1) and count-file(5)",
};

}  // namespace

// The reference stays valid for the whole run, so callers may keep it.
const OptionTable& QuillmereTable() {
  return kTable;
}

}  // namespace qm
