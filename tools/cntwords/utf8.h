// UTF-8 decoding, strict: a sequence is valid only in its shortest form, for
// a code point up to U+10FFFF that is no surrogate.  Anything else is an
// invalid byte, taken one at a time.  And the encoding of a code point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm::words {

// Decodes the character at `p` (p < end).  Returns its length in bytes (1 to
// 4) and sets `code_point`, or returns 0 when the byte at `p` does not begin
// a valid sequence that ends before `end`.
inline size_t DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& code_point) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    code_point = b0;
    return 1;
  }
  const size_t left = static_cast<size_t>(end - p);
  auto continuation = [](unsigned char b) { return (b & 0xC0) == 0x80; };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (left < 2 || !continuation(p[1])) return 0;
    code_point = (char32_t{b0} & 0x1F) << 6 | (char32_t{p[1]} & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (left < 3 || !continuation(p[1]) || !continuation(p[2])) return 0;
    // E0 must not encode what two bytes can (overlong); ED would reach the
    // surrogates.
    if (b0 == 0xE0 && p[1] < 0xA0) return 0;
    if (b0 == 0xED && p[1] > 0x9F) return 0;
    code_point =
        (char32_t{b0} & 0x0F) << 12 | (char32_t{p[1]} & 0x3F) << 6 | (char32_t{p[2]} & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3])) return 0;
    if (b0 == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
    code_point = (char32_t{b0} & 0x07) << 18 | (char32_t{p[1]} & 0x3F) << 12 |
                 (char32_t{p[2]} & 0x3F) << 6 | (char32_t{p[3]} & 0x3F);
    return 4;
  }
  return 0;  // a continuation byte, C0, C1 or F5 to FF
}

// Writes `code_point` (a valid scalar value) as UTF-8 at `out`; returns the
// end of what it wrote (1 to 4 bytes).
inline char* EncodeUtf8(char32_t code_point, char* out) {
  const auto byte = [](char32_t bits) {
    return static_cast<char>(static_cast<unsigned char>(bits));
  };
  if (code_point < 0x80) {
    *out++ = byte(code_point);
  } else if (code_point < 0x800) {
    *out++ = byte(0xC0 | code_point >> 6);
    *out++ = byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    *out++ = byte(0xE0 | code_point >> 12);
    *out++ = byte(0x80 | (code_point >> 6 & 0x3F));
    *out++ = byte(0x80 | (code_point & 0x3F));
  } else {
    *out++ = byte(0xF0 | code_point >> 18);
    *out++ = byte(0x80 | (code_point >> 12 & 0x3F));
    *out++ = byte(0x80 | (code_point >> 6 & 0x3F));
    *out++ = byte(0x80 | (code_point & 0x3F));
  }
  return out;
}

// True when all of `text` is valid UTF-8.
inline bool IsValidUtf8(const unsigned char* p, const unsigned char* end) {
  char32_t ignored;
  while (p < end) {
    const size_t n = DecodeUtf8(p, end, ignored);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// The bytes from `p` to `end` that are not part of valid UTF-8, counted as
// ForEachWord skips them: one at a time, each where no valid sequence
// begins.
inline size_t CountInvalidUtf8(const unsigned char* p, const unsigned char* end) {
  size_t invalid = 0;
  while (p < end) {
    // Eight ASCII bytes at a time, so that valid text costs next to nothing.
    uint64_t eight;
    while (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080u) == 0)) p += 8;
    if (p == end) break;
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t ignored;
    const size_t n = DecodeUtf8(p, end, ignored);
    invalid += n == 0 ? 1 : 0;
    p += n == 0 ? 1 : n;
  }
  return invalid;
}

}  // namespace qm::words
