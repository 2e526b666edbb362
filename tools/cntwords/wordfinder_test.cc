// The words of each script by each word rule.  The expected words are
// worked out by hand: by the default rule's own terms; by Unicode's word
// boundary rules, and the words of each language for the scripts written
// without spaces; and by the canonical and compatibility decompositions.

#include "tools/cntwords/wordfinder.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

// The default rule: IsDefault() holds for it, so WordFinder hands the text straight to ForEachWord
// and makes no ICU object. kNfc and kNfkc find runs too, but go through ICU, having a
// normalisation.
constexpr WordRule kRuns{};
constexpr WordRule kUax29{.segmentation = Segmentation::kUax29};
constexpr WordRule kNfc{.normalization = Normalization::kNfc};
constexpr WordRule kNfkc{.normalization = Normalization::kNfkc};
// Both members are given by position, so this relies on segmentation being declared before
// normalization in WordRule.
constexpr WordRule kUax29Nfkc{Segmentation::kUax29, Normalization::kNfkc};

using Words = std::vector<std::string>;

struct FinderCase {
  const char* name;
  std::string text;
  // Words are listed in the order found, repeats kept. A rule left out of a case is not checked
  // for it.
  std::vector<std::pair<WordRule, Words>> words;  // by each rule the case is about
};

// Words are compared byte for byte, so a composed É and an E with U+0301 differ. With "x²", NFKC
// first makes "x2": the word boundaries keep that whole ("X2"), while a run ends before the digit
// ("X"). "3.14" gives nothing, as it holds no letter. A literal is broken after \xFF because the
// hex escape would otherwise take in the "cd" that follows.
const FinderCase kCases[] = {
    {"Chinese: a run of ideographs is one word, or the words of the sentence",
     "我们今天去学校。",
     {{kRuns, {"我们今天去学校"}}, {kUax29, {"我们", "今天", "去", "学校"}}}},
    {"Japanese: kanji and kana run together, or its words and particles",
     "私は学生です。",
     {{kRuns, {"私は学生です"}}, {kUax29, {"私", "は", "学生", "です"}}}},
    {"Thai", "ฉันรักเธอ", {{kRuns, {"ฉันรักเธอ"}}, {kUax29, {"ฉัน", "รัก", "เธอ"}}}},
    {"Lao", "ຂ້ອຍຮັກເຈົ້າ", {{kRuns, {"ຂ້ອຍຮັກເຈົ້າ"}}, {kUax29, {"ຂ້ອຍ", "ຮັກ", "ເຈົ້າ"}}}},
    {"Khmer",
     "ខ្ញុំស្រលាញ់ប្រទេសកម្ពុជា",
     {{kRuns, {"ខ្ញុំស្រលាញ់ប្រទេសកម្ពុជា"}}, {kUax29, {"ខ្ញុំ", "ស្រលាញ់", "ប្រទេស", "កម្ពុជា"}}}},
    {"Burmese",
     "ကျွန်တော်ကျောင်းသွားတယ်",
     {{kRuns, {"ကျွန်တော်ကျောင်းသွားတယ်"}}, {kUax29, {"ကျွန်တော်", "ကျောင်း", "သွား", "တယ်"}}}},
    {"Persian: a zero width non-joiner splits a word, or stays inside it",
     "می\u200Cخواهم کتاب\u200Cها",
     {{kRuns, {"می", "خواهم", "کتاب", "ها"}},
      {kUax29, {"می\u200Cخواهم", "کتاب\u200Cها"}},
      {kNfkc, {"می", "خواهم", "کتاب", "ها"}}}},
    {"German: a soft hyphen splits a word, or stays inside it",
     "Silben\u00ADtrennung",
     {{kRuns, {"SILBEN", "TRENNUNG"}}, {kUax29, {"SILBEN\u00ADTRENNUNG"}}}},
    {"an emoji and a mark: the mark is a word, or goes with the emoji",
     "😀\u0301 ok",
     {{kRuns, {"\u0301", "OK"}}, {kUax29, {"OK"}}, {kNfc, {"\u0301", "OK"}}}},
    {"a composed and a decomposed é: two words, or one when normalised",
     "café cafe\u0301",
     {{kRuns, {"CAFÉ", "CAFE\u0301"}},
      {kUax29, {"CAFÉ", "CAFE\u0301"}},
      {kNfc, {"CAFÉ", "CAFÉ"}},
      {kNfkc, {"CAFÉ", "CAFÉ"}},
      {kUax29Nfkc, {"CAFÉ", "CAFÉ"}}}},
    {"compatibility forms: a ligature, full-width letters, a superscript digit",
     "ﬁne ＡＢ x²",
     {{kRuns, {"FINE", "ＡＢ", "X"}},
      {kNfc, {"FINE", "ＡＢ", "X"}},
      {kNfkc, {"FINE", "AB", "X"}},
      {kUax29Nfkc, {"FINE", "AB", "X2"}}}},
    {"a word normalised again after it is upper-cased: I and a dot above compose",
     "i\u0307 İ",
     {{kRuns, {"I\u0307", "İ"}}, {kNfc, {"İ", "İ"}}, {kUax29Nfkc, {"İ", "İ"}}}},
    {"letters and digits, apostrophes and full stops inside words; hyphens between",
     "R2D2 can't ’tis e.g. well-known 3.14",
     {{kRuns, {"R", "D", "CAN'T", "TIS", "E", "G", "WELL-KNOWN"}},
      {kUax29, {"R2D2", "CAN'T", "TIS", "E.G", "WELL", "KNOWN"}}}},
    {"upper-cased in full, Greek and Cyrillic",
     "straße λόγος ΐ Привет",
     {{kRuns, {"STRASSE", "ΛΌΓΟΣ", "\u0399\u0308\u0301", "ПРИВЕТ"}},
      {kUax29, {"STRASSE", "ΛΌΓΟΣ", "\u0399\u0308\u0301", "ПРИВЕТ"}}}},
    {"line ends separate",
     "well\r\nknown\rend\nend",
     {{kUax29, {"WELL", "KNOWN", "END", "END"}}, {kNfc, {"WELL", "KNOWN", "END", "END"}}}},
    {"a byte that is no UTF-8 separates, and a mark after it begins no word",
     "ab\xFF"
     "cd e\xC3\u0301"
     "f",
     {{kRuns, {"AB", "CD", "E", "\u0301F"}},
      {kUax29, {"AB", "CD", "E", "F"}},
      {kNfc, {"AB", "CD", "E", "\u0301F"}}}},
};

std::string RuleName(WordRule rule) {
  std::string name = rule.segmentation == Segmentation::kUax29 ? "uax29" : "runs";
  if (rule.normalization == Normalization::kNfc) name += ", nfc";
  if (rule.normalization == Normalization::kNfkc) name += ", nfkc";
  return name;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in FinderCase's namespace; a
// failure then shows the case's name.
void PrintTo(const FinderCase& c, std::ostream* out) {
  *out << c.name;
}

class WordFinderTest : public ::testing::TestWithParam<FinderCase> {};

TEST_P(WordFinderTest, Words) {
  for (const auto& [rule, words] : GetParam().words) {
    // One test runs all the rules of its case; EXPECT_EQ lets the later rules run after a
    // mismatch, and the trace tells which rule failed.
    SCOPED_TRACE(RuleName(rule));
    WordFinder finder(rule);
    EXPECT_EQ(finder.Words(GetParam().text), words);
  }
}

// Without a name generator the tests are numbered by their place in kCases, so a case put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Scripts, WordFinderTest, ::testing::ValuesIn(kCases));

// The search runs backwards from the end. In "a b\nc d" it meets the blank before "d" first and
// gives 6, not the 4 after the LF. "ab " gives 0, since no byte follows the blank, and so does a
// blank before U+0301, whose first byte is not ASCII.
TEST(RuleChunkEndTest, AfterALineEndOrBetweenABlankAndAnAsciiByte) {
  struct Case {
    std::string data;
    size_t end;
  } cases[] = {
      {"ab\ncd", 3},     {"ab\r\n", 4}, {"ab cd", 3}, {"ab\tc", 3},   {"a b\nc d", 6}, {"ab ", 0},
      {"ab \u0301x", 0}, {"ab\r", 0},   {"a.b,c", 0}, {"\u3000x", 0}, {"x  y", 3},     {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RuleChunkEnd(c.data.data(), c.data.size()), c.end) << c.data;
  }
}

// A stretch of text longer than ICU reads at once is found words in piece
// by piece, cut between a blank and what follows it: the words stay those
// of the whole.
TEST(WordFinderTest, LongStretchesInPiecesCutAtBlanks) {
  std::string text;
  // Each round is 22 bytes. With a limit of 16 the cuts fall after 10, 8 and then 14 bytes, since
  // a blank before "日" is passed over.
  for (int i = 0; i < 200; ++i) text += "日本語 straße x\u0301 ";
  // kRuns would prove nothing here, as the default rule ignores the piece limit.
  for (WordRule rule : {kUax29, kNfc, kUax29Nfkc}) {
    EXPECT_EQ(WordFinder(rule, 16).Words(text), WordFinder(rule).Words(text));
  }
}

}  // namespace
}  // namespace qm::words
