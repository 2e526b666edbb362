/*
 * Finds words by the plainest route, so that a faster splitter can be compared with it.
 * CntwordsWords decodes the whole text into code points, takes runs of word characters, trims
 * their edges and hands the rest to UpperCase, which goes through UTF-16 and back to UTF-8.
 * CntwordsNgrams cuts the text into lines first and calls CntwordsWords on each. Nothing is kept
 * between calls, and a failure reported by ICU becomes an exception.
 */
#include "testing/cntwords_reference.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <utility>

namespace qm::reference {

namespace {

bool IsEdge(UChar32 c) {
  return c == '\'' || c == '-' || c == 0x2019;
}

bool IsWordChar(UChar32 c) {
  // The decoder marks an ill-formed sequence with a negative value, which has no category to look
  // up. Such a value ends a word.
  if (c < 0) return false;  // no valid sequence
  if (IsEdge(c)) return true;
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

void Check(UErrorCode status) {
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
}

std::string UpperCase(const std::vector<UChar32>& word) {
  std::u16string utf16;
  for (UChar32 c : word) {
    // ICU maps case in UTF-16, so a code point above U+FFFF becomes a surrogate pair: U+10428 is
    // added as D801 DC28.
    if (c > 0xFFFF) {
      utf16 += static_cast<char16_t>(U16_LEAD(c));
      utf16 += static_cast<char16_t>(U16_TRAIL(c));
    } else {
      utf16 += static_cast<char16_t>(c);
    }
  }
  // Upper-casing can lengthen a word, by a factor of three at most: "ß" is one unit, gets a buffer
  // of 7 and comes back as the two units "SS".
  std::u16string upper(utf16.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), utf16.data(),
                                 static_cast<int32_t>(utf16.size()), "", &status);
  Check(status);
  // One UTF-16 unit needs at most three bytes of UTF-8; a surrogate pair needs four for its two
  // units.
  std::string utf8(static_cast<size_t>(n) * 3 + 4, '\0');
  int32_t length = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, upper.data(), n, &status);
  Check(status);
  utf8.resize(static_cast<size_t>(length));
  return utf8;
}

}  // namespace

std::vector<std::string> CntwordsWords(std::string_view text) {
  std::vector<UChar32> chars;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  // U8_NEXT moves i past what it decoded, so the loop has no step of its own. Lengths are 32-bit
  // here, which limits the text to 2147483647 bytes.
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    chars.push_back(c);
  }
  std::vector<std::string> words;
  for (size_t i = 0; i < chars.size();) {
    if (!IsWordChar(chars[i])) {
      ++i;
      continue;
    }
    // For "--don't-" the run is 0 to 8; trimming moves first to 2 and last to 7, which leaves
    // "don't" with its inner apostrophe.
    size_t end = i;
    while (end < chars.size() && IsWordChar(chars[end])) ++end;
    size_t first = i;
    size_t last = end;
    while (first < last && IsEdge(chars[first])) ++first;
    while (last > first && IsEdge(chars[last - 1])) --last;
    // A run of edges alone, such as "--", is trimmed to nothing and gives no word.
    if (first < last) {
      words.push_back(
          UpperCase(std::vector<UChar32>(chars.begin() + static_cast<ptrdiff_t>(first),
                                         chars.begin() + static_cast<ptrdiff_t>(last))));
    }
    i = end;
  }
  return words;
}

std::vector<std::string> CntwordsNgrams(std::string_view text, size_t n) {
  std::vector<std::string> ngrams;
  for (size_t start = 0; start < text.size();) {
    // Without a further line end the search gives npos, which min turns into the end of the text.
    // CR LF yields an empty line between its two characters, which adds nothing.
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::vector<std::string> words = CntwordsWords(text.substr(start, end - start));
    // n must be at least 1. With n = 2, "a b c" gives "A B" and "B C"; a line of fewer than n
    // words gives none. Adding n to i, rather than subtracting it from the size, keeps the
    // unsigned arithmetic from wrapping.
    for (size_t i = 0; i + n <= words.size(); ++i) {
      std::string ngram = words[i];
      for (size_t k = 1; k < n; ++k) ngram.append(" ").append(words[i + k]);
      ngrams.push_back(std::move(ngram));
    }
    start = end + 1;
  }
  return ngrams;
}

}  // namespace qm::reference
