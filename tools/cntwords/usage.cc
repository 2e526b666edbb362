// cntwords's option table.  cntwords(1) and the bash completion are held to
// it by their tests (man/, completion/).

#include "tools/cntwords/usage.h"

#include <string_view>

namespace qm::words {
namespace {

constexpr std::string_view kSynopsis[] = {
    "cntwords [OPTION]... [FILE]...",
    "cntwords --merge [OPTION]... [FILE]...",
};

// The tsv lines are the input of --merge; the help of --total and --min-count rules that format
// out.
constexpr Choice kFormats[] = {
    {"cnt", "\"WORD, COUNT\" lines ending in CR LF, a count file (default)"},
    {"tsv", "\"WORD<TAB>COUNT\" lines ending in LF: partial counts"},
    {"json", "one JSON array of [word, count] pairs"},
    {"jsonl", "one JSON object a line: {\"word\": \"THE\", \"count\": 12}"},
};

// The second key of freq settles ties: with CAT and DOG both at 5, CAT comes first, which also
// decides what --top 1 keeps.
constexpr Choice kOrders[] = {
    {"alpha", "by the bytes of the words (default)"},
    {"freq", "the largest count first, equal counts in alphabetic order"},
};

// Adjacent literals join with nothing between them, so each piece must bring its own space or "\n"
// at the seam.
constexpr Choice kSegmentations[] = {
    {"uax29",
     "words between Unicode's word boundaries that hold a letter,\n"
     "with dictionaries for Chinese, Japanese, Thai, Lao, Khmer\n"
     "and Burmese (default: runs of letters, marks, apostrophes\n"
     "and hyphens)"},
};

// For example, both forms join "e" and U+0301 into "é", but only nfkc also turns the ligature
// U+FB01 into "fi".
constexpr Choice kNormalizations[] = {
    {"nfc", "compose the text canonically before words are found"},
    {"nfkc", "compose it by compatibility as well"},
};

// The order of the entries is part of the command line's behaviour: "--s" begins --sort,
// --stop-words and --segment and names --sort, the first, while "--se" is enough for --segment.
// Moving an entry can thus change what an abbreviation means. Within an entry, the designated
// initializers must keep the order in which OptionEntry declares its members, or the code does not
// compile; members left out take their defaults. An entry with .choices has no .help here, as the
// choices carry the descriptions.
constexpr OptionEntry kEntries[] = {
    {.spellings = "--format", .value = "FORMAT", .choices = kFormats},
    {.spellings = "--sort", .value = "ORDER", .choices = kOrders},
    {.spellings = "--top", .value = "N", .help = "only the first N entries"},
    // An abbreviation names the first entry that it begins (options.cc):
    // each new option comes after the older ones it shares a beginning with.
    {.spellings = "--total",
     .help = "end with the number of words and of distinct words\n(not with --format=tsv)"},
    {.spellings = "--stop-words",
     .value = "FILE",
     .help = "leave out the words of FILE, one a line",
     .completion = Completion::kAnyFile},
    {.spellings = "-o, --output",
     .value = "FILE",
     .help = "replace FILE with the result (standard output otherwise)",
     .completion = Completion::kAnyFile},
    {.spellings = "-j, --jobs",
     .value = "N",
     .help = "count with N threads (default: one a processor)"},
    {.spellings = "--progress, --no-progress",
     .help = "a progress line on standard error (default: on a terminal,\n"
             "for an input larger than 64 MiB)"},
    // After the options that begin as they do: see FindLongOption.
    {.spellings = "--segment", .value = "RULE", .choices = kSegmentations},
    {.spellings = "--normalize", .value = "FORM", .choices = kNormalizations},
    {.spellings = "--encoding",
     .value = "NAME",
     .help = "read the texts in the encoding NAME (ISO-8859-1,\n"
             "windows-1252, UTF-16 ...; default: UTF-8, or the one\n"
             "that a byte-order mark names)"},
    {.spellings = "--merge", .help = "add up partial counts instead of counting words"},
    {.spellings = "--min-count",
     .value = "N",
     .help = "only the words counted N times or more in all\n(not with --format=tsv)"},
    {.spellings = "--ngrams",
     .value = "N",
     .help = "count the runs of N words within a line instead of words\n(not with --merge)"},
    {.spellings = "--memory",
     .value = "SIZE",
     .help = "hold at most SIZE of counts in memory, the rest in\n"
             "sorted temporary files (as sort -S: 512M, 2G, 25%;\n"
             "default: a quarter of the memory)"},
    {.spellings = "--temporary-directory",
     .value = "DIR",
     .help = "the folder of the temporary files\n(default: TMPDIR, else /tmp)",
     .completion = Completion::kFolder},
    {.spellings = "--help", .help = "print this text"},
    {.spellings = "--version", .help = "print the version"},
    {.reading = Reading::kOperand, .value = "FILE", .completion = Completion::kAnyFile},
    {.reading = Reading::kEnvironment,
     .spellings = "TMPDIR",
     .help = "the folder of the temporary files, without\n--temporary-directory"},
};

// Keeping 1 and 2 apart lets a calling script tell a wrong command line from a run that failed.
constexpr ExitStatus kStatuses[] = {
    {0, "the result was written"},
    {1, "a usage error"},
    {2,
     "a file could not be read or written, or memory, threads or the\n"
     "temporary folder failed; nothing was written"},
};

// As a constexpr object the table is ready before any code runs, so it can be used even while
// other static objects are being set up. The arrays it names must be declared above it.
constexpr OptionTable kTable{
    .program = "cntwords",
    .synopsis = kSynopsis,
    .summary =
        "Counts the words of the FILEs (standard input when none, or for \"-\") and\n"
        "writes each word, upper-cased, with its count.  A word is a run of letters,\n"
        "combining marks, apostrophes (' and U+2019) and hyphens, without the\n"
        "apostrophes and hyphens at its ends.  FILEs compressed with gzip, bzip2, xz\n"
        "or zstd are read decompressed.  With --merge, adds up partial counts\n"
        "written with --format=tsv.\n",
    .entries = kEntries,
    .column = 19,
    .environment_column = 19,
    .statuses = kStatuses,
    .see_also = "cntwords(1)",
};

}  // namespace

// The table has internal linkage, so other files reach it through this function. The reference
// stays valid for the whole run.
const OptionTable& CntwordsTable() {
  return kTable;
}

}  // namespace qm::words
