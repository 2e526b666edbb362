/*
 * Checks the text operations and number conversions against tables of inputs with exact results,
 * mostly at the edges where a rule changes. Failures are checked through ErrorOf, whose result is
 * compared with the expected error code. The conversions are also tested against each other: what
 * NumberToText writes must be read back by TextToNumber, and for 16-bit integers RoundToInt16 must
 * then return the starting value.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "testing/testing.h"

namespace qm {
namespace {

using testing::ErrorOf;

// Shared by the two searches that take a text and a match; `other` is the match.
struct TwoTextCase {
  std::string_view text;
  std::string_view other;
  std::string_view expected;
};

TEST(TextBefore, TakesTheTextBeforeTheFirstWholeOccurrence) {
  const TwoTextCase cases[] = {
      {"the,5", ",", "the"}, {"the", ",", "the"}, {"a,b,c", ",", "a"}, {"abc", "", "abc"},
      {"ab", "abc", "ab"},   {"", ",", ""},       {",x", ",", ""},     {"ab--cd", "--", "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBefore(c.text, c.other), c.expected) << c.text << " / " << c.other;
  }
}

// Only whole matches go: "a,a" without "a," leaves "a", because the last "a" has no comma after
// it. An empty match must return the text at once, since removing nothing would never end.
TEST(StripLeadingRepeats, RemovesOnlyWholeOccurrences) {
  const TwoTextCase cases[] = {
      {"//x", "/", "x"}, {"the, 5 ", "the,", " 5 "}, {"a,a,7", "a,", "7"}, {"a,a", "a,", "a"},
      {"a", "a,", "a"},  {"abc", "", "abc"},         {"//", "/", ""},      {"", "/", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripLeadingRepeats(c.text, c.other), c.expected) << c.text << " / " << c.other;
  }
}

TEST(StripBlanks, RemovesBlanksButNotTabs) {
  EXPECT_EQ(StripLeadingBlanks("  a b "), "a b ");
  EXPECT_EQ(StripLeadingBlanks("   "), "");
  EXPECT_EQ(StripLeadingBlanks("\ta"), "\ta");
  EXPECT_EQ(StripLeadingBlanks(""), "");
  EXPECT_EQ(StripTrailingBlanks(" a b  "), " a b");
  EXPECT_EQ(StripTrailingBlanks("   "), "");
  EXPECT_EQ(StripTrailingBlanks("a\t"), "a\t");
}

TEST(BuildingTexts, KeepWithinTheTextLimit) {
  // One character short of the limit, so that adding one lands exactly on it and adding two is the
  // smallest excess.
  const std::string most(TextLimit - 1, 'x');
  EXPECT_EQ(Concat("ab", "cd"), "abcd");
  EXPECT_EQ(Concat("", ""), "");
  EXPECT_EQ(Concat(most, "y").size(), static_cast<size_t>(TextLimit));
  EXPECT_EQ(ErrorOf([&] { Concat(most, "yz"); }), kTextTooLong);

  EXPECT_EQ(TextLength(most), TextLimit - 1);
  EXPECT_EQ(TextLength(""), 0);
}

TEST(CompareText, OrdersUnsignedBytesThenLength) {
  struct Case {
    std::string_view a, b;
    int sign;
  };
  // "\x80" against "z" would come out the other way round if bytes were compared as signed
  // characters. The texts holding a NUL are given their length, since a view made from the bare
  // literal would stop at it.
  const Case cases[] = {
      {"ABC", "ABCD", -1},
      {"abc", "ABC", 1},
      {"", "", 0},
      {"", "a", -1},
      {"b", "abc", 1},
      {"\x80", "z", 1},
      {"a\xFF", "a\x01", 1},
      {"same", "same", 0},
      {std::string_view("a\0b", 3), std::string_view("a\0c", 3), -1},
  };
  for (const auto& c : cases) {
    int order = CompareText(c.a, c.b);
    // Only the sign is promised, not the size of the result, so it is reduced to -1, 0 or 1 before
    // comparing.
    EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " / " << c.b;
    int reverse = CompareText(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " / " << c.a;
  }
}

TEST(NumberToText, SingleAndSixteenBitWithSevenDigits) {
  struct Case {
    float x;
    std::string_view expected;
  };
  // The plain form is kept while it needs at most seven digits. 0.0000001 takes seven places after
  // the point and stays plain; 0.00000012 would take eight and becomes "1.2E-7". In the same way
  // 9999999 stays plain and 10000000 becomes "1E+7".
  const Case cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {0.1f, " .1"},
      {2.0f / 3.0f, " .6666667"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+7"},
      {1E-8f, " 1E-8"},  // 9.99999993...E-9: the carry raises the exponent
      {99999992.0f, " 9.999999E+7"},
      {3.4E+38f, " 3.4E+38"},
      {12345678.0f, " 1.234568E+7"},
      {0.00000012f, " 1.2E-7"},
      {0.0000001f, " .0000001"},
      {0.5f, " .5"},
      {-0.25f, "-.25"},
      {12.5f, " 12.5"},
      {1000000.0f, " 1000000"},
      {32767.0f, " 32767"},
      {123.456f, " 123.456"},
      {1E+10f, " 1E+10"},
      {-1.5E-20f, "-1.5E-20"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.x), c.expected) << c.x;
  }
  EXPECT_EQ(NumberToText(int16_t{12}), " 12");
  EXPECT_EQ(NumberToText(int16_t{-5}), "-5");
  EXPECT_EQ(NumberToText(int16_t{0}), " 0");
  EXPECT_EQ(NumberToText(int16_t{-32768}), "-32768");
}

TEST(NumberToText, DoubleAndThirtyTwoBitWithFifteenDigits) {
  struct Case {
    double x;
    std::string_view expected;
  };
  // The same switch at 15 digits: 1E-15 just fits after the point, while 1.5E-15 would need 16
  // places. The sum 0.1 + 0.2 differs from 0.3 only beyond the digits kept, so it prints as " .3".
  const Case cases[] = {
      {0.1, " .1"},
      {2.0 / 3.0, " .666666666666667"},
      {1E-8, " .00000001"},
      {999999999999999.0, " 999999999999999"},
      {1E+15, " 1E+15"},
      {0.1 + 0.2, " .3"},
      {-123456789.125, "-123456789.125"},
      {1.7976931348623157E+308, " 1.79769313486232E+308"},
      {5E-324, " 4.94065645841247E-324"},
      {1E-15, " .000000000000001"},
      {1.5E-15, " 1.5E-15"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.x), c.expected) << c.x;
  }
  EXPECT_EQ(NumberToText(int32_t{2147483647}), " 2147483647");
  // The magnitude of the lowest value does not fit a signed 32-bit integer, so this case fails if
  // the sign is removed in signed arithmetic.
  EXPECT_EQ(NumberToText(int32_t{-2147483647 - 1}), "-2147483648");
  EXPECT_EQ(NumberToText(0.1, 7), " .1");  // the double nearest 0.1 with seven digits
  EXPECT_EQ(NumberToText(7.0, 1), " 7");
  // The 5 rounds 7 up to 8, and the value then has two places before the point but only one digit
  // allowed, which forces the exponent form.
  EXPECT_EQ(NumberToText(75.0, 1), " 8E+1");
  // All nines carried out of the first digit.
  EXPECT_EQ(NumberToText(99999995.0, 7), " 1E+8");
  // The eighth digit is 5, so all seven nines carry over and the number gains a place, which moves
  // it from plain to exponent form.
  EXPECT_EQ(NumberToText(9999999.5, 7), " 1E+7");
  EXPECT_EQ(NumberToText(0.99999999, 7), " 1");
  EXPECT_EQ(NumberToText(-0.099999996, 7), "-.1");
  // Only the digit after the kept ones decides: 0.12345674999... keeps its 4.
  EXPECT_EQ(NumberToText(0.1234567499999, 7), " .1234567");
}

TEST(NumberToText, NoExpansionIsErrorSix) {
  EXPECT_EQ(ErrorOf([] { NumberToText(std::numeric_limits<float>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { NumberToText(-std::numeric_limits<double>::infinity()); }), kOverflow);
  EXPECT_EQ(ErrorOf([] { NumberToText(std::nan("")); }), kOverflow);
}

TEST(NumberToText, AppendAddsToWhatIsThere) {
  std::string out = "WORD,";
  AppendNumberText(out, int16_t{42});
  // The blank before 42 is its sign character, not a separator; a negative number therefore
  // follows with no gap.
  EXPECT_EQ(out, "WORD, 42");
  AppendNumberText(out, int16_t{-1});
  EXPECT_EQ(out, "WORD, 42-1");
}

TEST(NumberToText, EveryInt16ReadsBackExactly) {
  // The counter is an int because an int16_t could never pass 32767 and end the loop.
  for (int i = -32768; i <= 32767; ++i) {
    auto x = static_cast<int16_t>(i);
    std::string text = NumberToText(x);
    // Integers have a writer of their own, which must agree with the general one for doubles at
    // seven digits.
    ASSERT_EQ(text, NumberToText(static_cast<double>(x), 7)) << i;
    ASSERT_EQ(TextToNumber(text), static_cast<double>(i)) << text;
    ASSERT_EQ(RoundToInt16(TextToNumber(text)), x) << text;
  }
}

TEST(TextToNumber, ReadsTheNumberAtTheFront) {
  struct Case {
    std::string_view text;
    double expected;
  };
  // Reading stops at the first character that does not fit and keeps what came before: "1e+" is 1
  // and "&B102" is binary 10, so 2. A carriage return is not among the skipped characters, and a
  // blank after the sign leaves no digits, so both give 0.
  const Case cases[] = {
      {"  \t12", 12},
      {"\n\n7", 7},
      {"\r12", 0},
      {"+7", 7},
      {"-7", -7},
      {"1.5e2", 150},
      {"1d2", 100},
      {"1D-2", 0.01},
      {"1E+2", 100},
      {"1e", 1},
      {"1e+", 1},
      {"1.2.3", 1.2},
      {"-", 0},
      {"", 0},
      {"abc", 0},
      {".", 0},
      {".5", 0.5},
      {"5.", 5},
      {"2.5", 2.5},
      {"0.1", 0.1},
      {" 12 ", 12},
      {"1 2", 1},
      {"12abc", 12},
      {"- 5", 0},
      {"+-5", 0},
      {"007", 7},
      {"0.000123", 0.000123},
      {"123456789012345678", 123456789012345678.0},
      {"1234567890123456789", 1234567890123456780.0},  // the 19th digit only scales
      {"12345678901234567891234", 1.23456789012345678E+22},
      {"0.1234567890123456789", 0.123456789012345678},
      {"1e99999", std::numeric_limits<double>::max()},
      {"-1e400", -std::numeric_limits<double>::max()},
      {"1e-400", 0},
      {"1e-99999", 0},
      {"4.9406564584124654e-324", 5E-324},
      {"&H1F", 31},
      {"&hff", 255},
      {"&O17", 15},
      {"&B101", 5},
      {"&H", 0},
      {"&X1", 0},
      {"&", 0},
      {"&B102", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToNumber(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(TextToNumber, RadixDigitsBeyondDoubleGiveTheLargestValue) {
  // 260 hexadecimal digits make 1040 bits, past the 1024 a double's range allows.
  EXPECT_EQ(TextToNumber("&H" + std::string(260, 'F')), std::numeric_limits<double>::max());
}

TEST(TextToNumber, ReadsWhatNumberToTextWrites) {
  const float values[] = {0.1f, 2.0f / 3.0f, 1E-8f, 99999992.0f, 3.4E+38f, -0.25f, 12.5f};
  for (float x : values) {
    std::string text = NumberToText(x);
    // The texts are compared, not the numbers, since seven digits do not tell all floats apart.
    EXPECT_EQ(NumberToText(static_cast<float>(TextToNumber(text))), text);
  }
}

TEST(RoundToInt16, NearestWithTiesToEven) {
  struct Case {
    double x;
    int16_t expected;
  };
  // 0.49999999999999994 catches rounding done by adding 0.5 and cutting off, where the sum itself
  // rounds to 1. -32768.5 is a tie that goes to the even -32768 and so is still in range.
  const Case cases[] = {
      {3.6, 4},   {2.5, 2},           {3.5, 4},           {-2.5, -2},
      {-3.5, -4}, {32767.4, 32767},   {-32768.5, -32768}, {0.49999999999999994, 0},
      {-0.4, 0},  {-32768.0, -32768}, {1.5, 2},           {0.5, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoundToInt16(c.x), c.expected) << c.x;
  }
  // The range applies to the rounded value: 32767.5 is a tie that goes to 32768, one too many,
  // although 32767.4 is accepted above.
  const double outside[] = {
      40000, 32767.5, -32769, -32768.6, std::numeric_limits<double>::infinity(), std::nan("")};
  for (double x : outside) {
    EXPECT_EQ(ErrorOf([x] { RoundToInt16(x); }), kOverflow) << x;
  }
}

}  // namespace
}  // namespace qm
