// Which characters make words, and the upper-casing of words.
//
// Word characters are the letters (general category L), the combining marks
// (category M), the apostrophes U+0027 and U+2019 and the hyphen; the
// apostrophes and the hyphen are also the edge characters that are trimmed
// from both ends of a word.  Upper-casing is Unicode's full mapping in the
// root locale, character by character ("straße" gives "STRASSE").
//
// Both come from ICU's character properties, read once into a table: a
// two-stage lookup by code point, whose first stage picks a block of 256
// entries for the code point's high bits (blocks with the same entries are
// one block) and whose second gives the character's kind and its upper-case
// form.  That form is a code point at a distance from the character's own,
// or, for the hundred or so characters whose form is longer ("ß" gives
// "SS"), one of a list of strings kept apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/utf8.h"

namespace qm::words {

enum class CharKind : unsigned char { kSeparator, kLetter, kMark, kEdge };

// The most bytes of UTF-8 that one character's upper-case form may take
// (the longest takes 6: three characters).
inline constexpr size_t kMaxUpperBytes = 16;

// The table, as pointers that a loop copies into its locals (the members of
// an object would be read again after each byte written to a word).  An
// entry holds the kind in its two lowest bits; the next bit says the
// upper-case form is a long one, and the bits above are then its number in
// `long_forms`, else the signed distance from the code point to its
// upper-case form.
struct CharLookup {
  const uint16_t* blocks;   // by code point / 256: the number of its block
  const uint32_t* entries;  // 256 a block
  const std::string* long_forms;

  static constexpr uint32_t kKindMask = 3;
  static constexpr uint32_t kLongForm = 4;
  static constexpr int kValueShift = 3;

  // The entry of `code_point` (a valid scalar value).
  uint32_t Entry(char32_t code_point) const {
    return entries[size_t{blocks[code_point >> 8]} << 8 | (code_point & 0xFF)];
  }
  static CharKind Kind(uint32_t entry) { return static_cast<CharKind>(entry & kKindMask); }
  // True when the character is its own upper-case form.
  static bool IsOwnUpperCase(uint32_t entry) { return entry >> 2 == 0; }

  // Writes the upper-case form of `code_point`, whose entry is `entry`, at
  // `out` (room for kMaxUpperBytes); returns the end of what it wrote.
  char* WriteUpperCase(char32_t code_point, uint32_t entry, char* out) const {
    if ((entry & kLongForm) != 0) {
      const std::string& form = long_forms[entry >> kValueShift];
      std::memcpy(out, form.data(), form.size());
      return out + form.size();
    }
    const int32_t distance = static_cast<int32_t>(entry) >> kValueShift;
    return EncodeUtf8(static_cast<char32_t>(static_cast<int32_t>(code_point) + distance), out);
  }
};

// The table, made at the first call (by any thread) and the same for the
// rest of the run: ICU's data does not change while the program runs.
CharLookup WordChars();

// The kind of a code point (a valid scalar value).
inline CharKind KindOf(char32_t code_point) {
  return CharLookup::Kind(WordChars().Entry(code_point));
}

// Appends the full upper-case form of `word` (valid UTF-8) to `out`.
void AppendUpperCase(std::string_view word, std::string& out);

}  // namespace qm::words
