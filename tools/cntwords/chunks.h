// The input in chunks that end after a separator byte, so that no word
// spans two chunks and each chunk can be counted on its own.
//
// A chunk ends after the last ASCII separator of a block (an ASCII byte is
// never part of a multi-byte character); a block without one ends after the
// last valid multi-byte separator, and a block without either grows until
// it holds one or the input ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/cntwords/messageerror.h"

namespace qm::words {

// Storage that grows with realloc, which moves a large block's pages rather
// than copying them: a chunk that grows to hold one long word holds it once.
class ChunkStorage {
 public:
  ChunkStorage() = default;
  ~ChunkStorage();
  ChunkStorage(const ChunkStorage&) = delete;
  ChunkStorage& operator=(const ChunkStorage&) = delete;

  char* data() { return data_; }
  size_t capacity() const { return capacity_; }
  // Room for at least `size` bytes, those held kept.  Raises std::bad_alloc.
  void Reserve(size_t size);
  // Frees the storage.
  void Release();

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

// A reusable block of storage and the bytes it holds.
struct Chunk {
  ChunkStorage storage;
  size_t size = 0;
};

class ChunkReader {
 public:
  // Reads the descriptor `fd` (which stays the caller's to close) in chunks
  // of about `chunk_size` bytes (at least 1).
  ChunkReader(int fd, size_t chunk_size);

  // Fills `chunk` with the next piece of the input; false at its end.
  // Raises MessageError for a failed read.
  bool Next(Chunk& chunk);

  // The bytes read so far.
  unsigned long long bytes_read() const { return bytes_read_; }

 private:
  int fd_;
  size_t chunk_size_;
  std::string carry_;  // bytes read after the previous chunk's end
  bool at_end_ = false;
  unsigned long long bytes_read_ = 0;
};

// Where a chunk of `data` may end: just after its last ASCII separator, or
// else after its last valid multi-byte separator; 0 when there is neither.
size_t ChunkEnd(const char* data, size_t size);

}  // namespace qm::words
