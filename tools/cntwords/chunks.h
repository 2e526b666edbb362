// The input in chunks that end after a separator byte, so that no word
// spans two chunks and each chunk can be counted on its own.
//
// Under the default word rule a chunk ends after the last ASCII separator
// of a block (an ASCII byte is never part of a multi-byte character); a
// block without one ends after the last valid multi-byte separator.  The
// other rules say where in their own way (RuleChunkEnd, wordfinder.h); when
// lines must stay whole (n-grams never run from one line into the next), a
// chunk ends after the last line end of a block instead.  A block with no
// place to end grows until it holds one or the input ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "tools/cntwords/bytesource.h"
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

// Where a chunk of `data` may end; 0 for nowhere.
using ChunkEndFinder = size_t (*)(const char* data, size_t size);

// Where a chunk of `data` may end: just after its last ASCII separator, or
// else after its last valid multi-byte separator; 0 when there is neither.
size_t ChunkEnd(const char* data, size_t size);

// Where a chunk of `data` that holds whole lines may end: just after its
// last LF or CR; 0 when there is neither.
size_t LineChunkEnd(const char* data, size_t size);

class ChunkReader {
 public:
  // Reads the descriptor `fd` (which stays the caller's to close) in chunks
  // of about `chunk_size` bytes (at least 1), each ending where `end` says
  // (ChunkEnd for the default word rule).
  ChunkReader(int fd, size_t chunk_size, ChunkEndFinder end = ChunkEnd);
  // Reads `source` (which outlives the reader) in the same way.
  ChunkReader(ByteSource& source, size_t chunk_size, ChunkEndFinder end = ChunkEnd);

  // Fills `chunk` with the next piece of the input; false at its end.
  // Raises MessageError for a failed read, and what the source raises.
  bool Next(Chunk& chunk);

  // The bytes of the file read so far (before any decoding).
  unsigned long long bytes_read() const { return source_.file_bytes(); }

  // The bytes of the chunks so far that were not part of valid UTF-8 (each
  // a separator to the splitter).
  unsigned long long invalid_utf8() const { return invalid_utf8_; }

 private:
  // Hands the first `size` bytes of `chunk` out, counting their invalid
  // bytes.
  void HandOut(Chunk& chunk, size_t size);

  std::unique_ptr<ByteSource> own_source_;  // the descriptor's, for the first constructor
  ByteSource& source_;
  size_t chunk_size_;
  ChunkEndFinder end_;
  std::string carry_;  // bytes read after the previous chunk's end
  bool at_end_ = false;
  unsigned long long invalid_utf8_ = 0;
};

}  // namespace qm::words
