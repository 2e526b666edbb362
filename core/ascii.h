// Letter case as names and keywords are compared, and the "*" and "?"
// wildcards of file patterns.
//
// Only a to z and A to Z have a case here: every other byte, the letters of
// the code page above 127 included, is its own upper case.
#pragma once

#include <string_view>

namespace qm {

// `c` with a to z turned into A to Z.
constexpr char AsciiUpper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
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
