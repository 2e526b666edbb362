/*
 * Owns one block, taken from operator new below 4 MiB and from an anonymous mapping otherwise;
 * mapped_ records which, and so decides how Free releases it and whether Resize can remap it.
 * Moves empty their source, so a block has one owner, and Resize uses that to swap in a copied
 * buffer.
 */
#include "tools/cntwords/largebuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace qm::words {

namespace {

constexpr size_t kMappedBytes = size_t{4} << 20;

}  // namespace

LargeBuffer::LargeBuffer(size_t bytes, AllocationGate* gate) {
  if (gate != nullptr) gate->Allow(bytes);
  if (bytes < kMappedBytes) {
    data_ = ::operator new(std::max<size_t>(bytes, 1));
  } else {
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    madvise(mapped, bytes, MADV_HUGEPAGE);  // refused: small pages, as any memory has
    data_ = mapped;
    mapped_ = true;
  }
  size_ = bytes;
}

LargeBuffer::~LargeBuffer() {
  Free();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void LargeBuffer::Free() {
  if (data_ == nullptr) return;
  if (mapped_) {
    // munmap needs the length, so size_ is cleared only afterwards.
    munmap(data_, size_);
  } else {
    ::operator delete(data_);
  }
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

void LargeBuffer::Resize(size_t bytes, AllocationGate* gate) {
  // Both sizes must be large: shrinking from 8 MiB to 1 MiB copies into an ordinary allocation
  // instead.
  if (mapped_ && bytes >= kMappedBytes) {
    if (gate != nullptr) gate->Allow(bytes);
    void* moved = mremap(data_, size_, bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) throw std::bad_alloc();
    madvise(moved, bytes, MADV_HUGEPAGE);
    data_ = moved;
    size_ = bytes;
    return;
  }
  // If this throws, the old block is untouched; until the move below, both exist.
  LargeBuffer resized(bytes, gate);
  if (data_ != nullptr) std::memcpy(resized.data_, data_, std::min(size_, bytes));
  *this = std::move(resized);
}

}  // namespace qm::words
