// Reading a file line by line through a read-ahead block.

#include "text/blockreader.h"

#include <fcntl.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "text/errors.h"
#include "text/fileerrors.h"
#include "text/filesystem.h"
#include "text/strings.h"

namespace qm {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = BlockReader::kCtrlZ;

// Lines are assembled from a read-ahead block.  Nothing depends on its size,
// so it is read in large pieces.
constexpr size_t kReadBlockSize = 64 * 1024;

// The first CR, LF or Ctrl-Z in [p, end), or end.  Eight bytes are tested at
// a time: a byte of w equal to one of the three leaves a zero byte after the
// exclusive or, whose high bit the subtraction sets; bits can be set wrongly
// only above a true zero byte, so the lowest bit set marks the first match.
const char* FindLineEnd(const char* p, const char* end) {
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

}  // namespace

BlockReader::BlockReader(int fd) : fd_(fd), block_(new char[kReadBlockSize]) {}

BlockReader::~BlockReader() {
  fs::CloseQuietly(fd_);
}

bool BlockReader::TakeBlock(std::string_view& bytes) {
  if (!FillBlock()) return false;
  bytes = std::string_view(block_.get() + position_, count_ - position_);
  position_ = count_;
  return true;
}

bool BlockReader::FillBlock() {
  if (position_ < count_) return true;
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

// A line that lies whole in the block, with the byte after a CR in it too,
// is given in place; every other line, and every error, is left to ReadLine,
// which then starts from the same state.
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
