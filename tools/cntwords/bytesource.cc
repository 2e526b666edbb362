/*
 * Reads a descriptor, counting its bytes, and lets a caller peek at a source: Head buffers the
 * first bytes, and Read replays them before reading on.
 */
#include "tools/cntwords/bytesource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/filesystem.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {

size_t DescriptorSource::Read(char* data, size_t size) {
  const ssize_t n = fs::Read(fd_, data, size);
  if (n < 0) throw SystemCallError(errno);
  read_ += static_cast<unsigned long long>(n);
  return static_cast<size_t>(n);
}

std::string_view HeadSource::Head(size_t n) {
  // A pipe may give the head in pieces.
  while (head_.size() < n) {
    char bytes[64];
    const size_t got = source_.Read(bytes, std::min(sizeof bytes, n - head_.size()));
    if (got == 0) break;
    head_.append(bytes, got);
  }
  return std::string_view(head_).substr(0, n);
}

void HeadSource::Skip(size_t n) {
  // Stops at the head's end: with 3 bytes held, Skip(5) leaves at_ at 3.
  at_ = std::min(head_.size(), at_ + n);
}

size_t HeadSource::Read(char* data, size_t size) {
  if (at_ == head_.size()) return source_.Read(data, size);
  // May return less than size though more follows; the next call reads the source.
  const size_t n = std::min(size, head_.size() - at_);
  std::memcpy(data, head_.data() + at_, n);
  at_ += n;
  return n;
}

}  // namespace qm::words
