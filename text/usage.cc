// The texts of --help and --version.  They summarise the manual pages; keep
// the two in step when a program's command line or exit statuses change.

#include "text/usage.h"

// The build may pass the project's version; this is the release it names.
#ifndef QM_VERSION
#define QM_VERSION "1.0.0"
#endif

namespace qm {
namespace {

// One row of the table below. The views point into string literals, which live as long as the
// program, so a row can be copied and its texts handed out without anyone owning them.
struct ProgramTexts {
  // The key that Find compares, letter for letter; it has to equal the name a caller passes,
  // without a directory or a suffix.
  std::string_view program;
  // One literal joined from many. The comma after its last piece matters: without it the version
  // literal would be joined on as well, and the version member would be left empty without a
  // compile error.
  std::string_view usage;
  // With the default QM_VERSION, the row for cntsort begins "cntsort (Quillmere) 1.0.0" and a line
  // end. The macro joins literals, so both its argument and QM_VERSION must be string literals.
  std::string_view version;
};

// Shared tails of the usage texts.
#define QM_HELP_OPTIONS                                               \
  "  --help       print this text (as the whole command line only)\n" \
  "  --version    print the version (as the whole command line only)\n"

// Used by the four cnt programs; quillmere words its status 2 differently and writes it out in its
// own row. Like the other macros here it expands to bare literals, with no comma or semicolon, so
// that it can stand in the middle of a usage text.
#define QM_TOOL_ERROR_STATUS \
  "  2  after an error line: \"Input File Not Found\", \"Error N  Ocurred\"\n"

// As GNU programs print it: the version, then the copyright and licence.
#define QM_VERSION_LINE(program)                                                 \
  program " (Quillmere) " QM_VERSION                                             \
          "\n"                                                                   \
          "Copyright (C) 2026 the Quillmere developers.\n"                       \
          "License MIT: <https://opensource.org/license/mit>.\n"                 \
          "This is free software: you are free to change and redistribute it.\n" \
          "There is NO WARRANTY, to the extent permitted by law.\n"

constexpr ProgramTexts kPrograms[] = {
    {"cntmerge",
     "Usage: cntmerge INPUT... /OUTPUT\n"
     "       cntmerge --help | --version\n"
     "Merges one to five count files into OUTPUT, adding the counts of equal\n"
     "words.\n"
     "  INPUT        a count file; names separated by blanks, \\ between\n"
     "               directories (a / ends the input names)\n"
     "  /OUTPUT      the count file written, in alphabetic order, each line\n"
     "               \"WORD, N \"; used as typed, it may name an input\n" QM_HELP_OPTIONS
     "Prints nothing on success.\n"
     "Exit status:\n"
     "  0  the output was written\n"
     "  1  after a check line: \"No Input Files Found.\", \"Too Many Input Files:\",\n"
     "     \"File has less than two lines.\"\n" QM_TOOL_ERROR_STATUS
     "See cntmerge(1) and count-file(5).\n",
     QM_VERSION_LINE("cntmerge")},
    {"cntstat",
     "Usage: cntstat FILE\n"
     "       cntstat --help | --version\n"
     "Prints the total number of words (the sum of the counts) and the number\n"
     "of different words (the entries) of the count file FILE.  Anything after\n"
     "FILE is ignored; no file is written.\n" QM_HELP_OPTIONS "Prints on success:\n"
     "  Total number of words=  N\n"
     "  Number of different words=  N\n"
     "Exit status:\n"
     "  0  the totals were printed\n"
     "  1  after the check line \"No FileName Present on Command Line.\"\n" QM_TOOL_ERROR_STATUS
     "See cntstat(1) and count-file(5).\n",
     QM_VERSION_LINE("cntstat")},
    {"cntsort",
     "Usage: cntsort FILE [/A | /F]\n"
     "       cntsort --help | --version\n"
     "Copies the count file FILE to BASE.BNT, then writes its entries, sorted,\n"
     "to BASE.CNT, each line \"WORD, N \" (BASE: FILE up to its first \".\";\n"
     "use \\ between directories, since a / begins the option).\n"
     "  /A, /a       alphabetic order\n"
     "  /F, /f       frequency order, largest count first; also with no option\n" QM_HELP_OPTIONS
     "Prints nothing on success.\n"
     "Exit status:\n"
     "  0  the sorted file was written\n"
     "  1  after a check line: \"No FileName Present on Command Line.\",\n"
     "     \"File has less than two lines.\", \"Input Command is Unclear not /A or "
     "/F\"\n" QM_TOOL_ERROR_STATUS "See cntsort(1) and count-file(5).\n",
     QM_VERSION_LINE("cntsort")},
    {"cntcount",
     "Usage: cntcount FILE\n"
     "       cntcount --help | --version\n"
     "Counts the words of the text file FILE and writes them, upper-cased, with\n"
     "their counts, in alphabetic order, to BASE.CNT beside FILE, each line\n"
     "\"WORD, N\" (BASE: FILE's own name up to its first \".\").  Anything after\n"
     "FILE is ignored.\n" QM_HELP_OPTIONS "Prints on success:\n"
     "  Total Number of Words=  N\n"
     "  Number of Different Words is=  N\n"
     "Exit status:\n"
     "  0  the count file was written\n"
     "  1  after a check line: \"No FileName Present on Command Line.\",\n"
     "     \"No Words Found\"\n" QM_TOOL_ERROR_STATUS "See cntcount(1) and count-file(5).\n",
     QM_VERSION_LINE("cntcount")},
    {"quillmere",
     "Usage: quillmere\n"
     "       quillmere --help | --version\n"
     "       QLM_SCRIPT=SCRIPT [QLM_TRANSCRIPT=FILE] quillmere\n"
     "Counts the words of text files, sorts, totals, views and merges count\n"
     "files, in a window or, with QLM_SCRIPT, replaying the user's actions from\n"
     "SCRIPT without a display.  Writes count files (BASE.CNT), their backup\n"
     "copies (BASE.BNT) and short lines on standard output.\n" QM_HELP_OPTIONS "Environment:\n"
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
     "See quillmere(1) and count-file(5).\n",
     QM_VERSION_LINE("quillmere")},
};

#undef QM_HELP_OPTIONS
#undef QM_TOOL_ERROR_STATUS
#undef QM_VERSION_LINE

// Returns a pointer into the constant table, valid for the whole run, or null for an unknown name.
// Both public functions go through this lookup, so they accept exactly the same names.
const ProgramTexts* Find(std::string_view program) {
  for (const ProgramTexts& texts : kPrograms) {
    // Length and bytes must both agree: "cnt", "CNTSORT" and "cntsort.exe" match no row.
    if (texts.program == program) return &texts;
  }
  return nullptr;
}

}  // namespace

// The result refers to the table's literal, so a caller may keep it without copying.
std::string_view UsageText(std::string_view program) {
  const ProgramTexts* texts = Find(program);
  // For an unknown name the view is empty and its data() is null, so test it with empty() before
  // using it as a C string.
  return texts != nullptr ? texts->usage : std::string_view();
}

std::string_view VersionText(std::string_view program) {
  const ProgramTexts* texts = Find(program);
  // The null check has to stay ahead of the member access, since Find reports an unknown name by a
  // null pointer.
  return texts != nullptr ? texts->version : std::string_view();
}

}  // namespace qm
