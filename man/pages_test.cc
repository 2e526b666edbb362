// Each program's manual page against its option table: the command lines
// of the synopsis, the options and their values, the environment variables
// and the exit statuses are those the program's table holds (and its
// --help text shows).  The pages stay hand-written; this holds them to the
// programs.

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/optiontable.h"
#include "man/manpage.h"
#include "testing/optiontables.h"
#include "testing/testing.h"

namespace qm::testing {
namespace {

using Names = std::set<std::string>;

std::vector<ManSection> PageOf(const OptionTable& table) {
  const std::string path =
      std::string(QM_SOURCE_DIR_PATH) + "/man/" + std::string(table.program) + ".1";
  const std::string source = ReadFile(path);
  EXPECT_FALSE(source.empty()) << path;
  return ReadManPage(source);
}

// Whether the page shows `entry` by its spellings: an option, a literal
// argument ("/A") or a variable; not a value alone ("INPUT", "/OUTPUT").
bool IsSpelled(const OptionEntry& entry) {
  return !entry.spellings.empty() && (entry.reading != Reading::kPosition || entry.value.empty());
}

// The spellings of the table's entries that `wanted` picks.
template <typename Wanted>
Names SpellingsOf(const OptionTable& table, Wanted wanted) {
  Names names;
  for (const OptionEntry& entry : table.entries) {
    if (!wanted(entry)) continue;
    for (std::string_view spelling : Spellings(entry)) names.emplace(spelling);
  }
  return names;
}

bool IsOptionWord(std::string_view word) {
  return word.size() >= 2 && (word[0] == '-' || word[0] == '/') &&
         (std::isalpha(static_cast<unsigned char>(word[1])) || word.starts_with("--"));
}

// The words of the tags of `section`'s paragraphs that `wanted` picks.
template <typename Wanted>
Names TagWords(const ManSection& section, Wanted wanted) {
  Names names;
  for (const TaggedParagraph& paragraph : section.tagged) {
    for (const std::string& tag : paragraph.tags) {
      for (const std::string& word : Words(tag)) {
        if (wanted(word)) names.insert(word);
      }
    }
  }
  return names;
}

// The spellings of the entries that `line` names, each entry as its
// spellings are written in the table.
Names EntriesNamed(const OptionTable& table, std::string_view line) {
  const std::vector<std::string> words = Words(line);
  Names entries;
  for (const OptionEntry& entry : table.entries) {
    if (!IsSpelled(entry)) continue;
    for (std::string_view spelling : Spellings(entry)) {
      if (std::find(words.begin(), words.end(), spelling) != words.end()) {
        entries.emplace(entry.spellings);
      }
    }
  }
  return entries;
}

// The tag of `section` that holds the word `spelling`, as its words, and
// the text of its paragraph; no words when no tag holds it.
struct Tag {
  std::vector<std::string> words;
  std::string body;
};

Tag TagHolding(const ManSection& section, std::string_view spelling) {
  for (const TaggedParagraph& paragraph : section.tagged) {
    for (const std::string& tag : paragraph.tags) {
      std::vector<std::string> words = Words(tag);
      if (std::find(words.begin(), words.end(), spelling) != words.end()) {
        return {std::move(words), paragraph.body};
      }
    }
  }
  return {};
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// The synopsis has a line for each of the table's command lines, and each
// names the program and the same options and variables as its command line.
TEST(ManPages, SynopsisHasTheCommandLinesOfTheTable) {
  for (const OptionTable& table : SuiteOptionTables()) {
    SCOPED_TRACE(table.program);
    const std::vector<std::string> lines = FindSection(PageOf(table), "SYNOPSIS").lines;
    ASSERT_EQ(lines.size(), table.synopsis.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      const std::vector<std::string> words = Words(lines[i]);
      EXPECT_TRUE(std::find(words.begin(), words.end(), table.program) != words.end());
      EXPECT_EQ(EntriesNamed(table, lines[i]), EntriesNamed(table, table.synopsis[i]));
    }
  }
}

// OPTIONS describes every option and literal argument of the table, by
// every spelling, and no other; an option's value has the table's name,
// and the words it may be are in its paragraph.
TEST(ManPages, OptionsAreThoseOfTheTable) {
  for (const OptionTable& table : SuiteOptionTables()) {
    SCOPED_TRACE(table.program);
    const ManSection options = FindSection(PageOf(table), "OPTIONS");
    EXPECT_EQ(TagWords(options, IsOptionWord), SpellingsOf(table, [](const OptionEntry& entry) {
                return IsSpelled(entry) && entry.reading != Reading::kEnvironment;
              }));
    for (const OptionEntry& entry : table.entries) {
      if (entry.reading != Reading::kOption || entry.value.empty()) continue;
      for (std::string_view spelling : Spellings(entry)) {
        SCOPED_TRACE(spelling);
        const Tag tag = TagHolding(options, spelling);
        if (tag.words.empty()) continue;  // the check of the spellings reports it
        const auto at = std::find(tag.words.begin(), tag.words.end(), spelling);
        ASSERT_NE(at + 1, tag.words.end());
        EXPECT_EQ(Lowered(at[1]), Lowered(entry.value));
        const std::vector<std::string> body = Words(tag.body);
        for (const Choice& choice : entry.choices) {
          EXPECT_TRUE(std::find(body.begin(), body.end(), choice.word) != body.end())
              << choice.word;
        }
      }
    }
  }
}

TEST(ManPages, EnvironmentHasTheVariablesOfTheTable) {
  for (const OptionTable& table : SuiteOptionTables()) {
    SCOPED_TRACE(table.program);
    const ManSection environment = FindSection(PageOf(table), "ENVIRONMENT");
    EXPECT_EQ(TagWords(environment, [](const std::string&) { return true; }),
              SpellingsOf(table, [](const OptionEntry& entry) {
                return entry.reading == Reading::kEnvironment;
              }));
  }
}

TEST(ManPages, ExitStatusHasTheStatusesOfTheTable) {
  for (const OptionTable& table : SuiteOptionTables()) {
    SCOPED_TRACE(table.program);
    Names statuses;
    for (const ExitStatus& status : table.statuses) statuses.insert(std::to_string(status.status));
    EXPECT_EQ(TagWords(FindSection(PageOf(table), "EXIT STATUS"),
                       [](const std::string&) { return true; }),
              statuses);
  }
}

}  // namespace
}  // namespace qm::testing
