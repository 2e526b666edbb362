// The count file: reading and writing its entries, and the tables that hold
// them.
#include "engine/countfile.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "base/errors.h"
#include "base/strings.h"

namespace qm {

namespace {

// StripLeadingRepeats of `line` and word + ",", without building word + ",".
// That text is still a text: for a line of TextLimit characters without a
// comma it is one character too long (error 15).
std::string_view StripWordAndComma(std::string_view line, std::string_view word) {
  const size_t step = word.size() + 1;
  if (step > static_cast<size_t>(TextLimit)) RaiseError(kTextTooLong);
  while (line.size() >= step && line.compare(0, word.size(), word) == 0 &&
         line[word.size()] == ',') {
    line.remove_prefix(step);
  }
  return line;
}

// The count of the common entry form, "WORD, 12" or "WORD,12 ": blanks,
// one to five decimal digits and blanks, at most 32767.  It holds no comma,
// so nothing of it is stripped, and TextToNumber and RoundToInt16 give that
// integer for it.  False for every other text, which takes the general path.
bool PlainCount(std::string_view text, int16_t& count) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const size_t digits_start = i;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - digits_start < 5) {
    value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == digits_start || value > INT16_MAX) return false;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return false;
  count = static_cast<int16_t>(value);
  return true;
}

}  // namespace

CountTable::CountTable(int bound) : bound_(bound) {
  // Room for a full table up front: growing by copying would touch twice the
  // memory, and untouched room costs nothing.
  words.Reserve(static_cast<size_t>(bound) + 1);
  counts.reserve(static_cast<size_t>(bound) + 1);
}

bool ParseCountEntry(std::string_view line, std::string_view& word, int16_t& count) {
  if (!line.empty() && line[0] == '\'') return false;
  const size_t comma = line.find(',');
  if (comma != std::string_view::npos && PlainCount(line.substr(comma + 1), count)) {
    word = line.substr(0, comma);
    return true;
  }
  const std::string_view word_text = TextBefore(line, ",");
  // A line without a comma: its word and comma would be longer than the
  // line, so nothing is stripped and the whole line is the count text.
  const std::string_view count_text = StripWordAndComma(line, word_text);
  count = RoundToInt16(TextToNumber(count_text));
  word = word_text;
  return true;
}

bool ReadCountEntry(FileNumber number, std::string_view& word, int16_t& count) {
  return ParseCountEntry(ReadLineView(number), word, count);
}

bool ReadCountEntry(FileNumber number, std::string& word, int16_t& count) {
  std::string_view view;
  if (!ReadCountEntry(number, view, count)) return false;
  word.assign(view);
  return true;
}

void WriteCountEntry(FileNumber number, std::string_view word, int16_t count, CountLayout layout) {
  if (number == Console) {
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
    return;
  }
  // A file takes the same bytes as one item: the line assembled in a buffer
  // that keeps its storage from entry to entry.
  thread_local std::string line;
  line.assign(word);
  line += ',';
  AppendNumberText(line, count);
  if (layout == CountLayout::PrintedNumber) line += ' ';
  line += "\r\n";
  PrintText(number, line);
}

void WriteCountEntries(FileNumber number, const TextTable& words,
                       const std::vector<int16_t>& counts, size_t n, CountLayout layout) {
  if (number == Console) {
    for (size_t i = 0; i < n; ++i) WriteCountEntry(number, words[i], counts[i], layout);
    return;
  }
  // The lines are assembled in pieces of at least the writer's block, which
  // it writes as they come: the bytes are copied once.
  constexpr size_t kPiece = 64 * 1024;
  constexpr size_t kMostBesideWord = 10;  // ",", sign and five digits, " ", CR LF
  // Left unset: only what is assembled is written.
  const std::unique_ptr<char[]> piece(new char[kPiece + TextLimit + kMostBesideWord]);
  char* const begin = piece.get();
  char* out = begin;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view word = words[i];
    std::memcpy(out, word.data(), word.size());
    out += word.size();
    *out++ = ',';
    out = WriteNumberText(out, counts[i]);
    if (layout == CountLayout::PrintedNumber) *out++ = ' ';
    *out++ = '\r';
    *out++ = '\n';
    if (static_cast<size_t>(out - begin) >= kPiece) {
      PrintText(number, std::string_view(begin, static_cast<size_t>(out - begin)));
      out = begin;
    }
  }
  PrintText(number, std::string_view(begin, static_cast<size_t>(out - begin)));
}

std::string_view BaseName(std::string_view name) {
  return TextBefore(name, ".");
}

}  // namespace qm
