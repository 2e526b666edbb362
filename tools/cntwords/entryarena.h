// Entries (a word and its 64-bit count) stored compactly: end to end in
// blocks of storage, each as the word's length (LEB128), its count (8 bytes)
// and its bytes.  A word costs its length and about ten bytes, and a large
// one is stored once, in a block of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace qm::words {

// Asked before each allocation of a table's storage, with its size: a test's
// stand-in throws std::bad_alloc there to make that allocation fail.
class AllocationGate {
 public:
  virtual ~AllocationGate() = default;
  virtual void Allow(size_t bytes) = 0;
};

// Storage that `gate` (when given) allows first; raises std::bad_alloc.
std::unique_ptr<char[]> AllocateStorage(size_t bytes, AllocationGate* gate);

// A reference to an entry: its block (24 bits) and its offset in the block
// (20 bits), so that it fits in 44 bits.
using EntryRef = uint64_t;

class EntryArena {
 public:
  static constexpr size_t kMaxBlockSize = size_t{1} << 20;

  // Blocks of `block_size` bytes (at most kMaxBlockSize); an entry larger
  // than a block gets one of its own.
  explicit EntryArena(size_t block_size, AllocationGate* gate = nullptr);

  // Stores an entry.  Raises std::bad_alloc with the arena unchanged.
  EntryRef Append(std::string_view word, uint64_t count);

  std::string_view WordAt(EntryRef ref) const {
    const unsigned char* p = At(ref);
    size_t size = 0;
    const size_t n = ReadLength(p, size);
    return {reinterpret_cast<const char*>(p + n + 8), size};
  }
  uint64_t CountAt(EntryRef ref) const {
    const unsigned char* p = At(ref);
    size_t size;
    uint64_t count;
    std::memcpy(&count, p + ReadLength(p, size), 8);
    return count;
  }
  void SetCountAt(EntryRef ref, uint64_t count) {
    unsigned char* p = At(ref);
    size_t size;
    std::memcpy(p + ReadLength(p, size), &count, 8);
  }
  // Where the entry lies in memory, to be fetched ahead of its use.
  const void* AddressOf(EntryRef ref) const { return At(ref); }

  // Calls visit(ref) for each entry in the order stored, those that visit
  // stores meanwhile excluded.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    const size_t blocks = blocks_.size();
    const size_t last_used = blocks == 0 ? 0 : blocks_.back().used;
    for (size_t b = 0; b < blocks; ++b) {
      const size_t used = b + 1 == blocks ? last_used : blocks_[b].used;
      size_t offset = 0;
      while (offset < used) {
        const EntryRef ref = EntryRef{b} << kOffsetBits | offset;
        size_t size;
        offset += ReadLength(At(ref), size) + 8 + size;
        visit(ref);
      }
    }
  }

  // The bytes of the blocks held.
  size_t bytes() const { return bytes_; }

  // Removes every entry and all blocks but the first.
  void Clear();

 private:
  static constexpr unsigned kOffsetBits = 20;
  static constexpr size_t kMaxBlocks = size_t{1} << 24;

  struct Block {
    std::unique_ptr<char[]> data;
    size_t size = 0;
    size_t used = 0;
  };

  unsigned char* At(EntryRef ref) const {
    return reinterpret_cast<unsigned char*>(blocks_[ref >> kOffsetBits].data.get()) +
           (ref & ((EntryRef{1} << kOffsetBits) - 1));
  }
  static size_t ReadLength(const unsigned char* p, size_t& size) {
    if (p[0] < 0x80) {
      size = p[0];
      return 1;
    }
    size = 0;
    size_t n = 0;
    unsigned shift = 0;
    do {
      size |= static_cast<size_t>(p[n] & 0x7F) << shift;
      shift += 7;
    } while (p[n++] >= 0x80);
    return n;
  }
  // A block that can take `bytes` more: the last one, or a new one.
  Block& RoomFor(size_t bytes);

  size_t block_size_;
  AllocationGate* gate_;
  std::vector<Block> blocks_;
  size_t bytes_ = 0;
};

}  // namespace qm::words
