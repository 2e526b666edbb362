// What a word is.
//
// A line is read eight bytes at a time: each group is upper-cased and
// classified at once, and the class bits of 64 bytes are gathered into two
// masks (word characters, letters), so that the runs of word characters are
// found a run at a time, not a byte at a time.  A run is trimmed of the
// hyphens and apostrophes at both of its ends by taking it from its first
// letter to its last; a run without letters is dropped.  The words are views
// into the line (or into its upper-cased copy); nothing else is copied.
#include "engine/words.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/errors.h"

namespace qm {

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;
constexpr size_t kNone = ~size_t{0};

// Eight bytes of text as a number whose lowest byte is the first.
uint64_t LoadGroup(const char* p, size_t available) {
  uint64_t x = 0;
  if (available >= 8) {
    std::memcpy(&x, p, 8);
  } else {
    std::memcpy(&x, p, available);
  }
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}

void StoreGroup(char* p, uint64_t x) {
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  std::memcpy(p, &x, 8);
}

// Upper-cases the word characters of a group by clearing bit 5 of every
// byte with bit 6 set: a to z become A to Z, the apostrophe and the hyphen
// stay, and a separator may change but stays a separator (bytes below 0x40
// and above 0x7f keep their class).  Fewer steps than AsciiUpperOfEightBytes,
// and the same on every byte a word holds.
uint64_t UpperCaseWordCharacters(uint64_t x) {
  return x & ~((x & (kOnes * 0x40)) >> 1);
}

// The high bit of each byte of an upper-cased group that is a word
// character, and of each that is a letter.  The high bits are cleared first,
// so that no sum carries from one byte into the next.
struct GroupClasses {
  uint64_t word;
  uint64_t letter;
};

GroupClasses ClassifyGroup(uint64_t u) {
  const uint64_t low = u & ~kHighs;
  const uint64_t ascii = ~u & kHighs;
  const uint64_t letter = (low + kOnes * (0x80 - 'A')) & ~(low + kOnes * (0x80 - 'Z' - 1)) & ascii;
  // A byte equal to c leaves zero after the exclusive or, and only zero
  // stays below 0x80 when 0x7f is added.
  auto equal = [&](char c) {
    return ~((low ^ (kOnes * static_cast<unsigned char>(c))) + kOnes * 0x7f) & ascii;
  };
  return {letter | equal('\'') | equal('-'), letter};
}

// The high bits of the eight bytes, as the eight low bits.
uint64_t GatherHighBits(uint64_t bits) {
  return ((bits >> 7) * 0x0102040810204080u) >> 56;
}

// The bits of `mask` from bit `from` up.
uint64_t BitsFrom(uint64_t mask, unsigned from) {
  return from >= 64 ? 0 : mask & (~uint64_t{0} << from);
}

// Splits `line` into its words; with `upper` given, the line is also written
// there upper-cased (from upper[0], whole groups of eight) and the words are
// views into it.
void SplitWords(std::string_view line, char* upper, std::vector<std::string_view>& words) {
  words.clear();
  const char* const text = line.data();
  const size_t n = line.size();
  const char* const base = upper != nullptr ? upper : text;
  // Whether a token is being read, and its first and last letters so far.
  bool in_token = false;
  size_t first = kNone;
  size_t last = 0;
  auto end_token = [&] {
    // The token takes the next place of the table before it is trimmed, so
    // once the table is full even a token that would be dropped overflows it.
    if (words.size() > static_cast<size_t>(LineWordBound)) RaiseError(kSubscriptOutOfRange);
    if (first != kNone) words.emplace_back(base + first, last + 1 - first);
    in_token = false;
  };
  for (size_t block = 0; block < n; block += 64) {
    uint64_t word_bits = 0;
    uint64_t letter_bits = 0;
    const size_t block_end = n - block < 64 ? n : block + 64;
    for (size_t at = block; at < block_end; at += 8) {
      const uint64_t u = UpperCaseWordCharacters(LoadGroup(text + at, block_end - at));
      if (upper != nullptr) StoreGroup(upper + at, u);
      const GroupClasses classes = ClassifyGroup(u);
      // A short last group was filled with zero bytes, which separate.
      word_bits |= GatherHighBits(classes.word) << (at - block);
      letter_bits |= GatherHighBits(classes.letter) << (at - block);
    }
    unsigned from = 0;
    while (true) {
      if (!in_token) {
        const uint64_t ahead = BitsFrom(word_bits, from);
        if (ahead == 0) break;
        from = static_cast<unsigned>(std::countr_zero(ahead));
        in_token = true;
        first = kNone;
      }
      // The token runs to the next separator in this block, or on.
      const uint64_t separators = BitsFrom(~word_bits, from);
      const unsigned to =
          separators == 0 ? 64 : static_cast<unsigned>(std::countr_zero(separators));
      const uint64_t letters = BitsFrom(letter_bits, from) & ~BitsFrom(~uint64_t{0}, to);
      if (letters != 0) {
        if (first == kNone) first = block + static_cast<size_t>(std::countr_zero(letters));
        last = block + 63 - static_cast<size_t>(std::countl_zero(letters));
      }
      if (to == 64) break;
      end_token();
      from = to;
    }
  }
  if (in_token) end_token();
}

}  // namespace

void ExtractLineWords(std::string_view line, std::vector<std::string_view>& words) {
  SplitWords(line, nullptr, words);
}

void ExtractUpperCaseWords(std::string_view line, std::string& upper,
                           std::vector<std::string_view>& words) {
  // Whole groups of eight are written, and a reader of the words may read
  // the eight bytes from any word's start.
  const size_t needed = (line.size() + 7) / 8 * 8 + 8;
  if (upper.size() < needed) upper.resize(needed);
  SplitWords(line, upper.data(), words);
}

}  // namespace qm
