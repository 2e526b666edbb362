// The n-grams of a text: runs of words within a line, whatever separates
// the words, and never across a line end.

#include "tools/cntwords/ngrams.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

// A line of w words has w - n + 1 n-grams, or none when w is less than n: three words give two
// pairs, and `d e` gives no triple.
TEST(NgramsTest, RunsOfWordsWithinALine) {
  struct Case {
    const char* name;
    std::string text;
    size_t n;
    std::vector<std::string> ngrams;
  } cases[] = {
      {"pairs overlap", "the cat sat", 2, {"THE CAT", "CAT SAT"}},
      {"punctuation and digits between words do not part them",
       "the cat, 1999 (sat)",
       2,
       {"THE CAT", "CAT SAT"}},
      {"LF, CR LF and CR alone end lines", "a b\nc d\r\ne f\rg h", 2, {"A B", "C D", "E F", "G H"}},
      {"a line of fewer words has none, an empty line none", "a b c\nd e\n\nf", 3, {"A B C"}},
      {"words beyond ASCII upper-cased in full, other separators within the line",
       "Straße café\u2028ǆ\u00A0x",
       2,
       {"STRASSE CAFÉ", "CAFÉ Ǆ", "Ǆ X"}},
      {"apostrophes and hyphens at the words' edges go",
       "--rock’n’roll-- 'tis'",
       2,
       {"ROCK’N’ROLL TIS"}},
      {"as long as the line", "one two three", 3, {"ONE TWO THREE"}},
      {"one: the words", "Don't stop\r\nme", 1, {"DON'T", "STOP", "ME"}},
      {"no words", "1999, ...\n", 2, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitNgrams(c.text, c.n), c.ngrams) << c.name;
  }
}

// With n at 1 each word is its own key, without the joining blank, so the two splits must agree
// even over an invalid byte and words beyond ASCII.
TEST(NgramsTest, OfOneWordAreTheWords) {
  const std::string text = "Café naïve\r\nstraße, the The\rTHE x\xFFy 日本語。日本語\n";
  EXPECT_EQ(SplitNgrams(text, 1), SplitWords(text));
}

TEST(NgramsTest, FormedOfTheWordsOfTheRule) {
  // The keys are copied, as each view lasts only until the next one. Nothing is upper-cased here,
  // so the capitals expected come from the finder.
  const auto ngrams = [](WordRule rule, std::string_view text) {
    WordFinder finder(rule);
    std::vector<std::string> found;
    ForEachNgramOf(text, 2, finder, [&](std::string_view key) { found.emplace_back(key); });
    return found;
  };
  // No `THE THE` is expected, the LF standing between the two words.
  EXPECT_EQ(ngrams(WordRule{}, "the cat the\nthe café"),
            (std::vector<std::string>{"THE CAT", "CAT THE", "THE CAFÉ"}));
  // `R2D2` counts as one word under kUax29, digits included.
  EXPECT_EQ(
      ngrams(WordRule{Segmentation::kUax29, Normalization::kNone}, "R2D2 is here\ncan't stop"),
      (std::vector<std::string>{"R2D2 IS", "IS HERE", "CAN'T STOP"}));
}

}  // namespace
}  // namespace qm::words
