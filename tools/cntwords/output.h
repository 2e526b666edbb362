// The count list as it is written: its formats, written entry by entry as
// the entries come, its total line, and the limits of the legacy tools that
// a list may go beyond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/entrysource.h"

namespace qm::words {

enum class Format { kCnt, kTsv, kJson, kJsonl };

// Where written bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// What is known of a list as it is written: its entries, the sum of their
// counts, and what of it the legacy tools may not read.
struct ListFigures {
  // Counts of merged partial counts may add up beyond 64 bits; the total
  // is still exact.
  __extension__ typedef unsigned __int128 Total;

  uint64_t entries = 0;
  Total total = 0;
  uint64_t largest_count = 0;
  size_t longest_word = 0;

  void Note(std::string_view word, uint64_t count);
  void Add(const ListFigures& other);
};

// Writes entries in `format` to `sink`, through a buffer:
//   kCnt   "WORD, COUNT" and CR LF, as count files hold them;
//   kTsv   "WORD<TAB>COUNT" and LF, the partial counts that --merge reads;
//   kJson  one array of [word, count] pairs;
//   kJsonl one JSON object a line, {"word": "THE", "count": 12}, and LF.
// With `total`, the sum of the counts and the number of entries follow, in
// a form that no reader of the format takes for an entry:
//   kCnt   a last comment line, "' total 12, distinct 5" and CR LF;
//   kJson  one object instead of the array:
//          {"entries": [...], "total": 12, "distinct": 5};
//   kJsonl a last object, {"total": 12, "distinct": 5};
//   kTsv   none: partial counts hold entries alone.
//
// A writer of a `piece` writes one part of a list, to be put together with
// the others: in kJson each entry with its comma before it, no brackets,
// and no total (ListHead and ListEnd give what surrounds the parts).
class EntryWriter {
 public:
  EntryWriter(Format format, ByteSink& sink, bool piece = false, bool total = false);
  void Add(std::string_view word, uint64_t count);
  // Ends the list and writes out what is held.
  void Finish();
  const ListFigures& figures() const { return figures_; }

 private:
  void Flush();

  Format format_;
  ByteSink& sink_;
  bool piece_;
  bool total_;
  size_t buffer_size_;
  std::string buffer_;
  ListFigures figures_;
};

// What a list in `format` begins with before its entries, with a `total`.
std::string ListHead(Format format, bool total);
// What a list in `format` ends with after its entries, the list of `figures`
// (its total, when given; none without --total).
std::string ListEnd(Format format, const ListFigures& figures, bool total);

// The entries in `format`, as EntryWriter writes them.
std::string FormatEntries(const std::vector<Entry>& entries, Format format, bool total = false);

// One line for each limit of the legacy tools that a list goes beyond
// (more than 20001 entries, a count above 32767, a word of 32747 bytes or
// more), each naming the limit; none when they can read the list.
std::vector<std::string> LegacyLimitWarnings(const ListFigures& figures);
std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries);

}  // namespace qm::words
