// cntwords as a user runs it: the count files of cntcount on ASCII texts, the
// counts of parts merged into the count of the whole, the options that
// choose what is counted and written against a reference count, the exit
// statuses and their lines, and the replacement of -o FILE.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cntwords_reference.h"
#include "testing/cntwordsinput.h"
#include "testing/programs.h"
#include "testing/usagechecks.h"

namespace qm::testing {
namespace {

namespace stdfs = std::filesystem;

// The texts joined (GCC 12 warns wrongly of overlapping copies in chains of
// + on strings).
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string joined;
  for (std::string_view part : parts) joined.append(part);
  return joined;
}

// Runs `program` in `folder` with standard input from `input` (a path), and
// at most `file_size` bytes in any file it writes (-1: no limit), SIGXFSZ at
// its default action.
ProgramRun RunIn(const std::string& folder, const std::string& program,
                 const std::vector<std::string>& args, const std::string& input = "/dev/null",
                 long file_size = -1) {
  Command command;
  command.program = program;
  command.args = args;
  command.folder = folder;
  // With the default /dev/null, a program that reads standard input meets its end at once instead
  // of waiting on the terminal of whoever runs the tests.
  command.input = input;
  command.limits.file_size = file_size;
  return RunProgram(command);
}

// The shorthand for the program under test. Tests that need a pipe, a shell redirection or one of
// the legacy tools call RunIn with another program instead.
ProgramRun Cntwords(const std::string& folder, const std::vector<std::string>& args,
                    const std::string& input = "/dev/null", long file_size = -1) {
  return RunIn(folder, CNTWORDS_PATH, args, input, file_size);
}

// --- the count files of cntcount ---

// A text generator: a seed gives the same text every time.
using Generator = std::string (*)(std::mt19937& random);

std::string Pick(std::mt19937& random, const std::vector<std::string>& choices) {
  // Both bounds of the distribution are inclusive, hence the - 1. `choices` must not be empty: the
  // size is unsigned, so 0 - 1 would wrap round to the largest index.
  return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
}

// Words of one to four letters repeat often enough to give counts above 1, and the mixed case lets
// spellings such as "a" and "A" meet, which have to be counted as one word.
std::string Letters(std::mt19937& random) {
  static const std::string kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string word;
  const size_t n = std::uniform_int_distribution<size_t>(1, 4)(random);
  for (size_t i = 0; i < n; ++i) {
    word += kLetters[std::uniform_int_distribution<size_t>(0, kLetters.size() - 1)(random)];
  }
  return word;
}

// Lines of words separated as `separate` says, each line ended by `end`;
// within cntcount's limits (501 words a line, 20001 in all).
std::string Lines(std::mt19937& random, const std::string& end, std::string (*word)(std::mt19937&),
                  std::string (*separate)(std::mt19937&)) {
  std::string text;
  // 300 lines of at most 30 picks make at most 9000 picks, which leaves room below the limit of
  // 20001 even where a separator such as "R2" brings letters of its own.
  for (int line = 0; line < 300; ++line) {
    // Zero is a valid draw and gives a line that holds nothing but its line end, so empty lines
    // are tested as well.
    const int words = std::uniform_int_distribution<int>(0, 30)(random);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += separate(random);
      text += word(random);
    }
    // The last line gets its end too, so a text made here does not stop in the middle of a line.
    // AnyAscii covers that case.
    text += end;
  }
  return text;
}

// The generator goes unused but has to be a parameter, since Lines takes its separator as a
// pointer to a function of this signature.
std::string Blank(std::mt19937&) {
  return " ";
}

// Apostrophes and hyphens at the start, in the middle, at the end and alone, where the rule for
// what belongs to a word is decided. In about one case of three letters follow, which turns a mark
// at the end into one inside: "well-" and "ab" give "well-ab".
std::string EdgeTokens(std::mt19937& random) {
  return Pick(random, {"--hello--", "rock'n'roll", "-'-", "don't", "'tis", "a--b", "well-", "-",
                       "'", "''", "Don't", "DON-T", "dont"}) +
         (random() % 3 == 0 ? Letters(random) : "");
}

// Most of these hold no blank, so only the rule for word characters can part the words around
// them. "R2" puts a letter straight after the word before it: "ab", "R2", "cd" gives "abR2cd",
// where the digit alone separates.
std::string Punctuation(std::mt19937& random) {
  return Pick(random, {" ", ",",  ";",  "(",  ")", ". ", "!", "?", "\"", "/", "\t",   "1999", "R2",
                       "0", "<>", "{}", "[]", ":", "*",  "_", "@", "#",  "~", "\x7F", "\x01", "="});
}

std::string AnyAscii(std::mt19937& random) {
  std::string text;
  // Two words need at least one byte between them, so 30000 bytes hold at most 15000 words, below
  // cntcount's limit of 20001.
  for (int i = 0; i < 30000; ++i) {
    // The range 0 to 127 takes in NUL, the other control characters and both CR and LF. Those two
    // come up about once in a hundred bytes, which keeps lines far shorter than 501 words.
    char c = static_cast<char>(random() % 128);
    if (c == 26) c = 'z';  // Ctrl-Z ends a legacy text
    // Without this step letters would be fewer than half of the bytes and long words rare. It
    // comes after the Ctrl-Z replacement and cannot bring one back, as it only stores letters from
    // a to z.
    if (random() % 3 == 0) c = static_cast<char>('a' + random() % 26);
    text += c;
  }
  return text;
}

// The name becomes part of a googletest test name, so it may hold only letters and digits. The
// lambdas capture nothing, which is what lets them convert to the plain function pointer
// Generator. Corpus() runs the rows in this order from a single random engine, so adding or moving
// a row changes the text of the tests built on it.
const struct GeneratorCase {
  const char* name;
  Generator make;
} kGenerators[] = {
    {"CrLf", [](std::mt19937& r) { return Lines(r, "\r\n", Letters, Blank); }},
    {"Lf", [](std::mt19937& r) { return Lines(r, "\n", Letters, Blank); }},
    {"Cr", [](std::mt19937& r) { return Lines(r, "\r", Letters, Blank); }},
    {"EdgeTokens", [](std::mt19937& r) { return Lines(r, "\r\n", EdgeTokens, Blank); }},
    {"DigitsAndPunctuation", [](std::mt19937& r) { return Lines(r, "\n", Letters, Punctuation); }},
    {"AnyAscii", AnyAscii},
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GeneratorCase. A failing parameter is then shown by its name and not as the raw bytes of the
// struct.
void PrintTo(const GeneratorCase& c, std::ostream* out) {
  *out << c.name;
}

// A line that begins with an apostrophe is a comment to cntcount alone.
std::string WithoutCommentLines(std::string text) {
  // Only the apostrophe is overwritten, with a blank, and the words after it stay in the
  // comparison: "'tis here" becomes " tis here". Dropping whole lines would take much of the
  // EdgeTokens texts out of the test.
  for (size_t i = 0; i < text.size(); ++i) {
    // Testing for CR or LF before the apostrophe covers the line ends of all generators, CR alone
    // included. Of two apostrophes at the start of a line only the first is replaced; the second
    // then follows a blank and no longer begins the line.
    if (text[i] == '\'' && (i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n')) text[i] = ' ';
  }
  return text;
}

// cntwords writes, on standard output, the count file that cntcount writes.
void ExpectCntcountsFile(const std::string& text) {
  const Folder folder;
  folder.Put({{"T.TXT", text}});
  const ProgramRun legacy = RunIn(folder.path(), CNTCOUNT_PATH, {"T.TXT"});
  // On a failure there is no count file to read, so the expected text is empty. cntwords has to
  // agree by writing nothing, yet with status 0.
  const std::string legacy_file = legacy.status == 0 ? ReadFile(folder.path() + "/T.CNT") : "";
  if (legacy.status != 0) {
    // A text without words is the one failure accepted here. If a generated text broke a limit of
    // cntcount, its message would differ and the test would fail, where an empty expectation alone
    // would hide the cause.
    EXPECT_EQ(legacy.out, "No Words Found\r\n");
  }
  // cntcount has left T.CNT beside the text by now. cntwords names T.TXT alone and writes to
  // standard output, so the two results cannot overwrite one another.
  const ProgramRun run = Cntwords(folder.path(), {"T.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, legacy_file);
}

class CntcountEquivalenceTest
    : public ::testing::TestWithParam<std::tuple<GeneratorCase, unsigned>> {};

TEST_P(CntcountEquivalenceTest, SameCountFile) {
  const auto& [generator, seed] = GetParam();
  // A failure is repeated by running the test of that generator and seed again. The standard fixes
  // the numbers of mt19937 but not what uniform_int_distribution makes of them, so another
  // standard library may give other texts for the same seed.
  std::mt19937 random(seed);
  ExpectCntcountsFile(WithoutCommentLines(generator.make(random)));
}

INSTANTIATE_TEST_SUITE_P(Texts, CntcountEquivalenceTest,
                         ::testing::Combine(::testing::ValuesIn(kGenerators),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& param) {
                           // Six generators with three seeds make 18 tests, named like CrLfSeed1.
                           // The names have to differ from one another, which the pair of
                           // generator and seed ensures.
                           return std::string(std::get<0>(param.param).name) + "Seed" +
                                  std::to_string(std::get<1>(param.param));
                         });

// Real prose beside the generated texts. The parameterized tests above run under the suite name
// Texts/CntcountEquivalenceTest, so this plain TEST can use the same name without a clash.
TEST(CntcountEquivalenceTest, LicenseTexts) {
  const stdfs::path licenses = "/usr/share/common-licenses";
  // The folder belongs to Debian and the systems derived from it. Elsewhere the test is reported
  // as skipped, not as passed.
  if (!stdfs::is_directory(licenses)) GTEST_SKIP() << "no " << licenses;
  int compared = 0;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(licenses)) {
    // is_regular_file() follows symbolic links, so a license that is a link to another file is
    // compared as well, and folders are passed over.
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    ExpectCntcountsFile(WithoutCommentLines(ReadFile(entry.path())));
    ++compared;
  }
  // A folder that holds no regular file would otherwise let the test pass without a single
  // comparison.
  EXPECT_GT(compared, 0);
}

// --- partial counts ---

std::string Corpus() {
  std::string text;
  std::mt19937 random(7);
  // One engine with a fixed seed runs through all generators, so the corpus is the same on each
  // call within a build. The added line end keeps the last word of one text, which AnyAscii can
  // leave open, from joining the first word of the next.
  for (const GeneratorCase& generator : kGenerators) text += generator.make(random) + "\n";
  // "straße", "STRASSE" and "Straße" have to fall together as STRASSE, since upper-casing turns ß
  // into two letters. The word is what PartsMergeIntoTheWhole looks for in the output.
  text += "Café naïve résumé straße STRASSE Straße ǆ ǅ\n日本語。日本語\nrock’n’roll ’tis\n";
  // The bytes at the end are not valid UTF-8: a stray 0xFF, a lead byte followed by "(" and a
  // sequence cut off by the line end. They bring a warning on standard error, which
  // EachFormatCountsAsItsText relies on; tests that use the corpus therefore do not ask for an
  // empty standard error.
  text += "Привет мир λόγος ΐ cafe\u0301 \xFF\xC3( \xE2\x80\n";
  return text;
}

// The corpus cut at line ends into `parts` files.
Files Parts(const std::string& text, size_t parts) {
  Files files;
  size_t start = 0;
  for (size_t i = 0; i < parts; ++i) {
    // The cut falls on the first line end at or after an equal share of the text, so a part can be
    // longer than its share. With 100 bytes, 3 parts and a line end at 40, the search starts at
    // 33, part 0 takes bytes 0 to 40 and part 1 starts at 41. A '\n' has to follow the start of
    // each search. The last part takes whatever is left.
    size_t end = i + 1 == parts ? text.size() : text.find('\n', text.size() * (i + 1) / parts);
    // Steps over the line end so that it stays with the part it closes. The parts joined are the
    // text again, and no line, hence no n-gram, is split between two of them.
    if (end != text.size()) ++end;
    files[Cat({"P", std::to_string(i), ".TXT"})] = text.substr(start, end - start);
    start = end;
  }
  return files;
}

TEST(PartialCountsTest, PartsMergeIntoTheWhole) {
  const Folder folder;
  const std::string text = Corpus();
  folder.Put(Parts(text, 3));
  folder.Put({{"WHOLE.TXT", text}});
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    const ProgramRun part = Cntwords(
        folder.path(), {"--format=tsv", "-o", Cat({"P", n, ".TSV"}), Cat({"P", n, ".TXT"})});
    // The merges below read these files, so there is no point in going on without one of them.
    ASSERT_EQ(part.status, 0) << part.err;
  }
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--format=tsv"}, {"--format=json", "--sort=freq"}}) {
    std::vector<std::string> whole = format;
    whole.push_back("WHOLE.TXT");
    std::vector<std::string> merged = format;
    // The format options are the same for both runs, and --merge with the three partial files
    // takes the place of the text. The outputs can then be compared byte for byte, order and
    // layout included.
    merged.insert(merged.begin(), "--merge");
    for (const char* part : {"P0.TSV", "P1.TSV", "P2.TSV"}) merged.emplace_back(part);
    const ProgramRun expected = Cntwords(folder.path(), whole);
    const ProgramRun got = Cntwords(folder.path(), merged);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
    // Two empty outputs would be equal too. Finding this word shows that the text was counted and
    // that words beyond ASCII came through.
    EXPECT_NE(expected.out.find("STRASSE"), std::string::npos);
  }
  // Merging is associative: merged partial counts merge on.
  ASSERT_EQ(
      Cntwords(folder.path(), {"--merge", "--format=tsv", "-o", "P01.TSV", "P0.TSV", "P1.TSV"})
          .status,
      0);
  // P01.TSV is itself the result of a merge and comes from a file, while P2.TSV comes through
  // standard input under the name "-". The output has to be the same as that of the count in one
  // step.
  const ProgramRun staged = Cntwords(folder.path(), {"--merge", "--format=tsv", "P01.TSV", "-"},
                                     folder.path() + "/P2.TSV");
  EXPECT_EQ(staged.out, Cntwords(folder.path(), {"--format=tsv", "WHOLE.TXT"}).out);
}

// The counts of parts merged are the count of the whole with every option
// that chooses what is counted: n-grams of the parts merge like words, and
// --min-count and --stop-words, applied after the merge, drop what they
// drop from the whole.
TEST(PartialCountsTest, PartsCountedWithOptionsMergeIntoTheWhole) {
  const Folder folder;
  const std::string text = Corpus();
  folder.Put(Parts(text, 3));
  folder.Put({{"WHOLE.TXT", text}, {"STOP.TXT", "a\nstraße\nthe\n"}});
  // Options that shape the counting go to the parts and to the whole, options that filter or lay
  // out the result to the merge and to the whole. A filter must not reach the parts: with
  // --min-count=2, a word found once in each of the three would vanish from them, though the whole
  // holds it three times.
  const struct {
    std::vector<std::string> counting;  // for the parts and the whole
    std::vector<std::string> writing;   // for the merge and the whole
  } cases[] = {
      {{"--ngrams=2"}, {}},
      {{"--ngrams=3", "-j3"}, {"--sort=freq", "--format=jsonl", "--total"}},
      {{}, {"--min-count=2"}},
      {{"--ngrams=2"}, {"--stop-words=STOP.TXT", "--min-count=2", "--format=json", "--total"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> merged = {"--merge"};
    merged.insert(merged.end(), c.writing.begin(), c.writing.end());
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      std::vector<std::string> part = c.counting;
      part.insert(part.end(), {"--format=tsv", "-o", Cat({"P", n, ".TSV"}), Cat({"P", n, ".TXT"})});
      // The status is all that is checked here; a part that is wrong but complete shows up in the
      // comparison after the merge.
      ASSERT_EQ(Cntwords(folder.path(), part).status, 0);
      merged.push_back(Cat({"P", n, ".TSV"}));
    }
    std::vector<std::string> whole = c.counting;
    whole.insert(whole.end(), c.writing.begin(), c.writing.end());
    whole.emplace_back("WHOLE.TXT");
    const ProgramRun expected = Cntwords(folder.path(), whole);
    const ProgramRun got = Cntwords(folder.path(), merged);
    // If a check below fails, the message carries what the run over the whole text wrote to
    // standard error. That run's status is not checked by itself.
    SCOPED_TRACE(expected.err);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
    // Guards against a combination of filters that leaves next to nothing, where equal outputs
    // would prove little.
    EXPECT_GT(expected.out.size(), 1000u);
  }
}

TEST(PartialCountsTest, MinCountTakesTheMergedCount) {
  const Folder folder;
  // ONCE stands once in each file and reaches 1 + 1 = 2, so it stays. TWICE has its 2 in one file
  // and stays too. NEVER has 1 in all and goes. A filter used on each file before the sum would
  // lose ONCE.
  folder.Put({{"P1.TSV", "ONCE\t1\nTWICE\t2\n"}, {"P2.TSV", "ONCE\t1\nNEVER\t1\n"}});
  const ProgramRun run = Cntwords(folder.path(), {"--merge", "--min-count=2", "P1.TSV", "P2.TSV"});
  EXPECT_EQ(run.out, "ONCE, 2\r\nTWICE, 2\r\n");
  EXPECT_EQ(run.status, 0);
}

// --- the options against a reference count ---

// The counts of `text`'s runs of `n` words within a line, as the reference
// finds them (testing/cntwords_reference.h).
std::map<std::string, uint64_t> ReferenceCounts(std::string_view text, size_t n) {
  std::map<std::string, uint64_t> counts;
  // A count starts at zero when the map first meets its key. The map also keeps the entries in
  // byte order, which ExpectedOutput takes over as the alphabetical order of the output.
  for (const std::string& ngram : reference::CntwordsNgrams(text, n)) ++counts[ngram];
  return counts;
}

// The stop words of kStopWords, upper-cased by hand.
const char kStopWords[] =
    "\xEF\xBB\xBF"
    "don't\r\nStraße\n\n  rock\u2019n\u2019roll \nA\n";
// Has to be kept in step with kStopWords by hand. The byte-order mark, the CR, the empty line and
// the blanks around a word are no part of any entry, and ß turns into SS. The typographic
// apostrophe of ROCK’N’ROLL stays distinct from the ASCII one of DON'T.
const std::set<std::string> kStopSet = {"DON'T", "STRASSE", "ROCK\u2019N\u2019ROLL", "A"};

// What the options of a case ask for, and the command line that asks it.
struct OptionCase {
  // A case says the same thing twice: `args` is what the program gets, the other fields are what
  // ExpectedOutput works from, so both must change together. The defaults stand for an option that
  // is not given. Designated initializers must follow the order of declaration, which matters when
  // a field is added.
  const char* name;
  std::vector<std::string> args;
  size_t ngrams = 1;
  uint64_t min_count = 1;
  bool stop_words = false;
  bool freq = false;
  // The largest value means no cut, as no list of entries is longer.
  size_t top = std::numeric_limits<size_t>::max();
  bool total = false;
  bool jsonl = false;
};

// One of the blank-separated words of `entry` is a stop word.
bool HoldsAStopWord(const std::string& entry) {
  size_t start = 0;
  // The loop has no condition because the last word ends at npos and still has to be looked up
  // before the return. For "THE A" the first round looks up "THE" and moves to 4; the second finds
  // no blank, looks up the rest, "A", and returns true. Whole words are compared, so "CAT" does
  // not match "A".
  for (size_t blank = entry.find(' ');; blank = entry.find(' ', start)) {
    if (kStopSet.count(entry.substr(start, blank - start)) != 0) return true;
    if (blank == std::string::npos) return false;
    start = blank + 1;
  }
}

// What cntwords must write for `c` on `text`, from the reference count.
std::string ExpectedOutput(const std::string& text, const OptionCase& c) {
  // The steps have an order that the result depends on: filter by count and stop words, sort, cut
  // to the top entries, then add up what is left. Cutting before the filter would leave fewer
  // entries than --top allows.
  std::vector<std::pair<std::string, uint64_t>> entries;
  for (const auto& [word, n] : ReferenceCounts(text, c.ngrams)) {
    if (n >= c.min_count && !(c.stop_words && HoldsAStopWord(word))) entries.emplace_back(word, n);
  }
  if (c.freq) {
    // The sort has to be stable: entries with equal counts keep the alphabetical order they have
    // from the map. With A 1, B 2 and C 1 the result is B, A, C. An unstable sort could swap A and
    // C.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
  }
  if (entries.size() > c.top) entries.resize(c.top);
  std::string out;
  uint64_t sum = 0;
  for (const auto& [word, n] : entries) {
    const std::string count = std::to_string(n);
    // The word goes into the JSON string as it is, so this holds only while no word of the
    // reference contains a quotation mark, a backslash or a control character.
    out += c.jsonl ? Cat({"{\"word\": \"", word, "\", \"count\": ", count, "}\n"})
                   : Cat({word, ", ", count, "\r\n"});
    // Adding up here, after the filters and the cut, makes the total that of the entries written
    // and not that of the text.
    sum += n;
  }
  const std::string total = std::to_string(sum);
  const std::string distinct = std::to_string(entries.size());
  if (c.total) {
    out += c.jsonl ? Cat({"{\"total\": ", total, ", \"distinct\": ", distinct, "}\n"})
                   : Cat({"' total ", total, ", distinct ", distinct, "\r\n"});
  }
  return out;
}

// Both spellings of a value are used, "--ngrams=2" and "--ngrams" followed by "3". One case names
// --top before --min-count and --sort to show that the order on the command line does not change
// the order of the steps. A new case sets its fields to match its arguments, or ExpectedOutput
// describes another run.
const OptionCase kOptionCases[] = {
    {.name = "the words, as --ngrams=1 counts them", .args = {"--ngrams=1"}},
    {.name = "pairs of words within lines", .args = {"--ngrams=2"}, .ngrams = 2},
    {.name = "triples, the most frequent",
     .args = {"--ngrams", "3", "--sort=freq", "--top=25"},
     .ngrams = 3,
     .freq = true,
     .top = 25},
    {.name = "a least count", .args = {"--min-count=3"}, .min_count = 3},
    {.name = "a least count before --top",
     .args = {"--top=10", "--min-count=2", "--sort=freq"},
     .min_count = 2,
     .freq = true,
     .top = 10},
    {.name = "stop words", .args = {"--stop-words=STOP.TXT"}, .stop_words = true},
    {.name = "n-grams that hold a stop word go",
     .args = {"--stop-words", "STOP.TXT", "--ngrams=2"},
     .ngrams = 2,
     .stop_words = true},
    {.name = "a total", .args = {"--total"}, .total = true},
    {.name = "a total of what is written",
     .args = {"--total", "--min-count=2", "--sort=freq", "--top=5"},
     .min_count = 2,
     .freq = true,
     .top = 5,
     .total = true},
    {.name = "JSON lines", .args = {"--format=jsonl"}, .jsonl = true},
    {.name = "JSON lines of filtered pairs and their total",
     .args = {"--format=jsonl", "--total", "--ngrams=2", "--stop-words=STOP.TXT", "--min-count=2"},
     .ngrams = 2,
     .min_count = 2,
     .stop_words = true,
     .total = true,
     .jsonl = true},
};

TEST(CountOptionsTest, AgreeWithTheReferenceCount) {
  const Folder folder;
  const std::string text = Corpus();
  folder.Put({{"T.TXT", text}, {"STOP.TXT", kStopWords}});
  for (const OptionCase& c : kOptionCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.emplace_back("T.TXT");
    const ProgramRun run = Cntwords(folder.path(), args);
    // Only the status and the output are compared. The corpus holds bytes that are not UTF-8, so
    // the run also writes a warning, which the status tests cover.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, ExpectedOutput(text, c));
  }
}

// Nine words make few distinct pairs with high counts. A pair lost or added where two chunks meet
// then shows as a wrong count, and the words of several bytes would show a cut inside a character.
std::string SmallVocabulary(std::mt19937& random) {
  return Pick(random,
              {"the", "cat", "sat", "on", "mat", "Straße", "naïve", "rock’n’roll", "日本語"});
}

// A text of several chunks on several threads: each chunk holds whole
// lines, so no pair is lost or made up where a chunk ends.
TEST(CountOptionsTest, NgramsOfALargeTextOnManyThreads) {
  const Folder folder;
  std::string text;
  std::mt19937 random(11);
  // 5 << 19 is 2621440 bytes, or 2.5 MiB. Blocks with CR LF and blocks with LF alone follow one
  // another at random, so a chunk may end at either kind.
  while (text.size() < (5u << 19)) {
    text += Lines(random, random() % 2 ? "\r\n" : "\n", SmallVocabulary, Punctuation);
  }
  folder.Put({{"T.TXT", text}});
  // Only ExpectedOutput reads this case, so its `args` stay empty and the command line is written
  // out below. -j4 has no counterpart here because the number of threads must not change the
  // output.
  const OptionCase c = {.name = "pairs and their total", .args = {}, .ngrams = 2, .total = true};
  const ProgramRun run = Cntwords(folder.path(), {"-j4", "--ngrams=2", "--total", "T.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, ExpectedOutput(text, c));
}

// A count file with a total is read by the legacy tools as the same file
// without it.
TEST(CountOptionsTest, TheLegacyToolsReadTheTotalLineAsAComment) {
  const Folder folder;
  // Six words in the first line and three in the second make 9 in all. "the" comes three times and
  // "cat" twice, which leaves 6 distinct words: and, cat, dog, other, saw, the.
  folder.Put({{"T.TXT", "the cat saw the other cat\r\nand the dog\r\n"}});
  ASSERT_EQ(Cntwords(folder.path(), {"--total", "-o", "TOTAL.CNT", "T.TXT"}).status, 0);
  ASSERT_EQ(Cntwords(folder.path(), {"-o", "PLAIN.CNT", "T.TXT"}).status, 0);
  EXPECT_TRUE(ReadFile(folder.Path("TOTAL.CNT")).ends_with("' total 9, distinct 6\r\n"));
  const ProgramRun plain = RunIn(folder.path(), CNTSTAT_PATH, {"PLAIN.CNT"});
  const ProgramRun total = RunIn(folder.path(), CNTSTAT_PATH, {"TOTAL.CNT"});
  EXPECT_EQ(total.status, 0);
  EXPECT_EQ(total.out, plain.out);
  // The two outputs could agree on an error message as well. cntstat writes a blank after the
  // equals sign and another before a number that is not negative, hence the two blanks before 9.
  EXPECT_NE(total.out.find("=  9"), std::string::npos) << total.out;
}

// The other word rules find other words, and parts cut at line ends count
// to the whole all the same.
TEST(PartialCountsTest, PartsMergeIntoTheWholeUnderEveryRule) {
  const Folder folder;
  // Scripts written without blanks between words, a soft hyphen, a zero-width non-joiner, a
  // ligature, full-width letters and a combining dot: characters on which the rules for splitting
  // and normalizing words differ. Plain prose could count the same under all of them.
  const std::string text = Cat({Corpus(), "我们今天去学校。私は学生です\nฉันรักเธอ ຂ້ອຍຮັກເຈົ້າ\n",
                                "Silben\u00ADtrennung می\u200Cخواهم 😀\u0301 ok\r\n",
                                "ﬁne ＡＢ x² i\u0307 İ R2D2 e.g. can't\n"});
  folder.Put(Parts(text, 3));
  folder.Put({{"WHOLE.TXT", text}});
  const std::string by_default = Cntwords(folder.path(), {"WHOLE.TXT"}).out;
  for (const std::vector<std::string>& rule : {std::vector<std::string>{"--segment=uax29"},
                                               {"--normalize=nfc"},
                                               {"--normalize=nfkc", "--segment=uax29"}}) {
    SCOPED_TRACE(rule.back());
    std::vector<std::string> merged{"--merge"};
    for (int i = 0; i < 3; ++i) {
      const std::string n = std::to_string(i);
      std::vector<std::string> part = rule;
      part.insert(part.end(), {"--format=tsv", "-o", Cat({"P", n, ".TSV"}), Cat({"P", n, ".TXT"})});
      // The rule goes to the runs that count. The merge below gets none of it, because the words
      // in the partial files have already been formed by it.
      ASSERT_EQ(Cntwords(folder.path(), part).status, 0);
      merged.push_back(Cat({"P", n, ".TSV"}));
    }
    std::vector<std::string> whole = rule;
    whole.emplace_back("WHOLE.TXT");
    const ProgramRun expected = Cntwords(folder.path(), whole);
    EXPECT_EQ(expected.status, 0) << expected.err;
    // Makes sure that the rule has an effect on this text. If the option were ignored, parts and
    // whole would still agree and the test would show nothing.
    EXPECT_NE(expected.out, by_default);
    EXPECT_EQ(Cntwords(folder.path(), merged).out, expected.out);
  }
}

// Partial counts in any order merge into the count of the whole: files in
// cntwords' own order, one sorted by count, two joined on standard input;
// small and large enough to be merged in ranges on several threads.
TEST(PartialCountsTest, PartialsInAnyOrderMergeIntoTheWhole) {
  for (int copies : {1, 40}) {
    SCOPED_TRACE(std::to_string(copies) + " copies of the corpus");
    const Folder folder;
    std::string text;
    for (int i = 0; i < copies; ++i) {
      text += Corpus();
      for (int k = 0; k < 4000; ++k) {
        // Writes the number in base 26 with its last digit first: 4000 leaves 22, then 23, then 5,
        // which gives "wxf". Different numbers give different words, so 40 copies add about 160000
        // distinct ones. Zero adds no letters, only the blank after it.
        for (int n = i * 4000 + k; n > 0; n /= 26) text += static_cast<char>('a' + n % 26);
        // Ten numbers make a line. The last k is 3999 and ends one, so the next copy of the corpus
        // starts on a line of its own and Parts finds line ends throughout.
        text += k % 10 == 9 ? "\n" : " ";
      }
    }
    folder.Put(Parts(text, 4));
    folder.Put({{"WHOLE.TXT", text}});
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      std::vector<std::string> args = {"--format=tsv", "-o", Cat({"P", n, ".TSV"}),
                                       Cat({"P", n, ".TXT"})};
      // This one partial file is ordered by count, so the merge cannot rely on all its inputs
      // being in the order of the words.
      if (i == 1) args.push_back("--sort=freq");
      ASSERT_EQ(Cntwords(folder.path(), args).status, 0);
    }
    const ProgramRun whole = Cntwords(folder.path(), {"--format=tsv", "WHOLE.TXT"});
    const ProgramRun files = Cntwords(
        folder.path(), {"--merge", "--format=tsv", "P0.TSV", "P1.TSV", "P2.TSV", "P3.TSV"});
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, whole.out);
    // Standard input holds P3 followed by P0, so the order of the words starts again in the middle
    // of it. The small --memory makes the merge work with far less than the counts need, with the
    // test folder for its temporary files. The status of a pipeline is that of its last command,
    // here cntwords.
    const ProgramRun joined = RunIn(
        folder.path(), "/bin/sh",
        {"-c",
         Cat({"cat P3.TSV P0.TSV | '", CNTWORDS_PATH,
              "' --merge --format=tsv --memory=16K --temporary-directory=. P2.TSV - P1.TSV"})});
    EXPECT_EQ(joined.status, 0) << joined.err;
    EXPECT_EQ(joined.out, whole.out);
  }
}

// --- what a run prints and its exit status ---

// A distinct word of letters for each number: A, B, ..., Z, BA, BB, ...
std::string LetterName(int i) {
  std::string name;
  // The loop tests at its end so that 0 gives "A" and not an empty name. Digits are put in front
  // as they are found: 26 leaves 0, "A", then 1, "B", which gives "BA".
  do {
    name.insert(name.begin(), static_cast<char>('A' + i % 26));
    i /= 26;
  } while (i > 0);
  return name;
}

struct StatusCase {
  const char* name;
  // Also the folder expected after the run, so a row can describe only runs that leave the folder
  // as it was. Runs that write a file are tested under OutputFileTest.
  Files before;
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

const StatusCase kStatusCases[] = {
    {"files in order, counted together",
     {{"A.TXT", "the cat"}, {"B.TXT", "The end."}},
     {"A.TXT", "B.TXT", "--sort=freq", "--format=tsv"},
     "THE\t2\nCAT\t1\nEND\t1\n",
     "",
     0},
    // A run that fails writes nothing, and every failure is reported.
    {"a missing file among others: nothing written, status 2",
     {{"A.TXT", "one"}, {"B.TXT", "two"}},
     {"A.TXT", "missing", "B.TXT"},
     "",
     "cntwords: missing: No such file or directory\n",
     2},
    {"a missing file and a folder with -o: the file stays as it was",
     {{"A.TXT", "one"}, {"sub/", ""}, {"OUT.CNT", "OLD, 1\r\n"}},
     {"-o", "OUT.CNT", "sub", "A.TXT", "missing"},
     "",
     "cntwords: sub: Is a directory\ncntwords: missing: No such file or directory\n",
     2},
    {"a folder is no text", {{"sub/", ""}}, {"sub"}, "", "cntwords: sub: Is a directory\n", 2},
    {"no words: an empty list",
     {{"N.TXT", "1999 -- !"}},
     {"N.TXT", "--format=json"},
     "[]\n",
     "",
     0},
    {"--top after the order",
     {{"A.TXT", "b a b c c c"}},
     {"--sort=freq", "--top=2", "A.TXT"},
     "C, 3\r\nB, 2\r\n",
     "",
     0},
    {"a name that begins with a dash, after --",
     {{"-x", "dash"}},
     {"--", "-x"},
     "DASH, 1\r\n",
     "",
     0},
    {"a usage error",
     {},
     {"--format=xml"},
     "",
     "cntwords: invalid argument 'xml' for '--format' (cnt, tsv, json or jsonl)\n"
     "Try 'cntwords --help' for more information.\n",
     1},
    {"a word rule that is none",
     {},
     {"--segment=words"},
     "",
     "cntwords: invalid argument 'words' for '--segment' (uax29)\n"
     "Try 'cntwords --help' for more information.\n",
     1},
    {"a line of partial counts that is none",
     {{"P.TSV", "A\t1\nB 2\n"}, {"Q.TSV", "A\t2\n"}},
     {"--merge", "P.TSV", "Q.TSV"},
     "",
     "cntwords: P.TSV:2: no tab between word and count\n",
     2},
    {"a partial count cut short: its last line has no line end",
     {{"P.TSV", "A\t1\nB\t12\n"}, {"Q.TSV", "A\t1\nB\t1"}},
     {"--merge", "P.TSV", "Q.TSV"},
     "",
     "cntwords: Q.TSV:2: a last line without its line end: the file was cut short\n",
     2},
    {"a sum of partial counts beyond 64 bits",
     {{"P.TSV", "A\t18446744073709551615\nB\t1\nA\t1\n"}},
     {"--merge", "P.TSV"},
     "",
     "cntwords: P.TSV:3: a sum of counts beyond 64 bits\n",
     2},
    {"-o naming its input, a text that is no partial counts: read before anything is replaced",
     {{"BIG.TXT", "plain words\n"}},
     {"--merge", "-o", "BIG.TXT", "BIG.TXT"},
     "",
     "cntwords: BIG.TXT:1: no tab between word and count\n",
     2},
    // The stop words are read before any text: without them a count is of
    // no use.
    {"a missing stop-word file: its line alone, status 2",
     {{"A.TXT", "one"}},
     {"--stop-words=STOP.TXT", "A.TXT", "missing"},
     "",
     "cntwords: STOP.TXT: No such file or directory\n",
     2},
    {"a stop-word file that is not UTF-8",
     {{"A.TXT", "one"}, {"STOP.TXT", "the\ncaf\xE9\n"}},
     {"--stop-words=STOP.TXT", "A.TXT"},
     "",
     "cntwords: STOP.TXT:2: a word that is not valid UTF-8\n",
     2},
    {"partial counts keep every word",
     {{"A.TXT", "one"}},
     {"--format=tsv", "--min-count=2", "A.TXT"},
     "",
     "cntwords: '--min-count' would make partial counts (--format=tsv) inexact\n"
     "Try 'cntwords --help' for more information.\n",
     1},
    {"a total in JSON: one object around the array",
     {{"A.TXT", "b a b"}},
     {"--format=json", "--total", "A.TXT"},
     "{\"entries\": [\n[\"A\", 1],\n[\"B\", 2]\n], \"total\": 3, \"distinct\": 2}\n",
     "",
     0},
    // Bytes that are no text in a file's encoding are counted as
    // separators, with one warning line for the file, in the order of the
    // files.
    {"Latin-1 read as UTF-8",
     {{"L.TXT", "caf\xE9 na\xEFve"}},
     {"L.TXT"},
     "CAF, 1\r\nNA, 1\r\nVE, 1\r\n",
     "cntwords: L.TXT: warning: 2 bytes are not UTF-8 (counted as separators)\n",
     0},
    {"one byte, in partial counts",
     {{"L.TXT",
       "a\xFF"
       "b"}},
     {"--format=tsv", "L.TXT"},
     "A\t1\nB\t1\n",
     "cntwords: L.TXT: warning: 1 byte is not UTF-8 (counted as a separator)\n",
     0},
    {"UTF-16 that ends inside a character",
     {{"U.TXT", std::string("\xFF\xFEo\0k\0!", 7)}},
     {"U.TXT"},
     "OK, 1\r\n",
     "cntwords: U.TXT: warning: 1 byte is not UTF-16LE (counted as a separator)\n",
     0},
    {"the encoding named",
     {{"S.TXT", "ok \x81"}},
     {"--encoding=Shift_JIS", "S.TXT"},
     "OK, 1\r\n",
     "cntwords: S.TXT: warning: 1 byte is not Shift_JIS (counted as a separator)\n",
     0},
    {"in the order of the files, among failures",
     {{"A.TXT", "\xC0\xAF"}, {"B.TXT", "fine"}, {"C.TXT", "\xFF"}},
     {"-j3", "A.TXT", "missing", "B.TXT", "C.TXT"},
     "",
     "cntwords: A.TXT: warning: 2 bytes are not UTF-8 (counted as separators)\n"
     "cntwords: missing: No such file or directory\n"
     "cntwords: C.TXT: warning: 1 byte is not UTF-8 (counted as a separator)\n",
     2},
    {"an encoding that ICU does not know",
     {{"A.TXT", "a"}},
     {"--encoding=latin-99", "A.TXT"},
     "",
     "cntwords: invalid argument 'latin-99' for '--encoding' (an encoding such as ISO-8859-1, "
     "windows-1252 or UTF-16)\n"
     "Try 'cntwords --help' for more information.\n",
     1},
    {"--version",
     {},
     {"--version"},
     "cntwords (Quillmere) 1.0.0\n"
     "Copyright (C) 2026 the Quillmere developers.\n"
     "License MIT: <https://opensource.org/license/mit>.\n"
     "This is free software: you are free to change and redistribute it.\n"
     "There is NO WARRANTY, to the extent permitted by law.\n",
     "",
     0},
};

TEST(StatusTest, LinesAndStatuses) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    const Folder folder;
    folder.Put(c.before);
    const ProgramRun run = Cntwords(folder.path(), c.args);
    EXPECT_EQ(run.out, c.out);
    // Standard error is compared as a whole, so the number of lines and their order count too,
    // also for the run with -j3, where files may be finished out of order.
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(folder.List(), c.before);  // nothing written beside the inputs
  }
}

TEST(StatusTest, HelpNamesEveryOption) {
  const Folder folder;
  const ProgramRun run = Cntwords(folder.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  ExpectPlainTerminalText(run.out);  // within 79 columns
  EXPECT_TRUE(run.out.starts_with("Usage: cntwords [OPTION]... [FILE]...\n"));
  // The list is kept by hand: an option added to the program is checked here only once it is added
  // to these names.
  for (const char* option :
       {"--format=cnt",      "--format=tsv",    "--format=json",   "--format=jsonl",
        "--sort=alpha",      "--sort=freq",     "--top=N",         "--total",
        "--stop-words=FILE", "--output=FILE",   "--jobs=N",        "--progress",
        "--no-progress",     "--segment=uax29", "--normalize=nfc", "--normalize=nfkc",
        "--encoding=NAME",   "--merge",         "--min-count=N",   "--ngrams=N",
        "--version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST(StatusTest, StandardInputFromAFileOrAPipe) {
  const Folder folder;
  // The text ends without a line end, and its last word has to be counted all the same: B comes to
  // 2.
  folder.Put({{"T.TXT", "b a\r\nb"}});
  const std::string expected = "A, 1\r\nB, 2\r\n";
  EXPECT_EQ(Cntwords(folder.path(), {}, folder.path() + "/T.TXT").out, expected);
  EXPECT_EQ(Cntwords(folder.path(), {"-"}, folder.path() + "/T.TXT").out, expected);
  // A pipe cannot be sought in and has no size known beforehand, unlike the file that the runs
  // above get as standard input.
  const ProgramRun piped =
      RunIn(folder.path(), "/bin/sh", {"-c", Cat({"cat T.TXT | '", CNTWORDS_PATH, "' -j2"})});
  EXPECT_EQ(piped.out, expected);
  EXPECT_EQ(piped.status, 0);
  // Stop words from standard input, the text from a file.
  folder.Put({{"STOP.TXT", "b\n"}});
  EXPECT_EQ(Cntwords(folder.path(), {"--stop-words=-", "T.TXT"}, folder.path() + "/STOP.TXT").out,
            "A, 1\r\n");
}

TEST(StatusTest, AFailedStandardOutputIsStatus2) {
  const Folder folder;
  folder.Put({{"T.TXT", "words"}});
  // /dev/full can be opened like any file, but writing to it fails with "No space left on device".
  // The failure shows only when the output is written, after the counting has gone well.
  const ProgramRun run =
      RunIn(folder.path(), "/bin/sh", {"-c", Cat({"'", CNTWORDS_PATH, "' T.TXT >/dev/full"})});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cntwords: standard output: No space left on device\n");
}

TEST(StatusTest, ProgressLineWhenAsked) {
  const Folder folder;
  folder.Put({{"T.TXT", "some words"}});
  // Not on a terminal, each state of the line is written over the last one
  // and the line is ended at the end.
  const ProgramRun run = Cntwords(folder.path(), {"--progress", "T.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "SOME, 1\r\nWORDS, 1\r\n");
  // Ten bytes of text round to 0.0 MB. What stands between this start and the end checked below
  // depends on the speed of the run and is left open.
  EXPECT_TRUE(run.err.starts_with("\rcntwords: 0.0 of 0.0 MB, ")) << run.err;
  EXPECT_TRUE(run.err.ends_with(" s left\n")) << run.err;
  EXPECT_EQ(Cntwords(folder.path(), {"T.TXT"}).err, "");  // not a terminal, not large
}

TEST(StatusTest, WarningsForWhatTheLegacyToolsCannotRead) {
  const Folder folder;
  std::string text;
  // 20002 distinct names and the two long words below make 20004 entries, just above the limit.
  // The single y's add no entry, since LetterName(24) is already "Y".
  for (int i = 0; i < 20002; ++i) text += LetterName(i) + " ";
  text += Cat({std::string(32767, 'w'), " ", std::string(32768, 'y')});
  // With the "Y" among the names, 32767 more make 32768, one beyond the limit. The two long words
  // differ by one byte, and the warning gives the length of the longer.
  for (int i = 0; i < 32767; ++i) text += " y";
  folder.Put({{"BIG.TXT", text}});
  const ProgramRun run = Cntwords(folder.path(), {"BIG.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "cntwords: warning: 20004 entries: the legacy tools read at most 20001 entries\n"
            "cntwords: warning: a count of 32768: the legacy tools read counts up to 32767\n"
            "cntwords: warning: a word of 32768 bytes: the legacy tools read words of at most "
            "32746 bytes\n");
  EXPECT_NE(run.out.find("\r\nY, 32768\r\n"), std::string::npos);
  // Partial counts are no count file for the legacy tools.
  EXPECT_EQ(Cntwords(folder.path(), {"--format=tsv", "BIG.TXT"}).err, "");
}

// --- compressed input ---

using words::Compression;

// The name is also expected in the messages on damaged data, such as "truncated gzip data", so it
// has to be spelled as cntwords spells it.
struct FormatCase {
  const char* name;
  Compression compression;
  const char* extension;
};

const FormatCase kFormats[] = {
    {"gzip", Compression::kGzip, ".gz"},
    {"bzip2", Compression::kBzip2, ".bz2"},
    {"xz", Compression::kXz, ".xz"},
    {"zstd", Compression::kZstd, ".zst"},
};

// `text` with each `from` replaced by `to`.
std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the text just put in, so a `to` that contains `from` does not make
  // it run for ever. `from` must not be empty, as an empty string is found at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A compressed file counts as its text, byte for byte, whatever its name,
// with the text's warnings for its name; so do its members, streams or
// frames one after another, and the file on standard input.
TEST(CompressedInputTest, EachFormatCountsAsItsText) {
  const std::string text = Corpus();
  const std::string more = "more words, the end\n";
  for (const FormatCase& format : kFormats) {
    SCOPED_TRACE(format.name);
    const Folder folder;
    const std::string packed = Cat({"T.TXT", format.extension});
    // PLAIN.TXT holds compressed data under the name of a text, so the format has to be told from
    // the content. TWO.PACKED is two complete compressed streams one after the other; a reader
    // that stopped at the end of the first would miss the words of `more`.
    folder.Put({{"T.TXT", text},
                {"TWO.TXT", text + more},
                {packed, Compressed(format.compression, text)},
                {"PLAIN.TXT", Compressed(format.compression, text)},
                {"TWO.PACKED",
                 Compressed(format.compression, text) + Compressed(format.compression, more)}});
    const ProgramRun expected = Cntwords(folder.path(), {"T.TXT"});
    ASSERT_EQ(expected.status, 0);
    ASSERT_NE(expected.err, "");  // the corpus holds bytes that are not UTF-8
    for (const std::string& name : {packed, std::string("PLAIN.TXT")}) {
      const ProgramRun got = Cntwords(folder.path(), {name});
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.out, expected.out) << name;
      // The warning is the same but for the file name. The colon is part of the search so that
      // only the name at the head of a message is replaced.
      EXPECT_EQ(got.err, Replaced(expected.err, "T.TXT:", name + ":"));
    }
    EXPECT_EQ(Cntwords(folder.path(), {"--format=tsv", "TWO.PACKED"}).out,
              Cntwords(folder.path(), {"--format=tsv", "TWO.TXT"}).out);
    EXPECT_EQ(Cntwords(folder.path(), {}, folder.Path(packed)).out, expected.out);
  }
}

// Each format's data cut short, and changed where its checksum covers it:
// one line, status 2, nothing written, the other files still read.
TEST(CompressedInputTest, CorruptOrTruncatedDataIsOneLine) {
  const std::string text = "Café naïve, the The THE rock’n’roll\n";
  const auto changed = [](std::string data, size_t at) {
    // Flipping one bit makes sure that the byte differs from what it was, which storing a fixed
    // value would not.
    data[at] = static_cast<char>(data[at] ^ 0x20);
    return data;
  };
  for (const FormatCase& format : kFormats) {
    const std::string data = Compressed(format.compression, text);
    const struct {
      std::string bytes;
      std::string reason;
    } cases[] = {
        {data.substr(0, data.size() - 5), Cat({"truncated ", format.name, " data"})},
        {data.substr(0, data.size() / 2), Cat({"truncated ", format.name, " data"})},
        // The checksum after the text, or (bzip2's coming first) the text.
        {changed(data,
                 format.compression == Compression::kBzip2 ? data.size() / 2 : data.size() - 6),
         Cat({"corrupt ", format.name, " data (",
              format.compression == Compression::kBzip2 ? "checksum mismatch or invalid data"
              : format.compression == Compression::kXz  ? "invalid data"
                                                        : "checksum mismatch",
              ")"})},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.reason);
      const Folder folder;
      const Files before = {{"A.TXT", "words"}, {"BAD", c.bytes}, {"OUT.CNT", "OLD, 1\r\n"}};
      folder.Put(before);
      // The damaged file stands between two good ones. Its message has to be the only one, and the
      // counts of A.TXT must not reach OUT.CNT.
      const ProgramRun run = Cntwords(folder.path(), {"-o", "OUT.CNT", "A.TXT", "BAD", "A.TXT"});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, Cat({"cntwords: BAD: ", c.reason, "\n"}));
      EXPECT_EQ(folder.List(), before);
    }
  }
}

// Many files of every format, read several at once: their count is that of
// their texts together, and what is reported comes in their order.
TEST(CompressedInputTest, ManyFilesReadAtOnce) {
  const Folder folder;
  const std::string text = Corpus();
  Files files = Parts(text, 12);
  std::vector<std::string> names;
  size_t i = 0;
  // Iterates over a copy because the body adds the compressed files to `files`. Going over the map
  // itself could come to the new entries and compress them again.
  for (const auto& [name, part] : Files(files)) {
    // Twelve parts shared out among four formats in turn make three files of each, so readers of
    // different formats run side by side.
    const FormatCase& format = kFormats[i++ % std::size(kFormats)];
    files[name + format.extension] = Compressed(format.compression, part);
    names.push_back(name + format.extension);
  }
  files["WHOLE.TXT"] = text;
  // Added after `names` was filled, so the first run does not read it. The second names it twice.
  files["CUT.GZ"] = Compressed(Compression::kGzip, text).substr(0, 100);
  folder.Put(files);
  std::vector<std::string> args = {"-j4", "--format=tsv"};
  args.insert(args.end(), names.begin(), names.end());
  const ProgramRun all = Cntwords(folder.path(), args);
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(all.out, Cntwords(folder.path(), {"--format=tsv", "WHOLE.TXT"}).out);

  // Two names occur twice, and each occurrence has to bring its own message at its own place,
  // whichever reader finishes first.
  args = {"-j4", names[0], "missing", names[1], "CUT.GZ", names[2], "missing", "CUT.GZ"};
  const ProgramRun failed = Cntwords(folder.path(), args);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.out, "");
  EXPECT_EQ(failed.err,
            "cntwords: missing: No such file or directory\n"
            "cntwords: CUT.GZ: truncated gzip data\n"
            "cntwords: missing: No such file or directory\n"
            "cntwords: CUT.GZ: truncated gzip data\n");

  // Standard input named twice is read once, as before: one reader at a
  // time for it.
  const ProgramRun twice = Cntwords(folder.path(), {"-j4", "-", "-"}, folder.Path("WHOLE.TXT"));
  EXPECT_EQ(twice.out, Cntwords(folder.path(), {"WHOLE.TXT"}).out);
}

// --- encodings ---

// A text in some encoding, the options that name it, and its UTF-8.
struct EncodedText {
  // `utf8` is not compared directly. It is counted as a file of its own, and the two outputs have
  // to be equal, so the expectation follows the rules of cntwords for words.
  const char* name;
  std::string bytes;
  std::vector<std::string> args;
  std::string utf8;
};

// A text with a byte-order mark, or in the encoding named, counts as its
// UTF-8 text, byte for byte.
TEST(EncodingTest, MarksAndNamedEncodingsCountAsTheirUtf8) {
  using testing::Utf16;
  using testing::Utf32;
  // The bold letters 𝐀𝐁 lie beyond U+FFFF and take surrogate pairs in UTF-16. The two texts below
  // keep to characters that ISO-8859-1 and windows-1252 can hold.
  const std::string text = "Café naïve straße, the The THE rock’n’roll 𝐀𝐁 日本語。\r\n";
  const std::string western = "Café naïve straße, the The THE\r\n";
  const std::string quotes = "“Don’t” — rock’n’roll €5, the The THE\r\n";
  // Marks with zero bytes are given with their length of 4, as a plain literal would end at the
  // first zero. The mark of UTF-32LE begins with the two bytes of UTF-16LE's, so the longer one
  // has to be recognized first. "\xDF" and "\x80" stand apart from the "e" and "5" after them,
  // which would be read as further hexadecimal digits.
  const EncodedText cases[] = {
      {"UTF-8's mark", "\xEF\xBB\xBF" + text, {}, text},
      {"UTF-16LE's mark", "\xFF\xFE" + Utf16(text, true), {}, text},
      {"UTF-16BE's mark", "\xFE\xFF" + Utf16(text, false), {}, text},
      {"UTF-32LE's mark", std::string("\xFF\xFE\0\0", 4) + Utf32(text, true), {}, text},
      {"UTF-32BE's mark", std::string("\0\0\xFE\xFF", 4) + Utf32(text, false), {}, text},
      {"UTF-16LE named", Utf16(text, true), {"--encoding=UTF-16LE"}, text},
      {"UTF-32BE named", Utf32(text, false), {"--encoding", "utf-32be"}, text},
      {"ISO-8859-1",
       "Caf\xE9 na\xEFve stra\xDF"
       "e, the The THE\r\n",
       {"--encoding=latin1"},
       western},
      {"windows-1252",
       "\x93"
       "Don\x92t\x94 \x97 rock\x92n\x92roll \x80"
       "5, the The THE\r\n",
       {"--encoding=windows-1252"},
       quotes},
      {"compressed UTF-16 with its mark",
       Compressed(Compression::kXz, "\xFF\xFE" + Utf16(text, true)),
       {},
       text},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Folder folder;
    folder.Put({{"IN.TXT", c.bytes}, {"UTF8.TXT", c.utf8}});
    std::vector<std::string> args = c.args;
    args.emplace_back("IN.TXT");
    const ProgramRun got = Cntwords(folder.path(), args);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(got.out, Cntwords(folder.path(), {"UTF8.TXT"}).out);
    // All the texts hold "the The THE", so a count of 3 has to be there. It shows that words were
    // found and that the two outputs are not equal only for being empty.
    EXPECT_NE(got.out.find(", 3\r\n"), std::string::npos);  // THE
  }
}

// --- -o FILE ---

TEST(OutputFileTest, ReplacesTheFileWholeAndKeepsItsMode) {
  const Folder folder;
  folder.Put({{"T.TXT", "new words"}, {"OUT.CNT", "OLD, 1\r\n"}});
  const std::string out = folder.path() + "/OUT.CNT";
  // A mode that a new file seldom gets: with the usual umask of 022 it would be 0644. The check at
  // the end can then tell a mode carried over from a default one.
  chmod(out.c_str(), 0640);
  const ProgramRun run = Cntwords(folder.path(), {"-o", "OUT.CNT", "T.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder.List(), (Files{{"T.TXT", "new words"}, {"OUT.CNT", "NEW, 1\r\nWORDS, 1\r\n"}}));
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(OutputFileTest, AnInputMayBeTheOutput) {
  const Folder folder;
  folder.Put({{"T.TXT", "b a b"}});
  // Works only if the text has been read to its end before the file is replaced. Emptying the
  // output first would leave nothing to count.
  EXPECT_EQ(Cntwords(folder.path(), {"--output=T.TXT", "T.TXT"}).status, 0);
  EXPECT_EQ(folder.List(), (Files{{"T.TXT", "A, 1\r\nB, 2\r\n"}}));
}

TEST(OutputFileTest, ALinkKeepsLinkingAndItsTargetIsReplaced) {
  const Folder folder;
  folder.Put({{"T.TXT", "x"}, {"real/", ""}, {"real/OUT.CNT", "OLD, 1\r\n"}});
  // A relative target is resolved from the folder of the link, not from that of the test process.
  // Replacing the link by its name would turn it into a plain file and leave real/OUT.CNT old, and
  // the two checks below would catch either.
  ASSERT_EQ(symlink("real/OUT.CNT", (folder.path() + "/OUT.CNT").c_str()), 0);
  EXPECT_EQ(Cntwords(folder.path(), {"-o", "OUT.CNT", "T.TXT"}).status, 0);
  EXPECT_TRUE(stdfs::is_symlink(folder.path() + "/OUT.CNT"));
  EXPECT_EQ(ReadFile(folder.path() + "/real/OUT.CNT"), "X, 1\r\n");
}

TEST(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const Folder folder;
  std::string text;
  // 5000 distinct words give lines of at least 4 bytes, so at least 20000 bytes of output, well
  // beyond the limit of 4096 set below.
  for (int i = 0; i < 5000; ++i) text += LetterName(i) + " ";
  const Files before = {{"T.TXT", text}, {"OUT.CNT", "OLD, 1\r\n"}};
  folder.Put(before);
  const ProgramRun run =
      Cntwords(folder.path(), {"-o", "OUT.CNT", "--format=tsv", "T.TXT"}, "/dev/null", 4096);
  // Passing the limit raises SIGXFSZ, which ends a process at its default action. An exit with
  // status 2 and a message means that the program handled the failed write itself.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cntwords: OUT.CNT: File too large\n");
  EXPECT_EQ(folder.List(), before);

  // Standard output into a file under the same limit.
  const Folder streams;
  // The output goes to a second folder, so that the last check can still compare the first with
  // what it held before.
  Command piped;
  piped.program = CNTWORDS_PATH;
  piped.args = {"--format=tsv", "T.TXT"};
  piped.folder = folder.path();
  piped.out = {Stream::kFile, streams.Path("out")};
  piped.limits.file_size = 4096;
  const ProgramRun to_file = RunProgram(piped);
  EXPECT_EQ(to_file.status, 2);
  EXPECT_EQ(to_file.err, "cntwords: standard output: File too large\n");
  // What has been written to standard output cannot be taken back, so the file keeps the bytes up
  // to the limit. With -o, where the old file stays in place until the new one is whole, nothing
  // of the failed run remains.
  EXPECT_EQ(ReadFile(streams.Path("out")).size(), 4096u);

  const ProgramRun missing = Cntwords(folder.path(), {"-o", "none/OUT.CNT", "T.TXT"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cntwords: none/OUT.CNT: No such directory\n");
  EXPECT_EQ(folder.List(), before);
}

// A refused output is reported with the system's reason for it.
TEST(OutputFileTest, ARefusedOutputSaysWhy) {
  const Folder folder;
  folder.Put({{"T.TXT", "x"}, {"old/", ""}});
  const ProgramRun run = Cntwords(folder.path(), {"-o", "old", "T.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cntwords: old: Is a directory\n");
  EXPECT_EQ(folder.List(), (Files{{"T.TXT", "x"}, {"old/", ""}}));
}

// Standard output named as the output: a pipe (a link of /proc/self/fd that
// names no path) is written directly, a file replaced as any other.
TEST(OutputFileTest, StandardOutputMayBeNamedAsTheOutput) {
  const Folder folder;
  folder.Put({{"T.TXT", "b a b"}});
  // The status of this pipeline would be that of cat, so it is not checked; the output and the
  // empty standard error show that the write succeeded.
  const ProgramRun piped = RunIn(folder.path(), "/bin/sh",
                                 {"-c", Cat({"'", CNTWORDS_PATH, "' -o /dev/stdout T.TXT | cat"})});
  EXPECT_EQ(piped.out, "A, 1\r\nB, 2\r\n");
  EXPECT_EQ(piped.err, "");
  // The shell creates OUT before cntwords starts, so /dev/stdout leads to an existing empty file.
  // Listing the folder shows the result under that name and no temporary beside it.
  const ProgramRun to_file = RunIn(
      folder.path(), "/bin/sh", {"-c", Cat({"'", CNTWORDS_PATH, "' -o /dev/stdout T.TXT >OUT"})});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(folder.List(), (Files{{"OUT", "A, 1\r\nB, 2\r\n"}, {"T.TXT", "b a b"}}));
}

}  // namespace
}  // namespace qm::testing
