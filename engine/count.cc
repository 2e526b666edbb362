// Counting the words of a text file: every word of the file is counted under
// its upper-cased form, and the distinct words are sorted with their counts
// into the count file's order.
//
// Words hold only letters, apostrophes and hyphens, so two words are equal
// under the sort's collation exactly when they are equal once upper-cased.
// Sorting every word and collapsing the runs of equal ones therefore gives
// the same entries in the same order as sorting the distinct words: which
// way equal words ended in the sort never reached the file.  Counting first
// sorts a table of a few thousand words instead of one of 20001.

#include "engine/count.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "engine/wordindex.h"
#include "engine/words.h"
#include "files/linefiles.h"
#include "keyedsort/keyedsort.h"
#include "run/checkline.h"

namespace qm {

namespace {

// The distinct words of a text, upper-cased, in the order first met, with
// the number of times each occurs.
struct WordTable {
  TextTable words;
  std::vector<int16_t> counts;
  int total = 0;  // every word, as the table of all words would hold them
};

// Counts the words of the open file `number`.  The table of all words ends at
// WordTableBound: a word after the 20001st is error 9.
WordTable ReadWords(FileNumber number) {
  WordTable table;
  WordIndex index;
  std::string upper;
  std::vector<std::string_view> line_words;
  BlockReader& reader = LineReader(number);
  while (!reader.AtEndOfData()) {
    // The words are views into the line's upper-cased copy: each is
    // counted before the next line is read.
    const std::string_view line = reader.ReadLineView();
    if (IsCommentLine(line)) continue;
    ExtractUpperCaseWords(line, upper, line_words);
    for (std::string_view word : line_words) {
      if (table.total > WordTableBound) RaiseError(kSubscriptOutOfRange);
      ++table.total;
      const auto [place, added] = index.Insert(word, WordHash(word), table.words);
      if (added) {
        table.counts.push_back(1);
      } else {
        ++table.counts[place];
      }
    }
  }
  return table;
}

// The count file's name: the base name of the text file + ".CNT".  The
// interactive program always passes a bare name (its file dialog makes the
// chosen directory current); a command-line tool can be given a path, whose
// directory part is kept whole, so that the count file is written beside the
// text file and a dot in a directory ("../notes.txt") does not cut the name.
std::string CountFileName(std::string_view text_name, NameSource names) {
  size_t bare = 0;
  if (names == NameSource::CommandLine) {
    const size_t slash = text_name.find_last_of("/\\");
    if (slash != std::string_view::npos) bare = slash + 1;
  }
  return Concat(Concat(text_name.substr(0, bare), BaseName(text_name.substr(bare))), ".CNT");
}

}  // namespace

WordCount CountWords(std::string_view text_name, EngineHost& host) {
  const ProcedureVariant& variant = host.variant();
  WordCount result{CountFileName(text_name, variant.names), 0};
  host.InstallErrorHandler();

  OpenFile(1, text_name, FileMode::Reading);
  WordTable table = ReadWords(1);
  CloseFile(1);
  const auto total = static_cast<int16_t>(table.total);
  // Sorting no words changes nothing, so the empty file skips it.
  if (total == 0) EndWithCheckLine("No Words Found");
  const auto distinct = static_cast<int16_t>(table.words.size());
  SortWithTags(table.words, 0, distinct, &table.counts, SortOrder::Ascending,
               AsciiUpperCollation());

  OpenFile(1, result.count_name, FileMode::Writing);
  WriteCountEntries(1, table.words, table.counts, table.words.size(), CountLayout::NumberText);
  CloseFile(1);

  if (ProcedureDisplay* display = variant.display) {
    display->ShowCountFileName(result.count_name);
    ShowWordCountBox(*display, total, distinct);
  }
  PrintText(Console, "Total Number of Words= ");
  PrintNumber(Console, total);
  EndPrintLine(Console);
  PrintText(Console, "Number of Different Words is= ");
  PrintNumber(Console, distinct);
  EndPrintLine(Console);

  result.distinct_words = distinct;
  return result;
}

}  // namespace qm
