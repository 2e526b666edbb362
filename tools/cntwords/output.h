// The count list as it is written: its three formats, written entry by
// entry as the entries come, and the limits of the legacy tools that a list
// may go beyond.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/entrysource.h"

namespace qm::words {

enum class Format { kCnt, kTsv, kJson };

// Where written bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::string_view bytes) = 0;
};

// Writes entries in `format` to `sink`, through a buffer:
//   kCnt   "WORD, COUNT" and CR LF, as count files hold them;
//   kTsv   "WORD<TAB>COUNT" and LF, the partial counts that --merge reads;
//   kJson  one array of [word, count] pairs.
//
// A writer of a `piece` writes one part of a list, to be put together with
// the others: in kJson each entry with its comma before it, and no brackets.
class EntryWriter {
 public:
  EntryWriter(Format format, ByteSink& sink, bool piece = false);
  void Add(std::string_view word, uint64_t count);
  // Ends the list and writes out what is held.
  void Finish();

 private:
  void Flush();

  Format format_;
  ByteSink& sink_;
  bool piece_;
  size_t buffer_size_;
  std::string buffer_;
  bool first_ = true;
};

// What of a list the legacy tools may not read, gathered entry by entry.
struct LegacyLimits {
  uint64_t entries = 0;
  uint64_t largest_count = 0;
  size_t longest_word = 0;

  void Note(std::string_view word, uint64_t count);
  void Add(const LegacyLimits& other);
};

// The entries in `format`, as EntryWriter writes them.
std::string FormatEntries(const std::vector<Entry>& entries, Format format);

// One line for each limit of the legacy tools that a list goes beyond
// (more than 20001 entries, a count above 32767, a word of 32747 bytes or
// more), each naming the limit; none when they can read the list.
std::vector<std::string> LegacyLimitWarnings(const LegacyLimits& limits);
std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries);

}  // namespace qm::words
