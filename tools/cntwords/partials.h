// Partial counts: the lines "WORD<TAB>COUNT" that --format=tsv writes, read
// back, so that counts of parts of a corpus merge into the count of the
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {

// Reads one line (without its line end) as a partial count: a word (valid
// UTF-8, no tab or control character), a tab, and a count of 1 to 2^64-1
// in decimal digits (a CR at the end is allowed).  False with `reason` set
// when it is none.
bool ParsePartialLine(std::string_view line, std::string_view& word, uint64_t& count,
                      std::string& reason);

// Raised by a reader in sorted mode at a line whose word comes before the
// word of the line before.
class OutOfOrder : public std::exception {
 public:
  explicit OutOfOrder(unsigned long long line) : line_(line) {}
  unsigned long long line() const { return line_; }
  const char* what() const noexcept override { return "partial counts out of order"; }

 private:
  unsigned long long line_;
};

// The partial counts of the descriptor `fd` (which stays the caller's), an
// entry a line; every line ends with LF, the last one too: a file whose last
// line has none was cut short.  Next raises MessageError, with the line's
// number, for a line that is no partial count.
//
// In sorted mode, the mode of files in cntwords' own order, adjacent lines
// of one word make one entry, their counts added up (a sum beyond 64 bits
// is a MessageError of the line), and the call that would give a word that
// comes before the word of the line before raises OutOfOrder instead; that
// line is then the next entry in line mode.
class PartialReader : public EntrySource {
 public:
  enum class Mode { kLines, kSorted };

  // `block_size` bytes are read at a time (a long line takes more), taken
  // at the first Next.
  PartialReader(int fd, Mode mode, size_t block_size = size_t{1} << 20);
  // The lines of the bytes `begin` to `end` of the file `fd` (a line begins
  // at `begin` and at `end`), read at their offsets (pread), so that
  // several readers may share the descriptor.
  PartialReader(int fd, Mode mode, uint64_t begin, uint64_t end);

  bool Next() override;
  std::string_view word() const override {
    return std::string_view(block_.data() + word_at_, word_size_);
  }
  uint64_t count() const override { return count_; }

  // The number of the first line of the entry.
  unsigned long long line() const { return entry_line_; }
  void set_mode(Mode mode) { mode_ = mode; }

 private:
  struct Line {
    size_t word_at;
    size_t word_size;
    uint64_t count;
    size_t end;  // just after its LF
  };

  // Reads the line at pos_ into `line`; false at the end of the input.  The
  // bytes from `keep` on stay in the block when it is refilled.
  bool ReadLine(size_t keep, Line& line);
  // Moves the bytes from `keep` on to the block's start and reads on; false
  // at the end of the input.
  bool Refill(size_t keep);
  void Take(const Line& line);

  int fd_;
  Mode mode_;
  bool ranged_ = false;
  uint64_t offset_ = 0;  // ranged: where the next read begins, and where to stop
  uint64_t end_ = 0;
  size_t block_size_;
  std::vector<char> block_;
  size_t held_ = 0;
  size_t pos_ = 0;  // where the next line begins
  bool at_end_ = false;
  unsigned long long lines_ = 0;  // read so far
  bool has_peek_ = false;         // `peek_`, read but not yet taken
  bool disorder_ = false;         // `peek_` comes before the entry given
  Line peek_{};
  unsigned long long peek_line_ = 0;
  size_t word_at_ = 0;
  size_t word_size_ = 0;
  uint64_t count_ = 0;
  unsigned long long entry_line_ = 0;
};

}  // namespace qm::words
