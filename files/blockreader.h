// Reading a file line by line through a read-ahead block.
//
// CR LF, CR alone and LF alone each end a line (a CR followed by LF is one
// line end, also across a block boundary), and Ctrl-Z ends the data.
#pragma once

#include <sys/stat.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/strings.h"
#include "files/names.h"

namespace qm {

class BlockReader {
 public:
  // The byte that ends the data.
  static constexpr char kCtrlZ = 26;

  // Takes over the open descriptor `fd`, which it closes.
  explicit BlockReader(int fd);
  // Takes note of the size of the file, from its status.
  void NoteStatus(const struct stat& status);
  ~BlockReader();
  BlockReader(const BlockReader&) = delete;
  BlockReader& operator=(const BlockReader&) = delete;

  // The next line into `line`, without its line end.  Errors:
  // kInputPastEnd with no data left, kTextTooLong for a line longer than
  // TextLimit (the reader then stands after the part it took).
  void ReadLine(std::string& line);
  // The same as a view, valid until the next read: a line that lies whole in
  // the block is given in place.
  inline std::string_view ReadLineView();

  // True when no byte is left or the next byte is Ctrl-Z.  Consumes nothing.
  bool AtEndOfData() { return !FillBlock() || block_[position_] == kCtrlZ; }

  // The unread rest of the block, refilled when it is used up; false at the
  // end of the file.  Consumes what it returns.
  bool TakeBlock(std::string_view& bytes);

  // For readers that take lines of their own form straight from the block:
  // the unread rest of the block, valid after AtEndOfData was false and until
  // the next read (not refilled here), and Skip(n), which consumes its first
  // n bytes.  A line of another form is left to ReadLineView.
  std::string_view UnreadBlock() const {
    return std::string_view(block_.get() + position_, count_ - position_);
  }
  void Skip(size_t n) { position_ += n; }

  // The size of a regular file when it was opened, 0 for other files: how
  // much there is to read, where it is known.
  uint64_t FileSize() const { return file_size_; }

  // The descriptor read from, for a look at the file's own attributes.
  int fd() const { return fd_; }

 private:
  static constexpr char kCR = 13;
  static constexpr char kLF = 10;

  // The first CR, LF or Ctrl-Z in [p, end), or end.
  static inline const char* FindLineEnd(const char* p, const char* end);

  // True when an unread byte is in the block, refilling it when it is used up.
  bool FillBlock() { return position_ < count_ || Refill(); }
  bool Refill();

  int fd_;
  std::unique_ptr<char[]> block_;
  size_t count_ = 0;
  size_t position_ = 0;
  uint64_t file_size_ = 0;
  std::string line_;  // a line that does not lie whole in the block
};

// Eight bytes are tested at a time: a byte of w equal to one of the three
// leaves a zero byte after the exclusive or, whose high bit the subtraction
// sets; bits can be set wrongly only above a true zero byte, so the lowest
// bit set marks the first match.
const char* BlockReader::FindLineEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  auto zero_bytes = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      const uint64_t found = zero_bytes(w ^ (kOnes * kCR)) | zero_bytes(w ^ (kOnes * kLF)) |
                             zero_bytes(w ^ (kOnes * kCtrlZ));
      if (found != 0) return p + std::countr_zero(found) / 8;
      p += 8;
    }
  }
  while (p != end && *p != kCR && *p != kLF && *p != kCtrlZ) ++p;
  return p;
}

// A line that lies whole in the block, with the byte after a CR in it too,
// is given in place; every other line, and every error, is left to ReadLine,
// which then starts from the same state.  Inline: it is the hot loop of
// every reader of count files.
std::string_view BlockReader::ReadLineView() {
  if (position_ < count_) {
    const char* const begin = block_.get() + position_;
    const char* const end = block_.get() + count_;
    const char* const p = FindLineEnd(begin, end);
    const auto taken = static_cast<size_t>(p - begin);
    if (p != end && taken <= static_cast<size_t>(TextLimit)) {
      if (*p == kLF || (*p == kCR && p + 1 != end)) {
        position_ += taken + 1;
        if (*p == kCR && p[1] == kLF) ++position_;
        return std::string_view(begin, taken);
      }
      if (*p == kCtrlZ && taken > 0) {
        position_ += taken;  // the Ctrl-Z is not consumed
        return std::string_view(begin, taken);
      }
    }
  }
  ReadLine(line_);
  return line_;
}

// Opens `name` for reading, with its first block read; `status` receives the
// opened file's.  Errors: the one that kept the name from being resolved,
// kFileNotFound for a missing file, kAccessDenied for a directory, and the
// file system's.  The source of a copy (`regular_only`) must be a regular
// file (kAccessDenied otherwise): a pipe or a device would be copied without
// end, and it is opened without waiting for a pipe's writer.
std::unique_ptr<BlockReader> OpenBlockReader(const ResolvedName& name, struct stat& status,
                                             bool regular_only = false);

}  // namespace qm
