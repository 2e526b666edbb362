// Reading a file line by line through a read-ahead block.
//
// CR LF, CR alone and LF alone each end a line (a CR followed by LF is one
// line end, also across a block boundary), and Ctrl-Z ends the data.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "text/names.h"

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
  std::string_view ReadLineView();

  // True when no byte is left or the next byte is Ctrl-Z.  Consumes nothing.
  bool AtEndOfData() { return !FillBlock() || block_[position_] == kCtrlZ; }

  // The unread rest of the block, refilled when it is used up; false at the
  // end of the file.  Consumes what it returns.
  bool TakeBlock(std::string_view& bytes);

 private:
  // True when an unread byte is in the block, refilling it when it is used up.
  bool FillBlock();

  int fd_;
  std::unique_ptr<char[]> block_;
  size_t count_ = 0;
  size_t position_ = 0;
  std::string line_;  // a line that does not lie whole in the block
};

// Opens `name` for reading, with its first block read; `status` receives the
// opened file's.  Errors: the one that kept the name from being resolved,
// kFileNotFound for a missing file, kAccessDenied for a directory, and the
// file system's.  The source of a copy (`regular_only`) must be a regular
// file (kAccessDenied otherwise): a pipe or a device would be copied without
// end, and it is opened without waiting for a pipe's writer.
std::unique_ptr<BlockReader> OpenBlockReader(const ResolvedName& name, struct stat& status,
                                             bool regular_only = false);

}  // namespace qm
