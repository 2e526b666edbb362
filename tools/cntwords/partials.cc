/*
 * Turns "WORD<TAB>COUNT" lines into entries, checking each line and naming the one that fails.
 * Next asks ReadLine for a line; ReadLine looks for an LF in the block, has Refill slide and
 * extend the block when there is none, and gives the bytes found to ParsePartialLine. A line is
 * kept as offsets into the block, since a refill moves the bytes and may reallocate them. In
 * sorted mode Next must read one line past an entry to know it is complete, and that line waits in
 * peek_ for the following call.
 */
#include "tools/cntwords/partials.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "files/filesystem.h"
#include "tools/cntwords/utf8.h"

namespace qm::words {

namespace {

// A reader of one range of many, on one thread of many, holds little.
constexpr size_t kRangeBlock = size_t{64} << 10;

}  // namespace

bool ParsePartialLine(std::string_view line, std::string_view& word, uint64_t& count,
                      std::string& reason) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    reason = "no tab between word and count";
    return false;
  }
  word = line.substr(0, tab);
  // What follows the first tab must be the count alone, so a second tab, as in "THE\t1\t2", fails
  // the number check below.
  const std::string_view digits = line.substr(tab + 1);
  if (word.empty()) {
    reason = "an empty word";
    return false;
  }
  for (char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = "a control character in the word";
      return false;
    }
  }
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  if (!IsValidUtf8(w, w + word.size())) {
    reason = "a word that is not valid UTF-8";
    return false;
  }
  count = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, count);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9' || stop != end ||
      error == std::errc::result_out_of_range || count == 0) {
    reason = error == std::errc::result_out_of_range ? "a count beyond 64 bits"
                                                     : "a count that is not a number from 1 up";
    return false;
  }
  return true;
}

// A block of zero bytes could not grow by doubling, hence the lower bound.
PartialReader::PartialReader(int fd, Mode mode, size_t block_size)
    : fd_(fd), mode_(mode), block_size_(std::max<size_t>(block_size, 64)) {}

PartialReader::PartialReader(int fd, Mode mode, uint64_t begin, uint64_t end)
    : fd_(fd), mode_(mode), ranged_(true), offset_(begin), end_(end), block_size_(kRangeBlock) {}

bool PartialReader::Refill(size_t keep) {
  if (block_.empty()) block_.resize(block_size_);
  std::memmove(block_.data(), block_.data() + keep, held_ - keep);
  held_ -= keep;
  pos_ -= keep;
  // A word that lies before `keep` is dropped with the bytes, and its offset falls back to 0
  // rather than wrapping round.
  word_at_ = word_at_ >= keep ? word_at_ - keep : 0;
  // A full block must grow before the read: a read into no room gives 0 bytes, which would pass
  // for the end of the input.
  if (held_ == block_.size()) block_.resize(2 * block_.size());  // a long line
  if (at_end_) return false;
  const size_t room = block_.size() - held_;
  const ssize_t n = !ranged_ ? fs::Read(fd_, block_.data() + held_, room)
                    : offset_ == end_
                        ? 0
                        : fs::ReadAt(fd_, block_.data() + held_,
                                     static_cast<size_t>(std::min<uint64_t>(room, end_ - offset_)),
                                     static_cast<off_t>(offset_));
  if (n < 0) throw SystemCallError(errno);
  offset_ += static_cast<uint64_t>(n);
  if (n == 0) {
    at_end_ = true;
    return false;
  }
  held_ += static_cast<size_t>(n);
  return true;
}

bool PartialReader::ReadLine(size_t keep, Line& line) {
  size_t searched = pos_;  // bytes from pos_ up to here hold no LF
  for (;;) {
    const void* lf =
        held_ == searched ? nullptr : std::memchr(block_.data() + searched, '\n', held_ - searched);
    if (lf != nullptr) {
      const auto end = static_cast<size_t>(static_cast<const char*>(lf) - block_.data());
      ++lines_;
      std::string_view word;
      uint64_t count;
      std::string reason;
      if (!ParsePartialLine(std::string_view(block_.data() + pos_, end - pos_), word, count,
                            reason)) {
        throw MessageError(reason, lines_);
      }
      line = {pos_, word.size(), count, end + 1};
      return true;
    }
    const size_t moved = keep;
    // Where the new bytes will begin once the kept ones have moved, so that a long line is not
    // searched again from its start at each refill.
    searched = held_ - moved;
    if (!Refill(keep)) {
      // Input that ends exactly between two lines is a plain end; bytes left over are a line
      // without its LF.
      if (pos_ == held_) return false;
      throw MessageError("a last line without its line end: the file was cut short", lines_ + 1);
    }
    keep = 0;  // what was kept now begins the block
  }
}

void PartialReader::Take(const Line& line) {
  word_at_ = line.word_at;
  word_size_ = line.word_size;
  count_ = line.count;
  pos_ = line.end;
}

bool PartialReader::Next() {
  if (disorder_) {
    // Cleared before the throw while has_peek_ stays set, so the next call gives the line out of
    // order instead of raising again.
    disorder_ = false;
    throw OutOfOrder(peek_line_);
  }
  Line line;
  if (has_peek_) {
    line = peek_;
    has_peek_ = false;
    entry_line_ = peek_line_;
  } else {
    if (!ReadLine(pos_, line)) return false;
    entry_line_ = lines_;
  }
  Take(line);
  if (mode_ == Mode::kLines) return true;
  for (;;) {
    // The entry's word stays in the block while the next line is read.
    Line next;
    if (!ReadLine(word_at_, next)) return true;
    const int order =
        std::string_view(block_.data() + next.word_at, next.word_size).compare(word());
    if (order != 0) {
      peek_ = next;
      peek_line_ = lines_;
      has_peek_ = true;
      disorder_ = order < 0 && mode_ == Mode::kSorted;
      return true;
    }
    // Tested by subtraction because the sum itself would wrap: with count_ at 2^64-2, a next count
    // of 1 passes and 2 is refused.
    if (count_ > UINT64_MAX - next.count) {
      throw MessageError("a sum of counts beyond 64 bits", lines_);
    }
    count_ += next.count;
    pos_ = next.end;
  }
}

}  // namespace qm::words
