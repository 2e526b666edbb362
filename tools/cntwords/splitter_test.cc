// The words of texts beyond ASCII: letters and marks of every script, the
// apostrophes and hyphens at the edges, and bytes that are no UTF-8.

#include "tools/cntwords/splitter.h"

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

// One text and the words expected of it, in order and in full upper case.
struct SplitCase {
  // Also the source of the test's name, so it must stay distinct from the others once TestName has
  // dropped spaces and punctuation.
  const char* name;
  // A std::string, since one text holds a NUL: its length of 7 is given outright, where a plain
  // literal would end after "one".
  std::string text;
  std::vector<std::string> words;
};

std::string Repeated(std::string_view text, size_t times) {
  std::string repeated;
  for (size_t i = 0; i < times; ++i) repeated.append(text);
  return repeated;
}

// Some literals are broken after a hex escape because the escape takes every hex digit that
// follows: "\xFFcd" would be one escape, not a byte and two letters. The last case makes the
// buffer grow within a word: each 7 bytes of text become 11 in upper case, 35000 against 55000 in
// all.
const SplitCase kCases[] = {
    {"composed accents, and ß upper-cased in full",
     "Café naïve résumé straße",
     {"CAFÉ", "NAÏVE", "RÉSUMÉ", "STRASSE"}},
    {"a decomposed accent is a combining mark inside the word, not normalised",
     "cafe\u0301 café",
     {"CAFE\u0301", "CAFÉ"}},
    {"a mark after a separator begins a word", ".\u0301a", {"\u0301A"}},
    {"title-case and lower-case digraphs, a ligature", "ǆem ǅem ﬁne", {"ǄEM", "ǄEM", "FINE"}},
    {"Greek, with a letter that upper-cases into three characters",
     "λόγος ΐ",
     {"ΛΌΓΟΣ", "\u0399\u0308\u0301"}},
    {"Cyrillic, the comma separating", "Привет,мир", {"ПРИВЕТ", "МИР"}},
    {"CJK letters run together; the ideographic full stop separates",
     "日本語。テスト中文",
     {"日本語", "テスト中文"}},
    {"U+2019 inside a word stays, at its edges it goes",
     "rock’n’roll ’tis’ don’t",
     {"ROCK’N’ROLL", "TIS", "DON’T"}},
    {"runs of apostrophes and hyphens alone are no words", "’’ -’- '’-hello-’' --", {"HELLO"}},
    {"digits of any script, dashes and no-break spaces separate",
     "R2D2 ٣x a\u00A0b c\u2014d",
     {"R", "D", "X", "A", "B", "C", "D"}},
    {"an invalid byte separates",
     "ab\xFF"
     "cd",
     {"AB", "CD"}},
    {"a sequence cut short, inside and at the end", "x\xC3(y z\xE2\x80", {"X", "Y", "Z"}},
    {"overlong forms of '/' and of 'A' are no characters",
     "a\xC0\xAF"
     "b c\xE0\x80\xAF"
     "d e\xC1\x81"
     "f",
     {"A", "B", "C", "D", "E", "F"}},
    {"surrogates and code points past U+10FFFF are no characters",
     "a\xED\xA0\x80"
     "b c\xF4\x90\x80\x80"
     "d",
     {"A", "B", "C", "D"}},
    {"a continuation byte with no lead", "\x80word\xBF", {"WORD"}},
    {"NUL separates", std::string("one\0two", 7), {"ONE", "TWO"}},
    {"line ends of every kind separate, and nothing joins across them",
     "well-\r\nknown\rend\nend",
     {"WELL", "KNOWN", "END", "END"}},
    {"a valid four-byte letter", "\xF0\x9D\x90\x80x", {"\xF0\x9D\x90\x80X"}},
    {"no words", "1999 -- ... \t\r\n", {}},
    {"a long word whose upper-case form is longer still",
     Repeated("aäßΐ", 5000),
     {Repeated("AÄSS\u0399\u0308\u0301", 5000)}},
};

// GoogleTest finds this by the argument's type and shows the name in its messages instead of the
// raw members.
void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.name;
}

// "a mark after a separator" as "AMarkAfterASeparator": a test name.
std::string TestName(std::string_view text) {
  std::string name;
  // Set at the start and after each dropped character, so the next one kept is a capital: "U+2019
  // inside a word" becomes "U2019InsideAWord".
  bool upper = true;
  for (char c : text) {
    // The cast keeps bytes from 128 on, such as those of ß, from reaching isalnum as negative
    // values; in the default C locale they are dropped.
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
      upper = true;
    } else {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    }
  }
  return name;
}

class SplitWordsTest : public ::testing::TestWithParam<SplitCase> {};

// The keys of ForEachWord are the words already in full upper case.
TEST_P(SplitWordsTest, Words) {
  EXPECT_EQ(SplitWords(GetParam().text), GetParam().words);
  std::vector<std::string> keys;
  std::string buffer;
  // Each key is a view into the buffer that the next word overwrites, so it is copied into a
  // string at once.
  ForEachWord(GetParam().text, buffer, [&keys](std::string_view key) { keys.emplace_back(key); });
  EXPECT_EQ(keys, GetParam().words);
}

// The names replace GoogleTest's numbering of the cases, and it accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Cases, SplitWordsTest, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return TestName(param.param.name); });

}  // namespace
}  // namespace qm::words
