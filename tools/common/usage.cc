// The usage texts of the tools.  They summarise the manual pages; keep the
// two in step when a tool's command line or exit statuses change.

#include "tools/common/usage.h"

namespace qm {
namespace {

// Both views point at string literals, which last as long as the program, so ToolUsage can hand
// out a text without copying it.
struct ToolText {
  std::string_view tool;
  std::string_view usage;
};

// Shared tails of the usage texts.
#define QM_HELP_OPTIONS                                               \
  "  --help       print this text (as the whole command line only)\n" \
  "  --version    print the version (as the whole command line only)\n"

// A macro rather than a constant, because only literals standing side by side are joined by the
// compiler. It is the last line of each status list, so a tool's own lines for 0 and 1 come before
// it. The two blanks before "Ocurred" match what ToolErrorHandler prints.
#define QM_TOOL_ERROR_STATUS \
  "  2  after an error line: \"Input File Not Found\", \"Error N  Ocurred\"\n"

// One row per tool, found by name, so the order of the rows does not matter. Adjacent literals run
// together with nothing between them: a printed line ends only where "\n" is written, and a
// literal without it, such as the one ending in "/A or ", continues in the next. A doubled
// backslash prints as one. The statuses named here must agree with what the tools return: 1 after
// a check line, 2 after an error line.
constexpr ToolText kTools[] = {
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
     "See cntmerge(1) and count-file(5).\n"},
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
     "See cntstat(1) and count-file(5).\n"},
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
     "/F\"\n" QM_TOOL_ERROR_STATUS "See cntsort(1) and count-file(5).\n"},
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
     "     \"No Words Found\"\n" QM_TOOL_ERROR_STATUS "See cntcount(1) and count-file(5).\n"},
};

#undef QM_HELP_OPTIONS
#undef QM_TOOL_ERROR_STATUS

}  // namespace

// The name must match exactly, including case: "cntsort" finds its row, while "CNTSORT" and
// "cntsort.exe" run through the table and get the empty view. The returned view stays valid for
// the whole run of the program.
std::string_view ToolUsage(std::string_view tool) {
  for (const ToolText& text : kTools) {
    if (text.tool == tool) return text.usage;
  }
  // A default view has a null data pointer as well as length 0, so a caller should test empty()
  // and not treat data() as a C string.
  return {};
}

}  // namespace qm
