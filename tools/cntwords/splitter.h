// The word splitter: finds the words of a text.
//
// A word is a maximal run of word characters (see wordchars.h) with its
// leading and trailing apostrophes and hyphens removed; a run made only of
// those is no word.  Every other character separates words, and so does
// every byte that is not part of valid UTF-8.  There are no lines: a line
// end is a separator like any other.
//
// ASCII text takes a table lookup a byte; only bytes from 128 on are
// decoded and classified.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/utf8.h"
#include "tools/cntwords/wordchars.h"

namespace qm::words {

namespace detail {

enum AsciiClass : unsigned char { kSeparator, kLetter, kEdge, kHigh };

struct AsciiTables {
  std::array<AsciiClass, 256> classes{};
  std::array<char, 256> upper{};
};

constexpr AsciiTables MakeAsciiTables() {
  AsciiTables t{};
  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<size_t>(c);
    t.upper[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    if (c >= 128) {
      t.classes[i] = kHigh;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      t.classes[i] = kLetter;
    } else if (c == '\'' || c == '-') {
      t.classes[i] = kEdge;
    }
  }
  return t;
}

inline constexpr AsciiTables kAscii = MakeAsciiTables();

// The length of the edge character that `word` begins with, 0 for none.
inline size_t LeadingEdge(std::string_view word) {
  if (word.empty()) return 0;
  if (word[0] == '\'' || word[0] == '-') return 1;
  if (word.starts_with("\u2019")) return 3;
  return 0;
}

inline size_t TrailingEdge(std::string_view word) {
  if (word.empty()) return 0;
  if (word.back() == '\'' || word.back() == '-') return 1;
  if (word.ends_with("\u2019")) return 3;
  return 0;
}

}  // namespace detail

// Calls `found(key)` for each word of `text`, in order.  The key is the word
// with its letters a to z upper-cased and every other character as in the
// text (valid UTF-8 whatever the text holds); it is a view into `buffer`,
// valid until the next call.  FullUpperCase completes the mapping for keys
// that hold characters beyond ASCII.
template <typename Found>
void ForEachWord(std::string_view text, std::string& buffer, Found&& found) {
  using detail::kAscii;
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  while (p < end) {
    // Separators before the next run.
    detail::AsciiClass cls = kAscii.classes[*p];
    if (cls == detail::kSeparator) {
      ++p;
      continue;
    }
    if (cls == detail::kHigh) {
      char32_t code_point;
      const size_t n = DecodeUtf8(p, end, code_point);
      if (n == 0 || KindOf(code_point) == CharKind::kSeparator) {
        p += n == 0 ? 1 : n;
        continue;
      }
    }
    // A run of word characters starts at p.
    buffer.clear();
    while (p < end) {
      cls = kAscii.classes[*p];
      if (cls == detail::kLetter || cls == detail::kEdge) {
        // A stretch of ASCII word characters, upper-cased as it is copied.
        const auto* stretch = p;
        do {
          ++p;
        } while (p < end &&
                 (kAscii.classes[*p] == detail::kLetter || kAscii.classes[*p] == detail::kEdge));
        const size_t at = buffer.size();
        buffer.resize(at + static_cast<size_t>(p - stretch));
        for (char* out = buffer.data() + at; stretch < p; ++stretch, ++out) {
          *out = kAscii.upper[*stretch];
        }
        continue;
      }
      if (cls == detail::kSeparator) break;
      char32_t code_point;
      const size_t n = DecodeUtf8(p, end, code_point);
      if (n == 0 || KindOf(code_point) == CharKind::kSeparator) break;
      buffer.append(reinterpret_cast<const char*>(p), n);
      p += n;
    }
    std::string_view word = buffer;
    while (size_t n = detail::LeadingEdge(word)) word.remove_prefix(n);
    while (size_t n = detail::TrailingEdge(word)) word.remove_suffix(n);
    if (!word.empty()) found(word);
  }
}

// True when `key` holds a character beyond ASCII.
inline bool HasNonAscii(std::string_view key) {
  for (char c : key) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// The word's full upper-case form, from a key of ForEachWord.
std::string FullUpperCase(std::string_view key);

// The words of `text`, fully upper-cased, in order.
std::vector<std::string> SplitWords(std::string_view text);

}  // namespace qm::words
