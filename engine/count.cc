// Counting the words of a text file: every word of the file goes into one
// table, the table is sorted with words of any letter case side by side, and
// each run of words that are equal once upper-cased becomes one entry.

#include "engine/count.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/countfile.h"
#include "engine/words.h"
#include "text/errors.h"
#include "text/keyedsort.h"
#include "text/linefiles.h"
#include "text/strings.h"

namespace qm {

namespace {

// CompareText(UpperCase(a), UpperCase(b)) == 0, without building the texts.
bool EqualUpperCased(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseChar(static_cast<unsigned char>(a[i])) !=
        UpperCaseChar(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

void UpperCaseInPlace(std::string& word) {
  for (char& c : word) c = static_cast<char>(UpperCaseChar(static_cast<unsigned char>(c)));
}

// Every word of the open file `number`, in reading order.
std::vector<std::string> ReadWords(FileNumber number) {
  std::vector<std::string> words;
  std::string line;
  std::vector<std::string_view> line_words;
  while (!AtEndOfData(number)) {
    ReadLine(number, line);
    if (IsCommentLine(line)) continue;
    ExtractLineWords(line, line_words);
    for (std::string_view word : line_words) {
      if (words.size() > static_cast<size_t>(WordTableBound)) RaiseError(9);
      words.emplace_back(word);
    }
  }
  return words;
}

// The count file's name: the base name of the text file + ".CNT".  The
// interactive program always passes a bare name (its file dialog makes the
// chosen directory current); a command-line tool can be given a path, whose
// directory part is kept whole, so that the count file is written beside the
// text file and a dot in a directory ("../notes.txt") does not cut the name.
std::string CountFileName(std::string_view text_name, bool keep_directory) {
  size_t bare = 0;
  if (keep_directory) {
    const size_t slash = text_name.find_last_of("/\\");
    if (slash != std::string_view::npos) bare = slash + 1;
  }
  return Concat(Concat(text_name.substr(0, bare), BaseName(text_name.substr(bare))), ".CNT");
}

}  // namespace

WordCount CountWords(std::string_view text_name, int16_t name_field, EngineHost& host) {
  WordCount result{CountFileName(text_name, !host.interactive()), 0};
  host.InstallErrorHandler();

  OpenFile(1, text_name, FileMode::Reading);
  std::vector<std::string> words = ReadWords(1);
  CloseFile(1);
  const auto total = static_cast<int16_t>(words.size());
  // Sorting no words changes nothing, so the empty file skips it.
  if (total == 0) EndWithCheckLine("No Words Found");
  SortWithTags(words, 0, total, nullptr, SortOrder::Ascending, UpperCaseCollation());

  // Collapse in place: the distinct words move to the front of the table.
  std::vector<int16_t> counts(1, 1);
  size_t last = 0;
  for (size_t k = 1; k < words.size(); ++k) {
    if (EqualUpperCased(words[k], words[last])) {
      ++counts[last];
    } else {
      if (++last != k) words[last] = std::move(words[k]);
      counts.push_back(1);
    }
  }
  const auto distinct = static_cast<int16_t>(last + 1);

  OpenFile(1, result.count_name, FileMode::Writing);
  for (size_t i = 0; i <= last; ++i) {
    UpperCaseInPlace(words[i]);
    WriteCountEntry(1, words[i], counts[i], CountLayout::NumberText);
  }
  CloseFile(1);

  if (host.interactive()) {
    host.ShowText(name_field, result.count_name);
    ShowWordCountBox(host, total, distinct);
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
