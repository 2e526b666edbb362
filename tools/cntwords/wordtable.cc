#include "tools/cntwords/wordtable.h"

#include <algorithm>
#include <new>
#include <utility>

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

}  // namespace

uint64_t WordHash(std::string_view word) {
  return absl::Hash<absl::string_view>()(absl::string_view(word.data(), word.size()));
}

WordTable::WordTable(size_t block_size, AllocationGate* gate)
    : arena_(block_size, gate), gate_(gate) {}

WordTable::~WordTable() = default;

size_t WordTable::Find(std::string_view word, uint64_t hash, uint64_t tag) const {
  const size_t mask = capacity_ - 1;
  for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) return i;
    if (slot >> kRefBits == tag && arena_.WordAt(slot & kRefMask) == word) return i;
  }
}

void WordTable::Rebuild(size_t capacity) {
  // A mapped index grows in place, its pages kept; another is made anew.
  // Either way the slots are zeroed before any is read: a fresh page that
  // is read first is the shared zero page, and its first write would then
  // flush the TLB of every core the process runs on.
  const size_t bytes = capacity * sizeof(uint64_t);
  if (index_.mapped()) {
    index_.Resize(bytes, gate_);
  } else {
    LargeBuffer fresh(bytes, gate_);
    index_ = std::move(fresh);
  }
  uint64_t* const slots = static_cast<uint64_t*>(index_.data());
  std::fill_n(slots, capacity, uint64_t{0});
  slots_ = slots;
  capacity_ = capacity;
  const size_t mask = capacity - 1;
  size_t used = 0;
  // Each entry's slot is fetched a few entries ahead of its placing.
  constexpr size_t kAhead = 16;
  uint64_t hashes[kAhead];
  EntryRef refs[kAhead];
  size_t pending = 0;
  const auto place = [&](uint64_t hash, EntryRef ref) {
    size_t i = static_cast<size_t>(hash) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = TagOf(hash) << kRefBits | ref;
    ++used;
  };
  arena_.ForEach([&](EntryRef ref) {
    if (arena_.CountAt(ref) == 0) return;
    const uint64_t hash = WordHash(arena_.WordAt(ref));
    __builtin_prefetch(&slots[hash & mask], 1);
    const size_t at = pending++ % kAhead;
    if (pending > kAhead) place(hashes[at], refs[at]);
    hashes[at] = hash;
    refs[at] = ref;
  });
  for (size_t k = pending > kAhead ? pending - kAhead : 0; k < pending; ++k) {
    place(hashes[k % kAhead], refs[k % kAhead]);
  }
  used_ = used;
}

bool WordTable::Add(std::string_view word, uint64_t hash, uint64_t n) {
  if (AtGrowth()) {
    size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    while (MaxLoad(capacity) < live_ + 1) capacity *= 2;  // after TakeIndex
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
  for (char c : word) beyond_ascii_ |= static_cast<unsigned char>(c) >= 0x80;
  return true;
}

void WordTable::Remove(EntryRef ref) {
  if (arena_.CountAt(ref) == 0) return;
  arena_.SetCountAt(ref, 0);
  --live_;
}

LargeBuffer WordTable::TakeIndex() {
  slots_ = nullptr;
  capacity_ = 0;
  used_ = 0;
  return std::move(index_);
}

void WordTable::Clear() {
  TakeIndex();
  arena_.Clear();
  live_ = 0;
  beyond_ascii_ = false;
}

}  // namespace qm::words
