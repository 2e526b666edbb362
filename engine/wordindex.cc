// The flat word table: linear probing, grown to twice its size whenever it
// would be more than half full, so probe runs stay short.
#include "engine/wordindex.h"

#include <bit>
#include <cstring>

namespace qm {

namespace {

// Slots to begin with: room for 256 words without growing, in 4 KiB.
constexpr int kFirstBits = 9;

// The FNV hash's low bits are weak; a multiply spreads every bit into the
// upper half, which both picks the home slot and tells words apart.
uint32_t Mixed(uint64_t hash) {
  return static_cast<uint32_t>((hash * 0x9e3779b97f4a7c15u) >> 32);
}

// Whether the `size` bytes at `a` and at `b` are the same; eight bytes may
// be read from each.  Most words are that short: one comparison, no call.
bool SameBytes(const char* a, const char* b, size_t size) {
  if (size > 8) return std::memcmp(a, b, size) == 0;
  if (size == 0) return true;
  uint64_t x;
  uint64_t y;
  std::memcpy(&x, a, 8);
  std::memcpy(&y, b, 8);
  const unsigned unused = 64 - 8 * static_cast<unsigned>(size);
  // The first bytes are the low ones of a little-endian load, the high ones
  // of a big-endian one.
  const uint64_t mask =
      std::endian::native == std::endian::little ? ~uint64_t{0} >> unused : ~uint64_t{0} << unused;
  return ((x ^ y) & mask) == 0;
}

}  // namespace

WordIndex::WordIndex() : slots_(size_t{1} << kFirstBits), shift_(32 - kFirstBits) {}

std::pair<size_t, bool> WordIndex::Insert(std::string_view word, uint64_t hash, TextTable& words) {
  const uint32_t mixed = Mixed(hash);
  const size_t mask = slots_.size() - 1;
  for (size_t at = Home(mixed);; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.place == 0) {
      slot.hash = mixed;
      slot.place = static_cast<uint32_t>(words.size() + 1);
      words.Add(word);
      if (++held_ * 2 > slots_.size()) Grow();
      return {words.size() - 1, true};
    }
    if (slot.hash == mixed) {
      const TextTable::Element held = words.elements()[slot.place - 1];
      if (held.size == word.size() &&
          SameBytes(words.store() + held.offset, word.data(), word.size())) {
        return {slot.place - 1, false};
      }
    }
  }
}

void WordIndex::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  --shift_;
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.place == 0) continue;
    size_t at = Home(slot.hash);
    while (slots_[at].place != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace qm
