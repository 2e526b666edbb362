// cntwords as a user runs it: the count files of cntcount on ASCII texts, the
// counts of parts merged into the count of the whole, the exit statuses and
// their lines, and the replacement of -o FILE.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/programs.h"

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
  command.input = input;
  command.limits.file_size = file_size;
  return RunProgram(command);
}

ProgramRun Cntwords(const std::string& folder, const std::vector<std::string>& args,
                    const std::string& input = "/dev/null", long file_size = -1) {
  return RunIn(folder, CNTWORDS_PATH, args, input, file_size);
}

// --- the count files of cntcount ---

// A text generator: a seed gives the same text every time.
using Generator = std::string (*)(std::mt19937& random);

std::string Pick(std::mt19937& random, const std::vector<std::string>& choices) {
  return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(random)];
}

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
  for (int line = 0; line < 300; ++line) {
    const int words = std::uniform_int_distribution<int>(0, 30)(random);
    for (int w = 0; w < words; ++w) {
      if (w > 0) text += separate(random);
      text += word(random);
    }
    text += end;
  }
  return text;
}

std::string Blank(std::mt19937&) {
  return " ";
}

std::string EdgeTokens(std::mt19937& random) {
  return Pick(random, {"--hello--", "rock'n'roll", "-'-", "don't", "'tis", "a--b", "well-", "-",
                       "'", "''", "Don't", "DON-T", "dont"}) +
         (random() % 3 == 0 ? Letters(random) : "");
}

std::string Punctuation(std::mt19937& random) {
  return Pick(random, {" ", ",",  ";",  "(",  ")", ". ", "!", "?", "\"", "/", "\t",   "1999", "R2",
                       "0", "<>", "{}", "[]", ":", "*",  "_", "@", "#",  "~", "\x7F", "\x01", "="});
}

std::string AnyAscii(std::mt19937& random) {
  std::string text;
  for (int i = 0; i < 30000; ++i) {
    char c = static_cast<char>(random() % 128);
    if (c == 26) c = 'z';  // Ctrl-Z ends a legacy text
    if (random() % 3 == 0) c = static_cast<char>('a' + random() % 26);
    text += c;
  }
  return text;
}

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

void PrintTo(const GeneratorCase& c, std::ostream* out) {
  *out << c.name;
}

// A line that begins with an apostrophe is a comment to cntcount alone.
std::string WithoutCommentLines(std::string text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\'' && (i == 0 || text[i - 1] == '\r' || text[i - 1] == '\n')) text[i] = ' ';
  }
  return text;
}

// cntwords writes, on standard output, the count file that cntcount writes.
void ExpectCntcountsFile(const std::string& text) {
  const Folder folder;
  folder.Put({{"T.TXT", text}});
  const ProgramRun legacy = RunIn(folder.path(), CNTCOUNT_PATH, {"T.TXT"});
  const std::string legacy_file = legacy.status == 0 ? ReadFile(folder.path() + "/T.CNT") : "";
  if (legacy.status != 0) {
    EXPECT_EQ(legacy.out, "No Words Found\r\n");
  }
  const ProgramRun run = Cntwords(folder.path(), {"T.TXT"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, legacy_file);
}

class CntcountEquivalenceTest
    : public ::testing::TestWithParam<std::tuple<GeneratorCase, unsigned>> {};

TEST_P(CntcountEquivalenceTest, SameCountFile) {
  const auto& [generator, seed] = GetParam();
  std::mt19937 random(seed);
  ExpectCntcountsFile(WithoutCommentLines(generator.make(random)));
}

INSTANTIATE_TEST_SUITE_P(Texts, CntcountEquivalenceTest,
                         ::testing::Combine(::testing::ValuesIn(kGenerators),
                                            ::testing::Values(1u, 2u, 3u)),
                         [](const auto& param) {
                           return std::string(std::get<0>(param.param).name) + "Seed" +
                                  std::to_string(std::get<1>(param.param));
                         });

TEST(CntcountEquivalenceTest, LicenseTexts) {
  const stdfs::path licenses = "/usr/share/common-licenses";
  if (!stdfs::is_directory(licenses)) GTEST_SKIP() << "no " << licenses;
  int compared = 0;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(licenses)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    ExpectCntcountsFile(WithoutCommentLines(ReadFile(entry.path())));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// --- partial counts ---

std::string Corpus() {
  std::string text;
  std::mt19937 random(7);
  for (const GeneratorCase& generator : kGenerators) text += generator.make(random) + "\n";
  text += "Café naïve résumé straße STRASSE Straße ǆ ǅ\n日本語。日本語\nrock’n’roll ’tis\n";
  text += "Привет мир λόγος ΐ cafe\u0301 \xFF\xC3( \xE2\x80\n";
  return text;
}

// The corpus cut at line ends into `parts` files.
Files Parts(const std::string& text, size_t parts) {
  Files files;
  size_t start = 0;
  for (size_t i = 0; i < parts; ++i) {
    size_t end = i + 1 == parts ? text.size() : text.find('\n', text.size() * (i + 1) / parts);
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
    ASSERT_EQ(part.status, 0) << part.err;
  }
  for (const std::vector<std::string>& format :
       {std::vector<std::string>{}, {"--format=tsv"}, {"--format=json", "--sort=freq"}}) {
    std::vector<std::string> whole = format;
    whole.push_back("WHOLE.TXT");
    std::vector<std::string> merged = format;
    merged.insert(merged.begin(), "--merge");
    for (const char* part : {"P0.TSV", "P1.TSV", "P2.TSV"}) merged.emplace_back(part);
    const ProgramRun expected = Cntwords(folder.path(), whole);
    const ProgramRun got = Cntwords(folder.path(), merged);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.out, expected.out);
    EXPECT_NE(expected.out.find("STRASSE"), std::string::npos);
  }
  // Merging is associative: merged partial counts merge on.
  ASSERT_EQ(
      Cntwords(folder.path(), {"--merge", "--format=tsv", "-o", "P01.TSV", "P0.TSV", "P1.TSV"})
          .status,
      0);
  const ProgramRun staged = Cntwords(folder.path(), {"--merge", "--format=tsv", "P01.TSV", "-"},
                                     folder.path() + "/P2.TSV");
  EXPECT_EQ(staged.out, Cntwords(folder.path(), {"--format=tsv", "WHOLE.TXT"}).out);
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
        for (int n = i * 4000 + k; n > 0; n /= 26) text += static_cast<char>('a' + n % 26);
        text += k % 10 == 9 ? "\n" : " ";
      }
    }
    folder.Put(Parts(text, 4));
    folder.Put({{"WHOLE.TXT", text}});
    for (int i = 0; i < 4; ++i) {
      const std::string n = std::to_string(i);
      std::vector<std::string> args = {"--format=tsv", "-o", Cat({"P", n, ".TSV"}),
                                       Cat({"P", n, ".TXT"})};
      if (i == 1) args.push_back("--sort=freq");
      ASSERT_EQ(Cntwords(folder.path(), args).status, 0);
    }
    const ProgramRun whole = Cntwords(folder.path(), {"--format=tsv", "WHOLE.TXT"});
    const ProgramRun files = Cntwords(
        folder.path(), {"--merge", "--format=tsv", "P0.TSV", "P1.TSV", "P2.TSV", "P3.TSV"});
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, whole.out);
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
  do {
    name.insert(name.begin(), static_cast<char>('A' + i % 26));
    i /= 26;
  } while (i > 0);
  return name;
}

struct StatusCase {
  const char* name;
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
     "cntwords: invalid argument 'xml' for '--format' (cnt, tsv or json)\n"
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
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(folder.List(), c.before);  // nothing written beside the inputs
  }
}

TEST(StatusTest, HelpNamesEveryOption) {
  const Folder folder;
  const ProgramRun run = Cntwords(folder.path(), {"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.starts_with("Usage: cntwords [OPTION]... [FILE]...\n"));
  for (const char* option :
       {"--format=cnt", "--format=tsv", "--format=json", "--sort=alpha", "--sort=freq", "--top=N",
        "--output=FILE", "--jobs=N", "--progress", "--no-progress", "--merge", "--version"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
}

TEST(StatusTest, StandardInputFromAFileOrAPipe) {
  const Folder folder;
  folder.Put({{"T.TXT", "b a\r\nb"}});
  const std::string expected = "A, 1\r\nB, 2\r\n";
  EXPECT_EQ(Cntwords(folder.path(), {}, folder.path() + "/T.TXT").out, expected);
  EXPECT_EQ(Cntwords(folder.path(), {"-"}, folder.path() + "/T.TXT").out, expected);
  const ProgramRun piped =
      RunIn(folder.path(), "/bin/sh", {"-c", Cat({"cat T.TXT | '", CNTWORDS_PATH, "' -j2"})});
  EXPECT_EQ(piped.out, expected);
  EXPECT_EQ(piped.status, 0);
}

TEST(StatusTest, AFailedStandardOutputIsStatus2) {
  const Folder folder;
  folder.Put({{"T.TXT", "words"}});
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
  EXPECT_TRUE(run.err.starts_with("\rcntwords: 0.0 of 0.0 MB, ")) << run.err;
  EXPECT_TRUE(run.err.ends_with(" s left\n")) << run.err;
  EXPECT_EQ(Cntwords(folder.path(), {"T.TXT"}).err, "");  // not a terminal, not large
}

TEST(StatusTest, WarningsForWhatTheLegacyToolsCannotRead) {
  const Folder folder;
  std::string text;
  for (int i = 0; i < 20002; ++i) text += LetterName(i) + " ";
  text += Cat({std::string(32767, 'w'), " ", std::string(32768, 'y')});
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

// --- -o FILE ---

TEST(OutputFileTest, ReplacesTheFileWholeAndKeepsItsMode) {
  const Folder folder;
  folder.Put({{"T.TXT", "new words"}, {"OUT.CNT", "OLD, 1\r\n"}});
  const std::string out = folder.path() + "/OUT.CNT";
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
  EXPECT_EQ(Cntwords(folder.path(), {"--output=T.TXT", "T.TXT"}).status, 0);
  EXPECT_EQ(folder.List(), (Files{{"T.TXT", "A, 1\r\nB, 2\r\n"}}));
}

TEST(OutputFileTest, ALinkKeepsLinkingAndItsTargetIsReplaced) {
  const Folder folder;
  folder.Put({{"T.TXT", "x"}, {"real/", ""}, {"real/OUT.CNT", "OLD, 1\r\n"}});
  ASSERT_EQ(symlink("real/OUT.CNT", (folder.path() + "/OUT.CNT").c_str()), 0);
  EXPECT_EQ(Cntwords(folder.path(), {"-o", "OUT.CNT", "T.TXT"}).status, 0);
  EXPECT_TRUE(stdfs::is_symlink(folder.path() + "/OUT.CNT"));
  EXPECT_EQ(ReadFile(folder.path() + "/real/OUT.CNT"), "X, 1\r\n");
}

TEST(OutputFileTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const Folder folder;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += LetterName(i) + " ";
  const Files before = {{"T.TXT", text}, {"OUT.CNT", "OLD, 1\r\n"}};
  folder.Put(before);
  const ProgramRun run =
      Cntwords(folder.path(), {"-o", "OUT.CNT", "--format=tsv", "T.TXT"}, "/dev/null", 4096);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "cntwords: OUT.CNT: No space left on device, or the file is too large\n");
  EXPECT_EQ(folder.List(), before);

  // Standard output into a file under the same limit.
  const Folder streams;
  Command piped;
  piped.program = CNTWORDS_PATH;
  piped.args = {"--format=tsv", "T.TXT"};
  piped.folder = folder.path();
  piped.out = {Stream::kFile, streams.Path("out")};
  piped.limits.file_size = 4096;
  const ProgramRun to_file = RunProgram(piped);
  EXPECT_EQ(to_file.status, 2);
  EXPECT_EQ(to_file.err, "cntwords: standard output: File too large\n");
  EXPECT_EQ(ReadFile(streams.Path("out")).size(), 4096u);

  const ProgramRun missing = Cntwords(folder.path(), {"-o", "none/OUT.CNT", "T.TXT"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "cntwords: none/OUT.CNT: No such directory\n");
  EXPECT_EQ(folder.List(), before);
}

}  // namespace
}  // namespace qm::testing
