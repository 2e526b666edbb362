// Which characters make words, and the upper-casing of words.
//
// Word characters are the letters (general category L), the combining marks
// (category M), the apostrophes U+0027 and U+2019 and the hyphen; the
// apostrophes and the hyphen are also the edge characters that are trimmed
// from both ends of a word.  Upper-casing is Unicode's full mapping in the
// root locale, character by character ("straße" gives "STRASSE").
#pragma once

#include <string>
#include <string_view>

namespace qm::words {

enum class CharKind : unsigned char { kSeparator, kLetter, kEdge };

// The kind of a code point (a valid scalar value).
CharKind KindOf(char32_t code_point);

// Appends the full upper-case form of `word` (valid UTF-8) to `out`.
void AppendUpperCase(std::string_view word, std::string& out);

}  // namespace qm::words
