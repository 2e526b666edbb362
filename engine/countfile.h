// The count file: one entry a line, "WORD,COUNT", and comment lines that
// begin with an apostrophe.  Every reader takes entries with ReadCountEntry
// and every writer writes them with WriteCountEntry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/linefiles.h"
#include "base/texttable.h"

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
  void Add(std::string_view word, int16_t count);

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

// Reads every entry of an open count file into `table` (error 9 when it is
// full); calls before_line() before each line is read.
template <typename BeforeLine>
void ReadCountEntries(FileNumber number, CountTable& table, BeforeLine before_line) {
  BlockReader& reader = LineReader(number);
  std::string_view word;
  int16_t count = 0;
  while (!reader.AtEndOfData()) {
    before_line();
    if (ParseCountEntry(reader.ReadLineView(), word, count)) table.Add(word, count);
  }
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
