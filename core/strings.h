// Text values and the conversions between numbers and text.
//
// A text is a sequence of 8-bit characters (code page 437) of 0 to TextLimit
// characters, and every comparison is a byte comparison unless a caller
// asks for a collation.  A blank is byte 32 only: a TAB is not a blank.
// Searches and strips return views into their first argument; the
// operations that build texts return new values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

inline constexpr int TextLimit = 32750;

// --- searches and strips (exact byte comparisons) ---

// The characters of `text` before the first occurrence of `match`; the whole
// text when `match` is empty or does not occur.
std::string_view TextBefore(std::string_view text, std::string_view match);

// Removes `match` from the front of `text` as often as the rest begins with it.
std::string_view StripLeadingRepeats(std::string_view text, std::string_view match);

std::string_view StripLeadingBlanks(std::string_view text);
std::string_view StripTrailingBlanks(std::string_view text);

// --- building, measuring and comparing texts ---

// a followed by b; a result longer than TextLimit is error 15.
std::string Concat(std::string_view a, std::string_view b);

// The number of characters; a text longer than TextLimit is error 15.
int16_t TextLength(std::string_view text);

// Unsigned byte comparison; on an equal common part the shorter text is less.
// Returns a negative number, 0 or a positive number.
int CompareText(std::string_view a, std::string_view b);

// --- numeric conversions ---

// The sign character (blank or "-") and the number with at most `digits`
// significant digits, plain or in exponent form; no trailing blank.  Seven
// digits for 16-bit integers and single precision, 15 for 32-bit integers and
// double precision.  An infinity or NaN is error 6.
std::string NumberToText(double x, int digits);
std::string NumberToText(int16_t x);
std::string NumberToText(int32_t x);
std::string NumberToText(float x);
std::string NumberToText(double x);

// Appends NumberToText(x) to `out`; the allocation-free form for hot paths.
void AppendNumberText(std::string& out, int16_t x);
// Writes NumberToText(x), at most six characters, at `out`; returns its end.
char* WriteNumberText(char* out, int16_t x);

// Reads a decimal number from the front of `text`; malformed text gives 0.
// Blanks, TABs and LFs before it are skipped; at most 18 significant digits
// are used; the exponent letters are E, e, D and d.  A value beyond the range
// of double gives the largest finite value with its sign, one too small gives
// 0.  A text starting with "&" (after the skipped characters) is a whole
// number in another base: &H or &h hexadecimal, &O or &o octal, &B or &b
// binary; its digits are read as far as they go, and "&" without a known
// letter or without a digit gives 0.
double TextToNumber(std::string_view text);

// Nearest integer, ties to even; outside -32768 to 32767 is error 6.
int16_t RoundToInt16(double x);

}  // namespace qm
