// Stop-word files as --stop-words reads them, and which entries hold a
// stop word.

#include "tools/cntwords/stopwords.h"

#include <sys/mman.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace qm::words {
namespace {

TEST(StopWordsTest, OneWordALineUpperCasedAsWordsAre) {
  struct Case {
    const char* name;
    std::string text;
    StopWords words;
  } cases[] = {
      {"LF, CR LF, and no line end at the end", "the\r\nAnd\nof", {"THE", "AND", "OF"}},
      {"upper-cased in full", "straße\ncafé\nǆ", {"STRASSE", "CAFÉ", "Ǆ"}},
      {"blanks around a word, blank and empty lines", " a \t\n\n \t \r\n\tb\n", {"A", "B"}},
      {"a byte order mark at the start", "\xEF\xBB\xBFthe\n", {"THE"}},
      {"a line taken whole, apostrophes and all",
       "'tis\nrock’n’roll\nof the\n",
       {"'TIS", "ROCK’N’ROLL", "OF THE"}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    // The sets compare without regard to order, so the expected words may be listed in any.
    EXPECT_EQ(ParseStopWords(c.text), c.words) << c.name;
  }
}

TEST(StopWordsTest, ALineThatIsNotUtf8IsNamed) {
  try {
    // 0xE9 opens a three-byte sequence, but the line is cut before its LF and ends there, so
    // DecodeUtf8 returns 0.
    ParseStopWords("the\ncaf\xE9\n");
    ADD_FAILURE() << "a Latin-1 line was taken";
  } catch (const MessageError& error) {
    EXPECT_EQ(error.line(), 2u);
    EXPECT_EQ(error.reason(), "a word that is not valid UTF-8");
  }
}

TEST(StopWordsTest, ReadFromADescriptor) {
  const int fd = memfd_create("cntwords-test", 0);
  std::string text;
  // More than one read takes.
  for (int i = 0; i < 20000; ++i) text.append("w").append(std::to_string(i)).append("\n");
  // The text is 128890 bytes, 88890 of them digits, against a block of 65536: at least two reads
  // must be joined.
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // The write left the offset at the end, and ReadStopWords reads from where the descriptor
  // stands; without this it would find nothing.
  lseek(fd, 0, SEEK_SET);
  const StopWords words = ReadStopWords(fd);
  close(fd);
  EXPECT_EQ(words.size(), 20000u);
  EXPECT_TRUE(words.contains("W19999"));
}

TEST(StopWordsTest, AnEntryHoldsOneWhenOneOfItsWordsIsOne) {
  // Given in upper case, since HoldsStopWord does not convert. THEM and OFTHE below show that a
  // part must match whole, not by its beginning.
  const StopWords stop_words = {"THE", "OF"};
  struct Case {
    const char* word;
    bool holds;
  } cases[] = {
      {"THE", true},      {"THEM", false},      {"OF THE", true}, {"END OF", true},
      {"CAT SAT", false}, {"CAT OF SAT", true}, {"", false},      {"OFTHE", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HoldsStopWord(c.word, stop_words), c.holds) << c.word;
  // An empty set takes the early return.
  EXPECT_FALSE(HoldsStopWord("THE", {}));
}

}  // namespace
}  // namespace qm::words
