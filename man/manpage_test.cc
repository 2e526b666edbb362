/*
 * Feeds small roff pages to ReadManPage as string literals and compares the sections, lines, tags
 * and bodies that come back, then checks Words on its own with a table of inputs. No page is read
 * from disk, so a failure here points at the reader and not at a manual page.
 */
#include "man/manpage.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qm::testing {
namespace {

using Lines = std::vector<std::string>;

TEST(ReadManPage, LinesAreTheTextBetweenBreaksWithoutFonts) {
  const std::vector<ManSection> page = ReadManPage(
      ".TH DEMO 1\n"
      ".SH SYNOPSIS\n"
      ".\\\" a comment\n"
      ".B demo\n"
      ".RI [ option ].\\|.\\|.\\&\n"
      ".IR input \" .\\|.\\|. \"\n"
      ".BI / output\n"
      ".br\n"
      ".B DEMO_SCRIPT=\\c\n"
      ".I script\n"
      ".RB [ /A | /a ]\n"
      ".SH \"EXIT STATUS\"\n"
      "Plain \\(dqtext\\(dq with \\fBbold\\fP and a\\ blank.\n");
  ASSERT_EQ(page.size(), 2u);
  EXPECT_EQ(page[0].name, "SYNOPSIS");
  // The two blanks before "/output" are right: the quoted argument of .IR ends in one, and joining
  // the next source line adds another. After "DEMO_SCRIPT=" the \c suppresses that added blank.
  EXPECT_EQ(page[0].lines,
            (Lines{"demo [option]... input ...  /output", "DEMO_SCRIPT=script [/A|/a]"}));
  EXPECT_EQ(FindSection(page, "EXIT STATUS").lines, Lines{"Plain \"text\" with bold and a blank."});
  EXPECT_TRUE(FindSection(page, "OPTIONS").lines.empty());
}

TEST(ReadManPage, TaggedParagraphsHoldTheirTagsAndText) {
  const std::vector<ManSection> page = ReadManPage(
      ".SH OPTIONS\n"
      "Before any.\n"
      ".TP\n"
      ".BI \\-o \" file\" \"\\fR, \\fP\" \\-\\-output= file\n"
      "Writes\n"
      ".IR file .\n"
      ".RS\n"
      "Still its text.\n"
      ".RE\n"
      ".TP\n"
      ".B 100\n"
      ".TQ\n"
      ".B 101\n"
      "Two tags.\n"
      ".PP\n"
      "After.\n");
  const ManSection options = FindSection(page, "OPTIONS");
  ASSERT_EQ(options.tagged.size(), 2u);
  EXPECT_EQ(options.tagged[0].tags, Lines{"-o file, --output=file"});
  // .RS and .RE break the line but do not end the paragraph, so the body runs on across them.
  EXPECT_EQ(options.tagged[0].body, "Writes file. Still its text.");
  EXPECT_EQ(options.tagged[1].tags, (Lines{"100", "101"}));
  EXPECT_EQ(options.tagged[1].body, "Two tags.");
  // .PP ends the tagged paragraph, so "After." reaches the section's lines but not the last body.
  EXPECT_EQ(options.lines.back(), "After.");
}

// Only trailing dots are dropped: "..." shrinks to nothing and gives no word, while "./--help"
// keeps its leading dot.
TEST(Words, SplitAtBlanksAndPunctuation) {
  const struct {
    const char* text;
    Lines words;
  } cases[] = {
      {"", {}},
      {"cntsort file [/A|/a|/F|/f]", {"cntsort", "file", "/A", "/a", "/F", "/f"}},
      {"-o file, --output=file", {"-o", "file", "--output", "file"}},
      {"[option]... [file]...", {"option", "file"}},
      {"QLM_SCRIPT=script [QLM_TRANSCRIPT=transcript]",
       {"QLM_SCRIPT", "script", "QLM_TRANSCRIPT", "transcript"}},
      {"tsv: the word (and ./--help).", {"tsv", "the", "word", "and", "./--help"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Words(c.text), c.words) << c.text;
  }
}

}  // namespace
}  // namespace qm::testing
