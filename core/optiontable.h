// The option table of a program: what it says about itself.  It holds the
// program's command lines, the options, arguments and environment
// variables it reads with what the bash completion offers for each, and
// its exit statuses.  The --help text is made from it, and the tests hold
// the manual page and the bash completion to it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// How a program reads an entry of its table.
enum class Reading {
  kOption,       // anywhere among the arguments, in the GNU way
  kWholeLine,    // only as the whole command line
  kPosition,     // as one of the arguments numbered `first` to `last`
  kOperand,      // as any argument that is not an option
  kEnvironment,  // as an environment variable
};

// What the bash completion offers for an argument or an option's value.
enum class Completion {
  kNothing,    // a number, the user's own words, or nothing at all
  kAnyFile,    // the names of files and folders
  kFolder,     // the names of folders
  kTextFile,   // folders, and files whose names end in ".TXT" in any case
  kCountFile,  // folders, and files whose names end in ".CNT" or ".BNT"
};

// A word that an option's value may be, with its own line of help.
struct Choice {
  std::string_view word = {};  // "tsv"
  std::string_view help = {};
};

// An option, an argument or an environment variable.  Every member of the
// table's structures has a default, so that a table names only the members
// an entry has.
struct OptionEntry {
  Reading reading = Reading::kOption;
  // The spellings that share the entry's help, ", " between them: "-o,
  // --output", "--progress, --no-progress", "/A, /a", "QLM_SCRIPT".  For
  // an argument that is a value alone ("INPUT") it is empty; for a value
  // behind a literal prefix (cntmerge's "/OUTPUT") it is the prefix.
  std::string_view spellings = {};
  // The name of the value the entry takes ("FILE", "N"); empty for none.
  std::string_view value = {};
  // The text of its row in the --help text, "\n" between lines; empty when
  // the entry has no row of its own (the summary describes it, or each of
  // its choices has a row).
  std::string_view help = {};
  // The words its value may be; empty when it may be any.
  std::span<const Choice> choices = {};
  // What the completion offers for its value; the choices when it has any.
  Completion completion = Completion::kNothing;
  // Reading::kPosition: the numbers of the arguments it may be (1: the first).
  int first = 0;
  int last = 0;
};

// An exit status and when the program ends with it.
struct ExitStatus {
  int status = 0;
  std::string_view help = {};  // "\n" between lines
};

// A program's table, the parts in the order of its --help text.
struct OptionTable {
  std::string_view program = {};
  // The command lines, "quillmere --help | --version"; the --help text puts
  // "Usage: " before the first.
  std::span<const std::string_view> synopsis = {};
  // The lines after the command lines, each ending "\n".
  std::string_view summary = {};
  // In the order of their rows; the environment variables have rows of
  // their own under "Environment:".
  std::span<const OptionEntry> entries = {};
  // The column where the help of an entry's row begins, and of a variable's.
  int column = 0;
  int environment_column = 0;
  // The lines after the entries' rows ("Prints nothing on success.\n").
  std::string_view outcome = {};
  std::span<const ExitStatus> statuses = {};
  // The pages the --help text ends by naming: "cntsort(1) and count-file(5)".
  std::string_view see_also = {};
};

// The spellings of `entry`, in their order; none for a value alone.
std::vector<std::string_view> Spellings(const OptionEntry& entry);

// The text that `table`'s program prints for --help: "Usage: " and the
// command lines, the summary, a row for each entry with help and for each
// choice, the outcome, the variables under "Environment:", the statuses
// under "Exit status:", and "See ...".  A row is two blanks, the entry's
// form and its help from the column on.  The form is the spellings and the
// value's name, after an "=" for an option ("-o, --output=FILE",
// "--format=tsv" for a choice) and directly otherwise ("/OUTPUT",
// "INPUT").  A form that reaches past the column stands on a line of its
// own; one that reaches the column keeps two blanks before the help.
// Further lines of help begin at the column.
std::string UsageText(const OptionTable& table);

}  // namespace qm
