// The word splitter: finds the words of a text.
//
// A word is a maximal run of word characters (see wordchars.h) with its
// leading and trailing apostrophes and hyphens removed; a run made only of
// those is no word.  Every other character separates words, and so does
// every byte that is not part of valid UTF-8.  There are no lines: a line
// end is a separator like any other.
//
// ASCII text takes a table lookup a byte; only bytes from 128 on are
// decoded, and classified and upper-cased through the table of wordchars.h.
#pragma once

#include <algorithm>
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
// upper-cased in full (valid UTF-8 whatever the text holds); it is a view
// into `buffer`, valid until the next call.
template <typename Found>
void ForEachWord(std::string_view text, std::string& buffer, Found&& found) {
  using detail::kAscii;
  const CharLookup chars = WordChars();
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  size_t at = 0;  // the length of the word in `buffer`
  const auto room = [&buffer, &at](size_t bytes) {
    if (buffer.size() - at < bytes) buffer.resize(std::max(2 * buffer.size(), at + bytes));
    return buffer.data() + at;
  };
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
      if (n == 0 || CharLookup::Kind(chars.Entry(code_point)) == CharKind::kSeparator) {
        p += n == 0 ? 1 : n;
        continue;
      }
    }
    // A run of word characters starts at p; it is upper-cased into `buffer`.
    at = 0;
    while (p < end) {
      cls = kAscii.classes[*p];
      if (cls == detail::kLetter || cls == detail::kEdge) {
        const auto* stretch = p;
        do {
          ++p;
        } while (p < end &&
                 (kAscii.classes[*p] == detail::kLetter || kAscii.classes[*p] == detail::kEdge));
        const auto length = static_cast<size_t>(p - stretch);
        for (char* out = room(length); stretch < p; ++stretch, ++out) {
          *out = kAscii.upper[*stretch];
        }
        at += length;
        continue;
      }
      if (cls == detail::kSeparator) break;
      char32_t code_point;
      const size_t n = DecodeUtf8(p, end, code_point);
      if (n == 0) break;
      const uint32_t entry = chars.Entry(code_point);
      if (CharLookup::Kind(entry) == CharKind::kSeparator) break;
      char* const out = room(kMaxUpperBytes);
      if (CharLookup::IsOwnUpperCase(entry)) {
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(p[i]);
        at += n;
      } else {
        at += static_cast<size_t>(chars.WriteUpperCase(code_point, entry, out) - out);
      }
      p += n;
    }
    // No upper-case form begins or ends with an edge character.
    std::string_view word(buffer.data(), at);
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

// The full upper-case form of `key` (valid UTF-8): `key` itself for a key of
// ForEachWord.
std::string FullUpperCase(std::string_view key);

// The words of `text`, fully upper-cased, in order.
std::vector<std::string> SplitWords(std::string_view text);

}  // namespace qm::words
