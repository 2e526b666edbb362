#include "tools/cntwords/wordtable.h"

#include <cstdlib>
#include <new>

#include <absl/hash/hash.h>

namespace qm::words {

namespace {

constexpr unsigned kRefBits = 44;
constexpr uint64_t kRefMask = (uint64_t{1} << kRefBits) - 1;
constexpr size_t kFirstCapacity = 16;

// The top bit is always set, so that a slot in use is never 0.
uint64_t TagOf(uint64_t hash) {
  return (hash >> kRefBits) | (uint64_t{1} << (63 - kRefBits));
}

// Zeroed slots; calloc leaves a large array's pages untouched until used.
uint64_t* AllocateSlots(size_t capacity, AllocationGate* gate) {
  if (gate != nullptr) gate->Allow(capacity * sizeof(uint64_t));
  void* slots = std::calloc(capacity, sizeof(uint64_t));
  if (slots == nullptr) throw std::bad_alloc();
  return static_cast<uint64_t*>(slots);
}

}  // namespace

uint64_t WordHash(std::string_view word) {
  return absl::Hash<absl::string_view>()(absl::string_view(word.data(), word.size()));
}

WordTable::WordTable(size_t block_size, AllocationGate* gate)
    : arena_(block_size, gate), gate_(gate) {}

WordTable::~WordTable() {
  std::free(slots_);
}

size_t WordTable::Find(std::string_view word, uint64_t hash, uint64_t tag) const {
  const size_t mask = capacity_ - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> kRefBits == tag && arena_.WordAt(slot & kRefMask) == word) return i;
  }
}

void WordTable::Rebuild(size_t capacity) {
  uint64_t* const slots = AllocateSlots(capacity, gate_);
  const size_t mask = capacity - 1;
  size_t used = 0;
  arena_.ForEach([&](EntryRef ref) {
    if (arena_.CountAt(ref) == 0) return;
    const uint64_t hash = WordHash(arena_.WordAt(ref));
    size_t i = static_cast<size_t>(hash) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = TagOf(hash) << kRefBits | ref;
    ++used;
  });
  std::free(slots_);
  slots_ = slots;
  capacity_ = capacity;
  used_ = used;
}

bool WordTable::Add(std::string_view word, uint64_t hash, uint64_t n) {
  if (AtGrowth()) {
    size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    while (MaxLoad(capacity) < live_ + 1) capacity *= 2;  // after DropIndex
    Rebuild(capacity);
  }
  const uint64_t tag = TagOf(hash);
  const size_t i = Find(word, hash, tag);
  if (slots_[i] != 0) {
    const EntryRef ref = slots_[i] & kRefMask;
    const uint64_t count = arena_.CountAt(ref);
    if (count > UINT64_MAX - n) return false;
    if (count == 0) ++live_;
    arena_.SetCountAt(ref, count + n);
    return true;
  }
  slots_[i] = tag << kRefBits | arena_.Append(word, n);
  ++used_;
  ++live_;
  return true;
}

void WordTable::Remove(EntryRef ref) {
  if (arena_.CountAt(ref) == 0) return;
  arena_.SetCountAt(ref, 0);
  --live_;
}

void WordTable::DropIndex() {
  std::free(slots_);
  slots_ = nullptr;
  capacity_ = 0;
  used_ = 0;
}

void WordTable::Clear() {
  DropIndex();
  arena_.Clear();
  live_ = 0;
}

}  // namespace qm::words
