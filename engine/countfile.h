// The count file: one entry a line, "WORD,COUNT", and comment lines that
// begin with an apostrophe.  An entry is read as ParseCountEntry reads it
// (ReadCountEntry one at a time, ReadCountEntries a whole table, taking the
// common lines in place) and written as WriteCountEntry writes it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "core/texttable.h"
#include "files/linefiles.h"

namespace qm {

// Word and count tables are indexed 0 to their bound.
inline constexpr int WordTableBound = 20000;
inline constexpr int MergeTableBound = 10000;  // the interactive merge

// A word table and its count table: the count at an index belongs to the
// word at the same index.
class CountTable {
 public:
  explicit CountTable(int bound);

  // Stores an entry at the next free index; past the bound is error 9.
  void Add(std::string_view word, int16_t count) { Add(word, count, word.size()); }
  // The same for a word of which `readable` bytes from its start may be read.
  void Add(std::string_view word, int16_t count, size_t readable) {
    if (size() > bound_) RaiseError(kSubscriptOutOfRange);
    words.Add(word, readable);
    counts.push_back(count);
  }

  int size() const { return static_cast<int>(words.size()); }
  int bound() const { return bound_; }

  TextTable words;
  std::vector<int16_t> counts;

 private:
  int bound_;
};

// How the count is written after the comma: word counting writes the number
// text alone ("THE, 12"), merging and sorting print it with its trailing
// blank ("THE, 12 ").
enum class CountLayout { NumberText, PrintedNumber };

// The entry of one line of a count file.  Returns false for a comment line,
// which yields no entry; otherwise sets word (a view into `line`) and count.
// A count outside the 16-bit range is error 6.
bool ParseCountEntry(std::string_view line, std::string_view& word, int16_t& count);

// Reads one line of an open count file and gives its entry as
// ParseCountEntry does.  Call it only while AtEndOfData is false.
bool ReadCountEntry(FileNumber number, std::string& word, int16_t& count);
// The same with the word as a view, valid until the file is next read.
bool ReadCountEntry(FileNumber number, std::string_view& word, int16_t& count);

// The entry of the common line form, "WORD, 12" or "WORD,12 " and its line
// end, at the front of [begin, end): a word without comma, control
// character or leading apostrophe, a comma, blanks, one to five decimal
// digits making at most 32767, blanks, then LF, or CR with the byte after it
// in range (a CR followed by LF is one line end).  Returns the bytes it
// takes, line end included, and sets word (a view into the range) and count
// as ParseCountEntry would; 0 for every other line, which is left to the
// general path.
inline size_t TakePlainEntry(const char* const begin, const char* const end, std::string_view& word,
                             int16_t& count) {
  constexpr char kCR = 13;
  constexpr char kLF = 10;
  if (begin == end || *begin == '\'') return 0;
  // The first comma or control character, eight bytes at a time: a byte
  // below 32 (or a comma, once the exclusive or makes it zero) sets its high
  // bit in the difference; bits are set wrongly only above a true match.
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      const uint64_t c = w ^ (kOnes * ',');
      const uint64_t found = (((w - kOnes * 32) & ~w) | ((c - kOnes) & ~c)) & kHighs;
      if (found != 0) {
        p += std::countr_zero(found) / 8;
        break;
      }
      p += 8;
    }
  }
  while (p != end && *p != ',' && static_cast<unsigned char>(*p) >= 32) ++p;
  if (p == end || *p != ',') return 0;
  const char* const comma = p++;
  while (p != end && *p == ' ') ++p;
  const char* const digits = p;
  int value = 0;
  while (p != end && static_cast<unsigned char>(*p - '0') < 10 && p - digits < 5) {
    value = value * 10 + (*p - '0');
    ++p;
  }
  if (p == digits || value > INT16_MAX) return 0;
  while (p != end && *p == ' ') ++p;
  if (p == end || p - begin > TextLimit) return 0;
  if (*p == kLF) {
    ++p;
  } else if (*p == kCR && p + 1 != end) {
    p += p[1] == kLF ? 2 : 1;
  } else {
    return 0;
  }
  word = std::string_view(begin, static_cast<size_t>(comma - begin));
  count = static_cast<int16_t>(value);
  return static_cast<size_t>(p - begin);
}

// Takes every entry of the rest of a count file: calls before_line() before
// each line is read and entry(word, count, readable) for each entry, where
// `readable` bytes from the word's start may be read (at least its size;
// the word is valid until the next read).  The common lines are taken
// straight from the read block; the first other one goes through
// ReadLineView and ParseCountEntry, which give every line its meaning.
template <typename BeforeLine, typename Entry>
void ForEachCountEntry(BlockReader& reader, BeforeLine before_line, Entry entry) {
  std::string_view word;
  int16_t count = 0;
  while (!reader.AtEndOfData()) {
    const std::string_view block = reader.UnreadBlock();
    const char* p = block.data();
    const char* const end = p + block.size();
    while (const size_t taken = TakePlainEntry(p, end, word, count)) {
      before_line();
      reader.Skip(taken);
      p += taken;
      entry(word, count, static_cast<size_t>(end - word.data()));
    }
    if (reader.AtEndOfData()) break;
    before_line();
    if (ParseCountEntry(reader.ReadLineView(), word, count)) entry(word, count, word.size());
  }
}

// Reads every entry of an open count file into `table` (error 9 when it is
// full); calls before_line() before each line is read.
template <typename BeforeLine>
void ReadCountEntries(FileNumber number, CountTable& table, BeforeLine before_line) {
  BlockReader& reader = LineReader(number);
  // The words are at most the file's bytes: room for them up front keeps
  // the store from growing by copies.  Room not used is never touched.
  constexpr uint64_t kMostReserved = 8 << 20;
  table.words.ReserveBytes(static_cast<size_t>(std::min(reader.FileSize(), kMostReserved)));
  ForEachCountEntry(reader, before_line,
                    [&](std::string_view word, int16_t count, size_t readable) {
                      table.Add(word, count, readable);
                    });
}
inline void ReadCountEntries(FileNumber number, CountTable& table) {
  ReadCountEntries(number, table, [] {});
}

// Writes one entry line: word, ",", the count in `layout`, CR LF.
void WriteCountEntry(FileNumber number, std::string_view word, int16_t count, CountLayout layout);
// Writes the entries 0 to n - 1 of a word table and its counts, each as
// WriteCountEntry does.
void WriteCountEntries(FileNumber number, const TextTable& words,
                       const std::vector<int16_t>& counts, size_t n, CountLayout layout);

// The name up to, not including, its first "."; the whole name without one.
std::string_view BaseName(std::string_view name);

}  // namespace qm
