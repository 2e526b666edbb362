// Text values and the conversions between numbers and text.

#include "core/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "core/errors.h"

namespace qm {

namespace {

// Room for the sign character and the digits of any 32-bit integer.
constexpr size_t kIntegerText = 12;

// Writes the sign character and the digits of an integer: with 7 or 15
// digits every 16-bit or 32-bit integer is written in plain digits.
// Returns the end of the text.
char* WritePlainInteger(char (&out)[kIntegerText], int32_t x) {
  out[0] = x < 0 ? '-' : ' ';
  uint32_t magnitude = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  return std::to_chars(out + 1, out + kIntegerText, magnitude).ptr;
}

}  // namespace

// --- searches and strips ---

std::string_view TextBefore(std::string_view text, std::string_view match) {
  if (match.empty()) return text;
  size_t at = text.find(match);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string_view StripLeadingRepeats(std::string_view text, std::string_view match) {
  if (match.empty()) return text;
  while (text.size() >= match.size() && std::memcmp(text.data(), match.data(), match.size()) == 0) {
    text.remove_prefix(match.size());
  }
  return text;
}

std::string_view StripLeadingBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view StripTrailingBlanks(std::string_view text) {
  size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// --- building, measuring and comparing texts ---

std::string Concat(std::string_view a, std::string_view b) {
  if (a.size() + b.size() > static_cast<size_t>(TextLimit)) RaiseError(kTextTooLong);
  std::string result;
  result.reserve(a.size() + b.size());
  result.append(a);
  result.append(b);
  return result;
}

int16_t TextLength(std::string_view text) {
  if (text.size() > static_cast<size_t>(TextLimit)) RaiseError(kTextTooLong);
  return static_cast<int16_t>(text.size());
}

int CompareText(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  if (common > 0) {
    int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0) return order;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// --- numeric conversions ---

std::string NumberToText(double x, int digits) {
  // The exact expansion has 18 digits: at most 17 are kept, with one to round on.
  constexpr int kExpansion = 18;
  if (digits < 1 || digits >= kExpansion) RaiseError(kBadArgument);
  if (!std::isfinite(x)) RaiseError(kOverflow);

  char out[48];
  char* p = out;
  *p++ = std::signbit(x) && x != 0 ? '-' : ' ';
  if (x == 0) {
    *p++ = '0';
    return std::string(out, p);
  }

  // The exact binary value rounded to 18 significant digits, ties to even:
  // "d.ddddddddddddddddde-XX".
  char expansion[40];
  std::to_chars_result written =
      std::to_chars(expansion, expansion + sizeof expansion, std::fabs(x),
                    std::chars_format::scientific, kExpansion - 1);
  char d[kExpansion];
  d[0] = expansion[0];
  std::memcpy(d + 1, expansion + 2, kExpansion - 1);
  const char* exponent_text = expansion + 2 + (kExpansion - 1) + 1;  // after the 'e'
  if (*exponent_text == '+') ++exponent_text;
  int scientific_exponent = 0;
  std::from_chars(exponent_text, written.ptr, scientific_exponent);
  // |x| = 0.d1 d2 ... * 10^e
  int e = scientific_exponent + 1;

  // Keep `digits` digits; the next one rounds half up, carrying leftward.
  const int n = digits;
  if (d[n] >= '5') {
    int i = n - 1;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {
      d[0] = '1';  // all nines: the rest are zeros already
      ++e;
    }
  }
  int k = n;
  while (k > 1 && d[k - 1] == '0') --k;

  if (e >= k && e <= n) {  // an integer of at most n digits
    p = std::copy(d, d + k, p);
    p = std::fill_n(p, e - k, '0');
  } else if (e > 0 && e < k) {
    p = std::copy(d, d + e, p);
    *p++ = '.';
    p = std::copy(d + e, d + k, p);
  } else if (e <= 0 && k - e <= n) {  // at most n digits after the point
    *p++ = '.';
    p = std::fill_n(p, -e, '0');
    p = std::copy(d, d + k, p);
  } else {
    *p++ = d[0];
    if (k > 1) {
      *p++ = '.';
      p = std::copy(d + 1, d + k, p);
    }
    *p++ = 'E';
    *p++ = e > n ? '+' : '-';
    p = std::to_chars(p, out + sizeof out, e > n ? e - 1 : 1 - e).ptr;
  }
  return std::string(out, p);
}

std::string NumberToText(int16_t x) {
  std::string out;
  AppendNumberText(out, x);
  return out;
}

std::string NumberToText(int32_t x) {
  char out[kIntegerText];
  char* end = WritePlainInteger(out, x);
  return std::string(out, end);
}

std::string NumberToText(float x) {
  return NumberToText(static_cast<double>(x), 7);
}

std::string NumberToText(double x) {
  return NumberToText(x, 15);
}

char* WriteNumberText(char* out, int16_t x) {
  *out = x < 0 ? '-' : ' ';
  const uint32_t magnitude = x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
  return std::to_chars(out + 1, out + 6, magnitude).ptr;
}

void AppendNumberText(std::string& out, int16_t x) {
  char text[kIntegerText];
  char* end = WritePlainInteger(text, x);
  out.append(text, end);
}

namespace {

// The whole number in base `base` at the front of `text`.
double ReadRadixDigits(std::string_view text, int base) {
  double value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      break;
    }
    if (digit >= base) break;
    // Beyond the range of double, as for decimal digits: the largest value.
    value = std::min(value * base + digit, std::numeric_limits<double>::max());
  }
  return value;
}

double ReadRadixLiteral(std::string_view text) {
  // text begins after the "&".
  if (text.empty()) return 0;
  switch (text[0]) {
    case 'H':
    case 'h':
      return ReadRadixDigits(text.substr(1), 16);
    case 'O':
    case 'o':
      return ReadRadixDigits(text.substr(1), 8);
    case 'B':
    case 'b':
      return ReadRadixDigits(text.substr(1), 2);
    default:
      return 0;
  }
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr size_t kSignificantDigits = 18;

// The digits before the exponent: the integer `digits` times 10^scale.
struct Mantissa {
  char digits[kSignificantDigits] = {};  // the significant digits used, no leading zero
  size_t count = 0;
  long scale = 0;
  bool any_digit = false;  // a digit was read, a leading zero included
};

// The position of the first character of `text` that is no blank, TAB or LF.
size_t SkipSpacing(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n')) ++at;
  return at;
}

// Reads the digits and the point from `at` on, leaving `at` after them.
Mantissa ReadMantissa(std::string_view text, size_t& at) {
  // Decimal exponents beyond this are out of range of double whatever the
  // digits; capping keeps the sums small.
  constexpr long kExponentCap = 100000;
  Mantissa m;
  bool after_point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      if (after_point) break;
      after_point = true;
    } else if (IsDigit(c)) {
      m.any_digit = true;
      if (m.count == 0 && c == '0') {
        if (after_point) --m.scale;  // a leading zero only places the point
      } else if (m.count < kSignificantDigits) {
        m.digits[m.count++] = c;
        if (after_point) --m.scale;
      } else if (!after_point) {
        ++m.scale;  // a digit beyond those used still moves the point
      }
      m.scale = std::clamp(m.scale, -kExponentCap, kExponentCap);
    } else {
      break;
    }
  }
  return m;
}

// Reads an exponent (E, e, D or d, a sign, digits) at `at`, if one is there,
// leaving `at` after it; 0 when there is none.  Its magnitude is capped at
// 9999, far beyond the range of double.
long ReadExponent(std::string_view text, size_t& at) {
  if (at >= text.size()) return 0;
  const char letter = text[at];
  if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return 0;
  ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  long exponent = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    exponent = std::min(exponent * 10 + (text[at] - '0'), 9999L);
  }
  return negative ? -exponent : exponent;
}

// The value of m.count (at least one) significant digits times 10^power,
// correctly rounded to the nearest double.
double DecimalValue(const Mantissa& m, long power) {
  // Short mantissas with small exponents, such as every count: the mantissa
  // and the power of ten are exact doubles, and one multiplication or
  // division rounds correctly, so this gives what the general path gives.
  constexpr size_t kExactDigits = 15;  // below 2^53
  constexpr long kExactPower = 22;     // 10^22 is the largest exact power
  if (m.count <= kExactDigits && power >= -kExactPower && power <= kExactPower) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int64_t mantissa = 0;
    for (size_t k = 0; k < m.count; ++k) mantissa = mantissa * 10 + (m.digits[k] - '0');
    const auto whole = static_cast<double>(mantissa);
    return power >= 0 ? whole * kPowers[power] : whole / kPowers[-power];
  }

  // The general path: the digits as "DDDeP", read by the standard library.
  char normal[kSignificantDigits + 16];
  char* p = std::copy(m.digits, m.digits + m.count, normal);
  *p++ = 'e';
  p = std::to_chars(p, normal + sizeof normal, power).ptr;
  double value = 0;
  const std::from_chars_result read = std::from_chars(normal, p, value);
  if (read.ec == std::errc::result_out_of_range) {
    // Too large, or too small to be told from zero.
    const bool large = power + static_cast<long>(m.count) > 0;
    value = large ? std::numeric_limits<double>::max() : 0.0;
  }
  return value;
}

}  // namespace

double TextToNumber(std::string_view text) {
  size_t at = SkipSpacing(text);
  if (at < text.size() && text[at] == '&') return ReadRadixLiteral(text.substr(at + 1));

  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  const Mantissa mantissa = ReadMantissa(text, at);
  if (!mantissa.any_digit) return 0;
  const long exponent = ReadExponent(text, at);
  if (mantissa.count == 0) return negative ? -0.0 : 0.0;

  const double value = DecimalValue(mantissa, mantissa.scale + exponent);
  return negative ? -value : value;
}

int16_t RoundToInt16(double x) {
  // Nearest integer, a value exactly halfway to the even neighbour: the
  // default rounding mode, which the programs never change.  A NaN fails
  // the range test.
  double whole = std::nearbyint(x);
  if (!(whole >= -32768 && whole <= 32767)) RaiseError(kOverflow);
  return static_cast<int16_t>(whole);
}

}  // namespace qm
