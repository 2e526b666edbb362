// What the tests of cntwords' input share: texts compressed as the
// formats' own programs write them, texts in UTF-16 and UTF-32, and a
// source that gives a string's bytes in pieces.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "tools/cntwords/bytesource.h"
#include "tools/cntwords/compressed.h"

namespace qm::testing {

// `text` compressed in `compression` (not kNone) as one gzip member
// (zlib's, with a file name in its header), bzip2 stream, xz stream (CRC64)
// or zstd frame (with its checksum).  xz data is cut into blocks of
// `xz_block` bytes of text, as xz writes on several threads, when it is
// not 0.
std::string Compressed(words::Compression compression, std::string_view text, size_t xz_block = 0);

// The text `utf8` (valid UTF-8) in UTF-16 or UTF-32, little-endian or
// big-endian, without a byte-order mark.
std::string Utf16(std::string_view utf8, bool little_endian);
std::string Utf32(std::string_view utf8, bool little_endian);

// A descriptor that reads `bytes` from its start (a file in memory); the
// caller closes it.
int MemoryDescriptor(std::string_view bytes);

// The bytes of a string, at most `piece` bytes a read.
class StringSource final : public words::ByteSource {
 public:
  explicit StringSource(std::string bytes, size_t piece = 1 << 20)
      : bytes_(std::move(bytes)), piece_(piece) {}
  size_t Read(char* data, size_t size) override;
  unsigned long long file_bytes() const override { return at_; }

 private:
  std::string bytes_;
  size_t piece_;
  size_t at_ = 0;
};

// All that `source` gives, read `size` bytes at most a call.
std::string ReadAll(words::ByteSource& source, size_t size = 1 << 16);

}  // namespace qm::testing
