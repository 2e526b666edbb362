/*
 * Appends each entry to the last block, or to a new one when the rest of that block is too short,
 * and returns a reference made of block index and offset. The room is obtained before a byte is
 * written, so a refused allocation loses nothing. References hold until Clear, which reuses the
 * first block's storage.
 */
#include "tools/cntwords/entryarena.h"

#include <algorithm>
#include <new>

namespace qm::words {

std::unique_ptr<char[]> AllocateStorage(size_t bytes, AllocationGate* gate) {
  if (gate != nullptr) gate->Allow(bytes);
  return std::unique_ptr<char[]>(new char[bytes]);
}

EntryArena::EntryArena(size_t block_size, AllocationGate* gate)
    : block_size_(std::clamp<size_t>(block_size, 64, kMaxBlockSize)), gate_(gate) {}

EntryArena::Block& EntryArena::RoomFor(size_t bytes) {
  if (!blocks_.empty() && blocks_.back().size - blocks_.back().used >= bytes) {
    return blocks_.back();
  }
  if (blocks_.size() == kMaxBlocks) throw std::bad_alloc();
  // The vector's room first: a failure then leaves no block unlisted.
  blocks_.reserve(blocks_.size() + 1);
  Block block;
  block.size = std::max(bytes, block_size_);
  block.data = AllocateStorage(block.size, gate_);
  bytes_ += block.size;
  blocks_.push_back(std::move(block));
  return blocks_.back();
}

EntryRef EntryArena::Append(std::string_view word, uint64_t count) {
  unsigned char length[10];
  size_t n = 0;
  // Seven bits at a time, the lowest first: a size of 300 is stored as AC 02.
  for (size_t size = word.size(); size >= 0x80; size >>= 7) {
    length[n++] = static_cast<unsigned char>(size | 0x80);
  }
  length[n] = static_cast<unsigned char>(word.size() >> (7 * n));
  ++n;
  const size_t bytes = n + 8 + word.size();
  Block& block = RoomFor(bytes);
  // The offset fits its 20 bits: a block above kMaxBlockSize is filled by the one entry it was
  // made for, at offset 0.
  const EntryRef ref = EntryRef{blocks_.size() - 1} << kOffsetBits | block.used;
  char* p = block.data.get() + block.used;
  std::memcpy(p, length, n);
  std::memcpy(p + n, &count, 8);
  std::memcpy(p + n + 8, word.data(), word.size());
  block.used += bytes;
  return ref;
}

void EntryArena::Clear() {
  if (blocks_.empty()) return;
  // A block of the usual size is kept for what comes next; one that holds a
  // single large entry is not.
  if (blocks_.front().size != block_size_) {
    blocks_.clear();
    bytes_ = 0;
    return;
  }
  blocks_.resize(1);
  blocks_.front().used = 0;
  bytes_ = blocks_.front().size;
}

}  // namespace qm::words
