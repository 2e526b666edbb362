#include "tools/cntwords/chunks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tools/cntwords/splitter.h"
#include "tools/cntwords/utf8.h"
#include "tools/cntwords/wordchars.h"

namespace qm::words {

size_t ChunkEnd(const char* data, size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(data);
  for (size_t i = size; i > 0; --i) {
    if (detail::kAscii.classes[bytes[i - 1]] == detail::kSeparator) return i;
  }
  // A valid sequence that begins at a lead byte is read the same way however
  // the text before it was read, since no valid sequence ends inside it.
  for (size_t i = size; i > 0; --i) {
    const unsigned char b = bytes[i - 1];
    if (b < 0xC0) continue;
    char32_t code_point;
    const size_t n = DecodeUtf8(bytes + i - 1, bytes + size, code_point);
    if (n != 0 && KindOf(code_point) == CharKind::kSeparator) return i - 1 + n;
  }
  return 0;
}

ChunkStorage::~ChunkStorage() {
  std::free(data_);
}

void ChunkStorage::Reserve(size_t size) {
  if (size <= capacity_) return;
  // Half again as much, so that a chunk that grows as it is read is moved
  // a few times only.
  const size_t capacity = std::max(size, capacity_ + capacity_ / 2);
  void* data = std::realloc(data_, capacity);
  if (data == nullptr) throw std::bad_alloc();
  data_ = static_cast<char*>(data);
  capacity_ = capacity;
}

void ChunkStorage::Release() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
}

size_t LineChunkEnd(const char* data, size_t size) {
  for (size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n' || data[i - 1] == '\r') return i;
  }
  return 0;
}

ChunkReader::ChunkReader(int fd, size_t chunk_size, ChunkEndFinder end)
    : own_source_(std::make_unique<DescriptorSource>(fd)),
      source_(*own_source_),
      chunk_size_(std::max<size_t>(chunk_size, 1)),
      end_(end) {}

ChunkReader::ChunkReader(ByteSource& source, size_t chunk_size, ChunkEndFinder end)
    : source_(source), chunk_size_(std::max<size_t>(chunk_size, 1)), end_(end) {}

void ChunkReader::HandOut(Chunk& chunk, size_t size) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.storage.data());
  invalid_utf8_ += CountInvalidUtf8(bytes, bytes + size);
  chunk.size = size;
}

bool ChunkReader::Next(Chunk& chunk) {
  size_t want = std::max(chunk_size_, carry_.size());
  chunk.storage.Reserve(want);
  std::memcpy(chunk.storage.data(), carry_.data(), carry_.size());
  chunk.size = carry_.size();
  carry_.clear();
  size_t searched = 0;  // bytes known to hold no place to end
  for (;;) {
    chunk.storage.Reserve(want);
    while (!at_end_ && chunk.size < want) {
      const size_t n = source_.Read(chunk.storage.data() + chunk.size, want - chunk.size);
      if (n == 0) at_end_ = true;
      chunk.size += n;
    }
    // The input's end ends every word, so the rest is one chunk.
    if (at_end_) {
      HandOut(chunk, chunk.size);
      return chunk.size > 0;
    }
    const size_t end = end_(chunk.storage.data() + searched, chunk.size - searched);
    if (end != 0) {
      const size_t cut = searched + end;
      carry_.assign(chunk.storage.data() + cut, chunk.size - cut);
      HandOut(chunk, cut);
      return true;
    }
    // One word so far: read on.  The last bytes may begin a separator that
    // the next read completes, so they are searched again.
    searched = chunk.size > 3 ? chunk.size - 3 : 0;
    want = chunk.size + chunk_size_;
  }
}

}  // namespace qm::words
