// The count file: reading and writing its entries, and the tables that hold
// them.
#include "engine/countfile.h"

#include "text/errors.h"
#include "text/strings.h"

namespace qm {

namespace {

// StripLeadingRepeats of `line` and word + ",", without building word + ",".
// That text is still a text: for a line of TextLimit characters without a
// comma it is one character too long (error 15).
std::string_view StripWordAndComma(std::string_view line, std::string_view word) {
  const size_t step = word.size() + 1;
  if (step > static_cast<size_t>(TextLimit)) RaiseError(15);
  while (line.size() >= step && line.compare(0, word.size(), word) == 0 &&
         line[word.size()] == ',') {
    line.remove_prefix(step);
  }
  return line;
}

}  // namespace

CountTable::CountTable(int bound) : bound_(bound) {}

void CountTable::Add(std::string_view word, int16_t count) {
  if (size() > bound_) RaiseError(9);
  words.emplace_back(word);
  counts.push_back(count);
}

bool ReadCountEntry(FileNumber number, std::string& word, int16_t& count) {
  // One line buffer for every entry read on this thread keeps the reading
  // free of allocations once the buffer has grown to the longest line.
  thread_local std::string line;
  ReadLine(number, line);
  if (!line.empty() && line[0] == '\'') return false;
  const std::string_view whole = line;
  const std::string_view word_text = TextBefore(whole, ",");
  // A line without a comma: its word and comma would be longer than the
  // line, so nothing is stripped and the whole line is the count text.
  const std::string_view count_text = StripWordAndComma(whole, word_text);
  count = RoundToInt16(TextToNumber(count_text));
  word.assign(word_text);
  return true;
}

void WriteCountEntry(FileNumber number, std::string_view word, int16_t count, CountLayout layout) {
  PrintText(number, word);
  PrintText(number, ",");
  if (layout == CountLayout::PrintedNumber) {
    PrintNumber(number, count);
  } else {
    std::string text;  // a sign and at most five digits: no allocation
    AppendNumberText(text, count);
    PrintText(number, text);
  }
  EndPrintLine(number);
}

std::string_view BaseName(std::string_view name) {
  return TextBefore(name, ".");
}

}  // namespace qm
