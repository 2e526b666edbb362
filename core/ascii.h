// Letter case as names, keywords and the words of count files are
// compared, and the "*" and "?" wildcards of file patterns.
//
// Only a to z and A to Z have a case here: every other byte, the letters of
// the code page above 127 included, is its own upper case.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// `c` with a to z turned into A to Z.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// AsciiUpper of each of the eight bytes of `bytes` at once.  The high bits
// are set aside first, so that no sum carries from one byte into the next.
constexpr uint64_t AsciiUpperOfEightBytes(uint64_t bytes) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHigh = kOnes * 0x80;
  const uint64_t low7 = bytes & ~kHigh;
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');      // high bit: >= 'a'
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);  // high bit: > 'z'
  const uint64_t lower = from_a & ~past_z & ~bytes & kHigh;
  return bytes - (lower >> 2);
}

// True when `a` and `b` are equal once a to z are taken as A to Z.
bool EqualIgnoringCase(std::string_view a, std::string_view b);

// True when `a` comes before `b` in byte order once a to z are taken as A to
// Z.
bool LessIgnoringCase(std::string_view a, std::string_view b);

// Whether `name` matches `pattern` without regard to letter case: "*" stands
// for any run of characters (dots included), "?" for any one character.
// Takes time in proportion to the product of the two lengths at worst.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

}  // namespace qm
