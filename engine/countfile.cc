// The count file: reading and writing its entries, and the tables that hold
// them.
#include "engine/countfile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/strings.h"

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

namespace {

// The digits of a count's magnitude (0 to 32768) followed by `tail`, as the
// bytes of a word, and their number: the digits are formed all five and the
// leading zeros shifted out, so no step depends on the number's length.
struct DigitsAndTail {
  uint64_t bytes;
  size_t size;
};
DigitsAndTail CountDigits(uint32_t m, uint64_t tail, size_t tail_size) {
  const size_t digits =
      1 + size_t{m >= 10} + size_t{m >= 100} + size_t{m >= 1000} + size_t{m >= 10000};
  const uint64_t zeros = 0x3030303030u;
  const uint64_t five = zeros | m / 10000 | (m / 1000 % 10) << 8 | (m / 100 % 10) << 16 |
                        (m / 10 % 10) << 24 | static_cast<uint64_t>(m % 10) << 32;
  const uint64_t kept = five >> (8 * (5 - digits));
  return {kept | tail << (8 * digits), digits + tail_size};
}

}  // namespace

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
  // Left unset: only what is assembled is written.  The room past the
  // longest line takes the whole steps of eight bytes below.
  const std::unique_ptr<char[]> piece(new char[kPiece + TextLimit + kMostBesideWord + 8]);
  char* const begin = piece.get();
  char* out = begin;
  const bool printed = layout == CountLayout::PrintedNumber;
  const uint64_t tail = printed ? 0x0a0d20u : 0x0a0du;  // " " CR LF, or CR LF
  const size_t tail_size = printed ? 3 : 2;
  const char* const store = words.store();
  const TextTable::Element* const elements = words.elements().data();
  for (size_t i = 0; i < n; ++i) {
    if constexpr (std::endian::native == std::endian::little) {
      // A word is copied in steps of eight bytes: every text can be read
      // eight bytes at a time to its end (TextTable::kReadSlack), and the
      // bytes copied past it are overwritten or never written out.
      const TextTable::Element e = elements[i];
      const char* const word = store + e.offset;
      for (size_t k = 0; k < e.size; k += 8) std::memcpy(out + k, word + k, 8);
      out += e.size;
      const int16_t count = counts[i];
      out[0] = ',';
      out[1] = count < 0 ? '-' : ' ';
      const uint32_t magnitude =
          count < 0 ? 0u - static_cast<uint32_t>(count) : static_cast<uint32_t>(count);
      const DigitsAndTail rest = CountDigits(magnitude, tail, tail_size);
      std::memcpy(out + 2, &rest.bytes, 8);
      out += 2 + rest.size;
    } else {
      const std::string_view word = words[i];
      std::memcpy(out, word.data(), word.size());
      out += word.size();
      *out++ = ',';
      out = WriteNumberText(out, counts[i]);
      if (printed) *out++ = ' ';
      *out++ = '\r';
      *out++ = '\n';
    }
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
