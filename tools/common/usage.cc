// The option tables of the tools.  The manual pages and the bash completion
// are held to them by their tests (man/, completion/).

#include "tools/common/usage.h"

#include "run/runmain.h"

namespace qm {
namespace {

// An error line ends every tool with status 2.
constexpr ExitStatus kErrorLineStatus{
    2, "after an error line: \"Input File Not Found\", \"Error N  Ocurred\""};

// cntstat and cntsort read a count file named by the first argument.
constexpr OptionEntry kCountFileArgument{.reading = Reading::kPosition,
                                         .value = "FILE",
                                         .completion = Completion::kCountFile,
                                         .first = 1,
                                         .last = 1};

constexpr std::string_view kCntmergeSynopsis[] = {"cntmerge INPUT... /OUTPUT",
                                                  "cntmerge --help | --version"};
// The output comes after one to five inputs, so its position runs from 2 to 6: with one input it
// is the second argument, with five the sixth. The two ranges overlap from 2 to 5, where the
// leading "/" tells the output from an input. If the largest number of inputs changes, both last
// positions and the summary in kTables must change with it.
constexpr OptionEntry kCntmergeEntries[] = {
    {.reading = Reading::kPosition,
     .value = "INPUT",
     .help = "a count file; names separated by blanks, \\ between\n"
             "directories (a / ends the input names)",
     .completion = Completion::kCountFile,
     .first = 1,
     .last = 5},
    {.reading = Reading::kPosition,
     .spellings = "/",
     .value = "OUTPUT",
     .help = "the count file written, in alphabetic order, each line\n"
             "\"WORD, N \"; used as typed, it may name an input",
     .completion = Completion::kCountFile,
     .first = 2,
     .last = 6},
    kWholeLineHelp,
    kWholeLineVersion,
};
// Adjacent string literals join into one text, so the "\n" inside them is the only line break in
// what is printed. The check lines quoted here are copies of the texts, so a change of wording in
// the tool has to be made here too.
constexpr ExitStatus kCntmergeStatuses[] = {
    {0, "the output was written"},
    {1,
     "after a check line: \"No Input Files Found.\", \"Too Many Input Files:\",\n"
     "\"File has less than two lines.\""},
    kErrorLineStatus,
};

constexpr std::string_view kCntstatSynopsis[] = {"cntstat FILE", "cntstat --help | --version"};
// FILE is the only argument described. Further arguments are ignored, as the summary in kTables
// says, so they get no entry.
constexpr OptionEntry kCntstatEntries[] = {kCountFileArgument, kWholeLineHelp, kWholeLineVersion};
constexpr ExitStatus kCntstatStatuses[] = {
    {0, "the totals were printed"},
    {1, "after the check line \"No FileName Present on Command Line.\""},
    kErrorLineStatus,
};

constexpr std::string_view kCntsortSynopsis[] = {"cntsort FILE [/A | /F]",
                                                 "cntsort --help | --version"};
// Both options are given position 2, since they are alternatives: the synopsis allows one of them
// after FILE. Each entry lists the capital and the small letter together in one spellings text.
constexpr OptionEntry kCntsortEntries[] = {
    kCountFileArgument,
    {.reading = Reading::kPosition,
     .spellings = "/A, /a",
     .help = "alphabetic order",
     .first = 2,
     .last = 2},
    {.reading = Reading::kPosition,
     .spellings = "/F, /f",
     .help = "frequency order, largest count first; also with no option",
     .first = 2,
     .last = 2},
    kWholeLineHelp,
    kWholeLineVersion,
};
// Status 1 stands for the check lines and status 2 for the error lines, the same split as in the
// other tools; the shared kErrorLineStatus keeps the wording for 2 alike in all of them.
constexpr ExitStatus kCntsortStatuses[] = {
    {0, "the sorted file was written"},
    {1,
     "after a check line: \"No FileName Present on Command Line.\",\n"
     "\"File has less than two lines.\", \"Input Command is Unclear not /A or /F\""},
    kErrorLineStatus,
};

constexpr std::string_view kCntcountSynopsis[] = {"cntcount FILE", "cntcount --help | --version"};
// FILE has its own entry here instead of kCountFileArgument because this tool reads a text file,
// so the completion kind differs; the position is the same.
constexpr OptionEntry kCntcountEntries[] = {
    {.reading = Reading::kPosition,
     .value = "FILE",
     .completion = Completion::kTextFile,
     .first = 1,
     .last = 1},
    kWholeLineHelp,
    kWholeLineVersion,
};
constexpr ExitStatus kCntcountStatuses[] = {
    {0, "the count file was written"},
    {1,
     "after a check line: \"No FileName Present on Command Line.\",\n"
     "\"No Words Found\""},
    kErrorLineStatus,
};

// The help of every entry begins in this column.
constexpr int kColumn = 15;

// One table for each tool, tying together the arrays above; ToolTable finds a tool only if it is
// listed here. Designated initializers must follow the order in which OptionTable declares its
// members, so a field cannot be moved freely. The summary and outcome texts carry their own line
// breaks, including the last one, while see_also has none.
constexpr OptionTable kTables[] = {
    {.program = "cntmerge",
     .synopsis = kCntmergeSynopsis,
     .summary = "Merges one to five count files into OUTPUT, adding the counts of equal\n"
                "words.\n",
     .entries = kCntmergeEntries,
     .column = kColumn,
     .outcome = "Prints nothing on success.\n",
     .statuses = kCntmergeStatuses,
     .see_also = "cntmerge(1) and count-file(5)"},
    {.program = "cntstat",
     .synopsis = kCntstatSynopsis,
     .summary = "Prints the total number of words (the sum of the counts) and the number\n"
                "of different words (the entries) of the count file FILE.  Anything after\n"
                "FILE is ignored; no file is written.\n",
     .entries = kCntstatEntries,
     .column = kColumn,
     .outcome = "Prints on success:\n"
                "  Total number of words=  N\n"
                "  Number of different words=  N\n",
     .statuses = kCntstatStatuses,
     .see_also = "cntstat(1) and count-file(5)"},
    {.program = "cntsort",
     .synopsis = kCntsortSynopsis,
     .summary = "Copies the count file FILE to BASE.BNT, then writes its entries, sorted,\n"
                "to BASE.CNT, each line \"WORD, N \" (BASE: FILE up to its first \".\";\n"
                "use \\ between directories, since a / begins the option).\n",
     .entries = kCntsortEntries,
     .column = kColumn,
     .outcome = "Prints nothing on success.\n",
     .statuses = kCntsortStatuses,
     .see_also = "cntsort(1) and count-file(5)"},
    {.program = "cntcount",
     .synopsis = kCntcountSynopsis,
     .summary = "Counts the words of the text file FILE and writes them, upper-cased, with\n"
                "their counts, in alphabetic order, to BASE.CNT beside FILE, each line\n"
                "\"WORD, N\" (BASE: FILE's own name up to its first \".\").  Anything after\n"
                "FILE is ignored.\n",
     .entries = kCntcountEntries,
     .column = kColumn,
     .outcome = "Prints on success:\n"
                "  Total Number of Words=  N\n"
                "  Number of Different Words is=  N\n",
     .statuses = kCntcountStatuses,
     .see_also = "cntcount(1) and count-file(5)"},
};

}  // namespace

// Looks the tool up by its exact name, so case matters and a path or an extension would not match:
// "cntsort" is found, "CNTSORT" is not. The pointer refers to a constant table with static
// storage, so it stays valid for the whole run and the caller must not free it.
const OptionTable* ToolTable(std::string_view tool) {
  for (const OptionTable& table : kTables) {
    if (table.program == tool) return &table;
  }
  // An unknown name gives a null pointer, not an error, so a caller that dereferences the result
  // directly must pass one of the names in kTables.
  return nullptr;
}

}  // namespace qm
