// Reading a file line by line through a read-ahead block.

#include "files/blockreader.h"

#include <fcntl.h>

#include <cerrno>

#include "core/errors.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"

namespace qm {

namespace {

// Lines are assembled from a read-ahead block.  Nothing depends on its size,
// so it is read in large pieces.
constexpr size_t kReadBlockSize = 64 * 1024;

}  // namespace

BlockReader::BlockReader(int fd) : fd_(fd), block_(new char[kReadBlockSize]) {}

BlockReader::~BlockReader() {
  fs::CloseQuietly(fd_);
}

void BlockReader::NoteStatus(const struct stat& status) {
  file_size_ = S_ISREG(status.st_mode) ? static_cast<uint64_t>(status.st_size) : 0;
}

bool BlockReader::TakeBlock(std::string_view& bytes) {
  if (!FillBlock()) return false;
  bytes = std::string_view(block_.get() + position_, count_ - position_);
  position_ = count_;
  return true;
}

bool BlockReader::Refill() {
  const ssize_t n = fs::Read(fd_, block_.get(), kReadBlockSize);
  if (n < 0) RaiseFileError(errno);
  count_ = static_cast<size_t>(n);
  position_ = 0;
  return count_ > 0;
}

void BlockReader::ReadLine(std::string& line) {
  line.clear();
  bool took_a_byte = false;
  for (;;) {
    if (!FillBlock()) {
      if (!took_a_byte) RaiseError(kInputPastEnd);
      return;
    }
    const char* const begin = block_.get() + position_;
    const char* const end = block_.get() + count_;
    const char* p = FindLineEnd(begin, end);
    const auto taken = static_cast<size_t>(p - begin);
    if (line.size() + taken > static_cast<size_t>(TextLimit)) {
      position_ += taken;
      RaiseError(kTextTooLong);
    }
    line.append(begin, taken);
    position_ += taken;
    took_a_byte = took_a_byte || taken > 0;
    if (p == end) continue;
    if (*p == kCtrlZ) {
      // Not consumed: the data end here.
      if (!took_a_byte) RaiseError(kInputPastEnd);
      return;
    }
    ++position_;
    // A CR followed by LF is one line end, also when the LF opens the next block.
    if (*p == kCR && FillBlock() && block_[position_] == kLF) ++position_;
    return;
  }
}

std::unique_ptr<BlockReader> OpenBlockReader(const ResolvedName& name, struct stat& status,
                                             bool regular_only) {
  RaiseUnresolved(name);
  if (!name.exists) RaiseError(kFileNotFound);
  if (regular_only && !S_ISREG(name.status.st_mode)) RaiseError(kAccessDenied);
  const int fd = fs::OpenAt(name.folder->fd(), name.entry.empty() ? "." : name.entry,
                            O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) RaiseError(errno == ENOENT ? kFileNotFound : FileErrorNumber(errno));
  auto reader = std::make_unique<BlockReader>(fd);
  if (fs::Fstat(fd, &status) != 0) RaiseFileError(errno);
  if (S_ISDIR(status.st_mode) || (regular_only && !S_ISREG(status.st_mode))) {
    RaiseError(kAccessDenied);
  }
  reader->NoteStatus(status);
  reader->AtEndOfData();  // fills the first block
  return reader;
}

}  // namespace qm
