#include "core/ascii.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qm {
namespace {

TEST(AsciiTest, OnlyAToZHaveACase) {
  const struct {
    std::string a, b;
    bool equal;
    bool less;  // a before b once folded
  } cases[] = {
      {"words.cnt", "WORDS.CNT", true, false},
      {"Qmmenu.Rc", "qMMENU.rC", true, false},
      {"", "", true, false},
      {"A", "AB", false, true},
      {"ab", "A", false, false},
      {"a_", "A^", false, false},  // '^' < '_', and a to z fold below both
      {"[", "a", false, false},    // 'a' folds to 'A', which is below '['
      {"@", "a", false, true},
      {"\x84.TXT", "\x8e.TXT", false, true},  // letters above 127 keep their bytes
      {"\xe9", "\xc9", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(EqualIgnoringCase(c.a, c.b), c.equal);
    EXPECT_EQ(EqualIgnoringCase(c.b, c.a), c.equal);
    EXPECT_EQ(LessIgnoringCase(c.a, c.b), c.less);
  }
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    const bool lower = c >= 'a' && c <= 'z';
    EXPECT_EQ(AsciiUpper(byte), lower ? static_cast<char>(c - 32) : byte) << c;
  }
}

// Every byte value at every place of the eight, between neighbours that
// would show a carry or borrow across bytes.
TEST(AsciiTest, EightBytesAtOnceAreEightAsciiUppers) {
  for (const uint64_t fill : {uint64_t{0}, ~uint64_t{0}, 0x6180617a7b607a41u}) {
    for (int place = 0; place < 8; ++place) {
      for (uint64_t c = 0; c < 256; ++c) {
        const int shift = 8 * place;
        const uint64_t bytes = (fill & ~(uint64_t{0xff} << shift)) | c << shift;
        uint64_t expected = 0;
        for (int k = 0; k < 8; ++k) {
          const auto byte = static_cast<char>(static_cast<unsigned char>(bytes >> (8 * k)));
          expected |= uint64_t{static_cast<unsigned char>(AsciiUpper(byte))} << (8 * k);
        }
        ASSERT_EQ(AsciiUpperOfEightBytes(bytes), expected) << std::hex << bytes;
      }
    }
  }
}

TEST(AsciiTest, PatternsMatchWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  };
  const Case cases[] = {
      {"A.CNT", "*.CNT", true},
      {"a.cnt", "*.CNT", true},
      {"A.CNT", "*.cnt", true},
      {"A.BNT", "*.CNT", false},
      {"A.CNT.BAK", "*.CNT", false},
      {"MY.DIR.CNT", "*.CNT", true},
      {".CNT", "*.CNT", true},
      {"CNT", "*.CNT", false},
      {"AB.CNT", "?.CNT", false},
      {"A.CNT", "?.CNT", true},
      {"ABC", "A*C", true},
      {"AXYZC", "A*C", true},
      {"AXYZCD", "A*C", false},
      {"ABAB", "*AB", true},
      {"", "*", true},
      {"", "?", false},
      {"A.CNT", "A.CNT", true},
      {"A.CNT", "", false},
      {"A.CNT", "*.CNT ", false},
      {"\xE9T\xC9.CNT", "\xE9t\xC9.CNT", true},
      {"\xE9.CNT", "\xC9.CNT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
  }
}

// Many stars against a long name that almost matches: a matcher that tries
// every split of the name among the stars would not end.
TEST(AsciiTest, ManyStarsDoNotMultiplyTheWork) {
  const std::string name(5000, 'a');
  std::string pattern;
  for (int i = 0; i < 40; ++i) pattern += "*a";
  EXPECT_FALSE(MatchesWildcard(name, pattern + "*b"));
  EXPECT_TRUE(MatchesWildcard(name + "b", pattern + "*B"));
  EXPECT_TRUE(MatchesWildcard(name, pattern + "*"));
}

}  // namespace
}  // namespace qm
