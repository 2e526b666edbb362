// Streams of bytes as cntwords reads its inputs: the bytes of a descriptor,
// and the layers over them that decompress (compressed.h) and convert to
// UTF-8 (encodings.h).  Each layer reads the one below it on demand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm::words {

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to `size` bytes (size > 0) into `data` and returns how many it
  // read: 0 only at the end.  Raises MessageError for a failed read, and
  // for data that the layer cannot decode.
  virtual size_t Read(char* data, size_t size) = 0;

  // The bytes taken from the file so far, before any decoding.
  virtual unsigned long long file_bytes() const = 0;
};

// The bytes of a descriptor, which stays the caller's to close.
class DescriptorSource final : public ByteSource {
 public:
  explicit DescriptorSource(int fd) : fd_(fd) {}
  size_t Read(char* data, size_t size) override;
  unsigned long long file_bytes() const override { return read_; }

 private:
  int fd_;
  unsigned long long read_ = 0;
};

// A source whose first bytes can be looked at before they are read, to
// tell what they are (a compressed format's signature, a byte-order mark).
class HeadSource final : public ByteSource {
 public:
  explicit HeadSource(ByteSource& source) : source_(source) {}

  // The first `n` bytes of the source, or all of it when it is shorter.
  // Called before any Read.
  std::string_view Head(size_t n);
  // Drops the first `n` bytes of the head, which Read then skips.
  void Skip(size_t n);

  size_t Read(char* data, size_t size) override;
  unsigned long long file_bytes() const override { return source_.file_bytes(); }

 private:
  ByteSource& source_;
  std::string head_;
  size_t at_ = 0;  // the head's bytes already read
};

}  // namespace qm::words
