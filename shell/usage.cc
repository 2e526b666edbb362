// quillmere's usage text.  It summarises quillmere(1); keep the two in step
// when the command line, the environment or the exit statuses change.

#include "shell/usage.h"

namespace qm {

// The view refers to a string literal, which lives as long as the program, so callers may keep it
// without copying.
std::string_view QuillmereUsage() {
  // Adjacent literals are joined into one string with nothing between them, so each piece carries
  // its own "\n"; without it two lines would run together. Descriptions are aligned with spaces:
  // under Environment they start after 18 characters, as in 2 + 14 for QLM_TRANSCRIPT + 2. The
  // exit statuses repeat the kStatus constants, 0 to 4, by hand, so a change there must be made
  // here too.
  return "Usage: quillmere\n"
         "       quillmere --help | --version\n"
         "       QLM_SCRIPT=SCRIPT [QLM_TRANSCRIPT=FILE] quillmere\n"
         "Counts the words of text files, sorts, totals, views and merges count\n"
         "files, in a window or, with QLM_SCRIPT, replaying the user's actions from\n"
         "SCRIPT without a display.  Writes count files (BASE.CNT), their backup\n"
         "copies (BASE.BNT) and short lines on standard output.\n"
         "  --help       print this text (as the whole command line only)\n"
         "  --version    print the version (as the whole command line only)\n"
         "Environment:\n"
         "  QLM_SCRIPT      the script of user actions to replay instead of a window\n"
         "  QLM_TRANSCRIPT  the file that receives one line per user-interface call\n"
         "  DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM\n"
         "                  where the window opens\n"
         "Exit status:\n"
         "  0  after Yes to the exit question\n"
         "  1  after a check line: \"No Words Found\", \"File has less than two lines.\"\n"
         "  2  after the \"Error Box\", or an error before error handling began\n"
         "  3  no connection: no display and no QLM_SCRIPT, or a script's refuse\n"
         "  4  a script error\n"
         "See quillmere(1) and count-file(5).\n";
}

}  // namespace qm
