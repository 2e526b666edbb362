// Reading a file line by line through a read-ahead block.

#include "base/blockreader.h"

#include <fcntl.h>

#include <bit>
#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/fileerrors.h"
#include "base/filesystem.h"

namespace qm {

namespace {

// Lines are assembled from a read-ahead block.  Nothing depends on its size,
// so it is read in large pieces.
constexpr size_t kReadBlockSize = 64 * 1024;

}  // namespace

// The line ends are looked for 64 bytes at a time, so the block has room for
// 64 bytes past its end; they are set, but never taken for line ends.
BlockReader::BlockReader(int fd) : fd_(fd), block_(new char[kReadBlockSize + 64]()) {}

BlockReader::~BlockReader() {
  fs::CloseQuietly(fd_);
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
  window_ = kNoWindow;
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
    const char* p = block_.get() + NextLineEnd(position_);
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

uint64_t BlockReader::LineEndsAt(size_t window) const {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kLow7 = kOnes * 0x7f;
  // The high bit of each byte of v that is zero, and of no other byte.
  auto zero_bytes = [](uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
  uint64_t ends = 0;
  for (size_t k = 0; k < 8; ++k) {
    uint64_t w;
    std::memcpy(&w, block_.get() + window + 8 * k, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    const uint64_t found = zero_bytes(w ^ (kOnes * kCR)) | zero_bytes(w ^ (kOnes * kLF)) |
                           zero_bytes(w ^ (kOnes * kCtrlZ));
    // The high bits, one a byte, gathered into the low byte in byte order.
    const uint64_t bits = ((found >> 7) * 0x0102040810204080u) >> 56;
    ends |= bits << (8 * k);
  }
  const size_t valid = count_ - window;
  if (valid < 64) ends &= (uint64_t{1} << valid) - 1;
  return ends;
}

std::unique_ptr<BlockReader> OpenBlockReader(const ResolvedName& name, struct stat& status,
                                             bool regular_only) {
  RaiseUnresolved(name);
  if (!name.exists) RaiseError(kFileNotFound);
  if (regular_only && !S_ISREG(name.status.st_mode)) RaiseError(kAccessDenied);
  const int fd = fs::Open(name.path, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) RaiseError(errno == ENOENT ? kFileNotFound : FileErrorNumber(errno));
  auto reader = std::make_unique<BlockReader>(fd);
  if (fs::Fstat(fd, &status) != 0) RaiseFileError(errno);
  if (S_ISDIR(status.st_mode) || (regular_only && !S_ISREG(status.st_mode))) {
    RaiseError(kAccessDenied);
  }
  reader->AtEndOfData();  // fills the first block
  return reader;
}

}  // namespace qm
