// The number conversions: TextToNumber over arbitrary text gives a finite
// value; NumberToText writes the sign character and at most the digits its
// precision allows, and reading the text back gives the number: exactly for
// 16- and 32-bit integers, within half a unit of the last digit for single
// and double precision (and, for double precision, the same text again).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/strings.h"
#include "fuzz/check.h"

namespace {

template <typename T>
T Take(const uint8_t* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// The number of significant digits of a number text: the digits of its
// mantissa without leading zeros.
int SignificantDigits(std::string_view text) {
  int count = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'E') break;
    if (c < '0' || c > '9') continue;
    if (leading && c == '0') continue;
    leading = false;
    ++count;
  }
  return count;
}

// The layout every number text has: a sign character, then digits with at
// most one point, then optionally "E", a sign and exponent digits.
void CheckLayout(const std::string& text, bool negative, int digits) {
  FUZZ_CHECK(text.size() >= 2);
  FUZZ_CHECK(text[0] == (negative ? '-' : ' '));
  int points = 0;
  size_t i = 1;
  for (; i < text.size() && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      ++points;
    } else {
      FUZZ_CHECK(text[i] >= '0' && text[i] <= '9');
    }
  }
  FUZZ_CHECK(points <= 1);
  if (i < text.size()) {
    FUZZ_CHECK(i + 2 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-'));
    for (size_t j = i + 2; j < text.size(); ++j) FUZZ_CHECK(text[j] >= '0' && text[j] <= '9');
  }
  FUZZ_CHECK(SignificantDigits(text) <= digits);
}

void CheckInteger(int32_t x, const std::string& text) {
  CheckLayout(text, x < 0, 15);
  FUZZ_CHECK(text.find_first_of(".E") == std::string::npos);
  // No leading zeros.
  FUZZ_CHECK(text.size() == 2 || text[1] != '0');
  FUZZ_CHECK(qm::TextToNumber(text) == static_cast<double>(x));
}

void CheckFloating(double x, int digits, const std::string& text) {
  CheckLayout(text, x < 0, digits);
  const double back = qm::TextToNumber(text);
  if (x == 0) {
    FUZZ_CHECK(back == 0);
    return;
  }
  // Half a unit of the last digit, relative to a leading digit of at least 1;
  // a little more, since the digits are rounded from an 18-digit expansion;
  // and the rounding of the decimal text to a binary value.
  const double half_unit = digits == 7 ? 5e-7 : 5e-15;
  FUZZ_CHECK(std::fabs(back - x) <= std::fabs(x) * (half_unit * (1 + 1e-3) + 2.3e-16));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // Arbitrary text reads as a finite number, and the 16-bit rounding of it
  // either succeeds or is error 6.
  const double value = qm::TextToNumber(text);
  FUZZ_CHECK(std::isfinite(value));
  try {
    const int16_t rounded = qm::RoundToInt16(value);
    FUZZ_CHECK(std::fabs(static_cast<double>(rounded) - value) <= 0.5);
  } catch (const qm::NumberedError& error) {
    FUZZ_CHECK(error.number() == qm::kOverflow);
    FUZZ_CHECK(!(value >= -32768.5 && value < 32767.5));
  }

  if (size >= 2) {
    const auto x = Take<int16_t>(data);
    const std::string t = qm::NumberToText(x);
    CheckInteger(x, t);
    FUZZ_CHECK(qm::RoundToInt16(qm::TextToNumber(t)) == x);
    std::string appended = "x";
    qm::AppendNumberText(appended, x);
    FUZZ_CHECK(appended == "x" + t);
  }
  if (size >= 4) {
    const auto x = Take<int32_t>(data);
    CheckInteger(x, qm::NumberToText(x));
    const auto f = Take<float>(data);
    if (std::isfinite(f)) {
      CheckFloating(f, 7, qm::NumberToText(f));
    } else {
      bool failed = false;
      try {
        qm::NumberToText(f);
      } catch (const qm::NumberedError& error) {
        failed = error.number() == qm::kOverflow;
      }
      FUZZ_CHECK(failed);
    }
  }
  if (size >= 8) {
    const auto d = Take<double>(data);
    if (std::isfinite(d)) {
      const std::string t = qm::NumberToText(d);
      CheckFloating(d, 15, t);
      FUZZ_CHECK(qm::NumberToText(qm::TextToNumber(t)) == t);
    }
  }
  return 0;
}
