#include "engine/words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/ascii.h"
#include "core/errors.h"
#include "core/strings.h"
#include "testing/testing.h"

namespace qm {
namespace {

using Words = std::vector<std::string_view>;

Words Extract(std::string_view line) {
  Words words;
  ExtractLineWords(line, words);
  return words;
}

// The upper-cased words, checked to be views into `upper` with the seven
// bytes after each readable.
std::vector<std::string> ExtractUpperCase(std::string_view line) {
  std::string upper = "stale";
  Words words;
  ExtractUpperCaseWords(line, upper, words);
  std::vector<std::string> result;
  for (std::string_view word : words) {
    EXPECT_GE(word.data(), upper.data());
    EXPECT_LE(word.data() + word.size() + 7, upper.data() + upper.size());
    result.emplace_back(word);
  }
  return result;
}

std::vector<std::string> UpperCased(std::vector<std::string> words) {
  for (std::string& word : words) {
    for (char& c : word) c = AsciiUpper(c);
  }
  return words;
}

// n one-letter words separated by blanks.
std::string LetterLine(int n) {
  std::string line;
  for (int k = 0; k < n; ++k) {
    if (k > 0) line += ' ';
    line += static_cast<char>('a' + k % 26);
  }
  return line;
}

// The number of the error that extracting the words of `line` raises; 0 when none.
int ErrorOf(std::string_view line) {
  return testing::ErrorOf([&] { Extract(line); });
}

TEST(ExtractLineWordsTest, Table) {
  struct Case {
    std::string line;
    Words words;
  };
  const Case cases[] = {
      {"Don't stop-me now!", {"Don't", "stop-me", "now"}},
      {"--hello--  'hello'  -'hello'-", {"hello", "hello", "hello"}},
      {"a--b rock'n'roll", {"a--b", "rock'n'roll"}},
      {"-- ' -'-", {}},
      {"R2D2 1999", {"R", "D"}},
      {"one,two;three(four)", {"one", "two", "three", "four"}},
      {"na\x8bve", {"na", "ve"}},
      {"one\ttwo", {"one", "two"}},
      {"well-", {"well"}},
      {"known", {"known"}},
      {"", {}},
      {"  ,.:;?<>{}[]()\"!/ 123 \t", {}},
      {"\x84\x94\x81 caf\x82", {"caf"}},
      {std::string("a\0b", 3), {"a", "b"}},
      {"x-'-y '-z-' -''", {"x-'-y", "z"}},
      {"  The  end  ", {"The", "end"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.line), c.words) << "'" << c.line << "'";
}

TEST(ExtractLineWordsTest, KeepsTheLinesCharacters) {
  const std::string line = "Hello, World";
  const Words words = Extract(line);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].data(), line.data());
  EXPECT_EQ(words[1].data(), line.data() + 7);
}

TEST(ExtractLineWordsTest, LineWordTableHolds501Words) {
  const std::string full = LetterLine(501);
  EXPECT_EQ(Extract(full).size(), 501u);
  EXPECT_EQ(ErrorOf(full + " ,;. 99 \t"), 0);  // only separators after the 501st
  EXPECT_EQ(ErrorOf(full + " z"), kSubscriptOutOfRange);
  EXPECT_EQ(ErrorOf(full + " --"), kSubscriptOutOfRange);  // a token that would be dropped
  EXPECT_EQ(ErrorOf(full + "'"), 0);                       // part of the 501st word's token
  // Dropped tokens before the table fills take no place.
  EXPECT_EQ(Extract("- ' -- " + full).size(), 501u);

  EXPECT_EQ(ExtractUpperCase(full).size(), 501u);
  EXPECT_EQ(testing::ErrorOf([&] { ExtractUpperCase(full + " --"); }), kSubscriptOutOfRange);

  // The vector is refilled, not appended to.
  Words words = {"stale"};
  ExtractLineWords("fresh", words);
  EXPECT_EQ(words, Words{"fresh"});
}

// `token` without the hyphens and apostrophes at either end.
std::string_view TrimEdges(std::string_view token) {
  const size_t first = token.find_first_not_of("-'");
  if (first == std::string_view::npos) return {};
  return token.substr(first, token.find_last_not_of("-'") + 1 - first);
}

// The steps as they read: map, trim, then cut off one token at a time.
std::vector<std::string> StepByStep(std::string line) {
  const std::string_view word_set = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz '-";
  for (char& c : line) {
    if (word_set.find(c) == std::string_view::npos) c = ' ';
  }
  std::string_view rest = StripTrailingBlanks(StripLeadingBlanks(line));
  std::vector<std::string> words;
  while (!rest.empty()) {
    std::string_view token = TextBefore(rest, " ");
    rest = StripLeadingBlanks(StripLeadingRepeats(rest, token));
    token = TrimEdges(token);
    if (!token.empty()) words.emplace_back(token);
  }
  return words;
}

// Lines are read eight bytes at a time and 64 at a time: lines of up to 200
// bytes put words across both steps, and the alphabet holds the bytes next
// to the word characters' ranges and their copies with the high bit set.
TEST(ExtractLineWordsTest, MatchesTheStepsOnRandomLines) {
  std::mt19937 random(502);
  const char alphabet[] = "aBzZ'- ,1\t@[`{\x8b\xc1\xe1\xfa\xa7\xad";
  for (int round = 0; round < 3000; ++round) {
    std::string line(random() % (round < 1000 ? 40 : 200), ' ');
    for (char& c : line) c = alphabet[random() % (sizeof alphabet - 1)];
    if (round % 7 == 0 && !line.empty()) line[random() % line.size()] = '\0';
    const Words words = Extract(line);
    const std::vector<std::string> expected = StepByStep(line);
    ASSERT_EQ(std::vector<std::string>(words.begin(), words.end()), expected) << "'" << line << "'";
    ASSERT_EQ(ExtractUpperCase(line), UpperCased(expected)) << "'" << line << "'";
  }
}

// Every byte value between two pairs of letters: it joins them when it is a
// word character and separates them otherwise; only a to z change case.
TEST(ExtractLineWordsTest, EveryByteIsClassedAsItsCharacter) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool joins = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\'' || c == '-';
    const std::string line = std::string("ab") + c + "cd";
    const std::vector<std::string> expected =
        joins ? std::vector<std::string>{line} : std::vector<std::string>{"ab", "cd"};
    const Words words = Extract(line);
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.end()), expected) << b;
    EXPECT_EQ(ExtractUpperCase(line), UpperCased(expected)) << b;
  }
}

TEST(IsCommentLineTest, FirstCharacterOnly) {
  EXPECT_TRUE(IsCommentLine("'Tis the season"));
  EXPECT_TRUE(IsCommentLine("'"));
  EXPECT_FALSE(IsCommentLine(" 'Tis the season"));
  EXPECT_FALSE(IsCommentLine(""));
  EXPECT_EQ(Extract(" 'Tis the season"), (Words{"Tis", "the", "season"}));
}

}  // namespace
}  // namespace qm
