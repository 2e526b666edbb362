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

#include "base/names.h"
#include "base/strings.h"

namespace qm {

class BlockReader {
 public:
  // The byte that ends the data.
  static constexpr char kCtrlZ = 26;

  // Takes over the open descriptor `fd`, which it closes.
  explicit BlockReader(int fd);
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

 private:
  static constexpr char kCR = 13;
  static constexpr char kLF = 10;

  // The first CR, LF or Ctrl-Z of the block at or after `from` (which must
  // lie in the block), or count_.
  inline size_t NextLineEnd(size_t from);
  // Bit k set: byte `window + k` of the block is a CR, LF or Ctrl-Z (bits
  // past the block's end clear).
  uint64_t LineEndsAt(size_t window) const;

  // True when an unread byte is in the block, refilling it when it is used up.
  bool FillBlock() { return position_ < count_ || Refill(); }
  bool Refill();

  int fd_;
  std::unique_ptr<char[]> block_;
  size_t count_ = 0;
  size_t position_ = 0;
  // The line ends of the 64 bytes from window_, found once for all the lines
  // that end there; kNoWindow when none are held.
  static constexpr size_t kNoWindow = ~size_t{0};
  size_t window_ = kNoWindow;
  uint64_t ends_ = 0;
  std::string line_;  // a line that does not lie whole in the block
};

// The line ends of 64 bytes are found at once and then taken one by one,
// so a line costs a few instructions and no branch on its length.
size_t BlockReader::NextLineEnd(size_t from) {
  size_t window = from & ~size_t{63};
  if (window != window_) {
    window_ = window;
    ends_ = LineEndsAt(window);
  }
  uint64_t ends = ends_ & (~uint64_t{0} << (from - window));
  while (ends == 0) {
    window += 64;
    if (window >= count_) return count_;
    window_ = window;
    ends_ = LineEndsAt(window);
    ends = ends_;
  }
  return window + static_cast<size_t>(std::countr_zero(ends));
}

// A line that lies whole in the block, with the byte after a CR in it too,
// is given in place; every other line, and every error, is left to ReadLine,
// which then starts from the same state.  Inline: it is the hot loop of
// every reader of count files.
std::string_view BlockReader::ReadLineView() {
  if (position_ < count_) {
    const char* const begin = block_.get() + position_;
    const char* const end = block_.get() + count_;
    const char* const p = block_.get() + NextLineEnd(position_);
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
