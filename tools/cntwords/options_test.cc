// The command line: options in the GNU way, and the faults it names.

#include "tools/cntwords/options.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/optiontable.h"
#include "tools/cntwords/usage.h"

namespace qm::words {
namespace {

TEST(OptionsTest, Accepted) {
  const auto parse = [](std::vector<std::string> args) { return ParseOptions(args); };
  Options o = parse({});
  EXPECT_EQ(o.format, Format::kCnt);
  EXPECT_EQ(o.order, Order::kAlpha);
  EXPECT_FALSE(o.merge || o.top || o.output || o.help || o.version);
  EXPECT_EQ(o.jobs, 0);
  EXPECT_EQ(o.progress, ProgressMode::kAuto);
  EXPECT_FALSE(o.encoding);
  EXPECT_TRUE(o.files.empty());

  // File names may stand between options and keep their order, `-` among them. `--sort freq` and
  // `--top=10` show both ways to give a long option its value, `-o OUT` and `-j3` both ways for a
  // short one.
  o = parse({"a.txt", "--format=tsv", "-", "--sort", "freq", "--top=10", "-o", "OUT", "-j3",
             "--no-progress", "b.txt"});
  EXPECT_EQ(o.format, Format::kTsv);
  EXPECT_EQ(o.order, Order::kFreq);
  EXPECT_EQ(o.top, 10u);
  EXPECT_EQ(o.output, "OUT");
  EXPECT_EQ(o.jobs, 3);
  EXPECT_EQ(o.progress, ProgressMode::kOff);
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "-", "b.txt"}));

  // `--form` is enough to name --format. After `--` the last two arguments are files, though they
  // look like options, so help stays false.
  o = parse({"--merge", "--form", "json", "--output=x", "--jobs", "2", "--progress", "--", "-o",
             "--help"});
  EXPECT_TRUE(o.merge);
  EXPECT_EQ(o.format, Format::kJson);
  EXPECT_EQ(o.output, "x");
  EXPECT_EQ(o.jobs, 2);
  EXPECT_EQ(o.progress, ProgressMode::kOn);
  EXPECT_EQ(o.files, (std::vector<std::string>{"-o", "--help"}));
  EXPECT_FALSE(o.help);

  o = parse(
      {"--total", "--min-count=3", "--stop-words", "STOP.TXT", "--ngrams=2", "--format=jsonl"});
  EXPECT_TRUE(o.total);
  EXPECT_EQ(o.min_count, 3u);
  EXPECT_EQ(o.stop_words, "STOP.TXT");
  EXPECT_EQ(o.ngrams, 2u);
  EXPECT_EQ(o.format, Format::kJsonl);
  EXPECT_FALSE(parse({}).total || parse({}).min_count || parse({}).stop_words || parse({}).ngrams);

  o = parse({"--segment=uax29", "--normalize", "nfkc"});
  EXPECT_EQ(o.rule, (WordRule{Segmentation::kUax29, Normalization::kNfkc}));
  EXPECT_EQ(parse({"--normalize=nfc"}).rule.normalization, Normalization::kNfc);
  EXPECT_TRUE(parse({}).rule.IsDefault());

  EXPECT_EQ(parse({"--encoding=latin1"}).encoding, "latin1");
  EXPECT_EQ(parse({"--enc", "UTF-16"}).encoding, "UTF-16");
  // The option given last wins: 25% replaces 512M as a whole, the percent flag included. `--mem`
  // is long enough to get past --merge.
  o = parse({"--memory=512M", "--temporary-directory", "/var/tmp", "--mem", "25%"});
  EXPECT_EQ(o.memory, (MemorySize{25, true}));
  EXPECT_EQ(o.temporary_directory, "/var/tmp");
  // Lower-case g is G: 2 multiplied by 1024 three times is 2 << 30.
  EXPECT_EQ(parse({"--memory", "2g"}).memory, (MemorySize{uint64_t{2} << 30, false}));

  EXPECT_TRUE(parse({"x", "--help"}).help);
  EXPECT_TRUE(parse({"--vers"}).version);
  // `-oOUT` carries its value in the same argument, and 0 is a number that --top takes.
  EXPECT_EQ(parse({"-oOUT", "--top=0"}).output, "OUT");
}

TEST(OptionsTest, Refused) {
  // An argument list and the full text of the reason it must raise. Where an option was given as
  // `-j`, the message still names `--jobs`.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--format=xml"}, "invalid argument 'xml' for '--format' (cnt, tsv, json or jsonl)"},
      {{"--sort=size"}, "invalid argument 'size' for '--sort' (alpha or freq)"},
      {{"--top=-1"}, "invalid argument '-1' for '--top'"},
      {{"--top=1x"}, "invalid argument '1x' for '--top'"},
      {{"--jobs=0"}, "invalid argument '0' for '--jobs'"},
      {{"-j", "+2"}, "invalid argument '+2' for '--jobs'"},
      {{"--jobs=5000"}, "at most 1024 jobs"},
      {{"--top"}, "option '--top' requires an argument"},
      {{"-o"}, "option requires an argument -- 'o'"},
      {{"--output="}, "an empty name for '--output'"},
      {{"--merge=yes"}, "option '--merge' doesn't allow an argument"},
      {{"--=x"}, "unrecognized option '--'"},
      {{"--min-count=0"}, "invalid argument '0' for '--min-count'"},
      {{"--ngrams=0"}, "invalid argument '0' for '--ngrams'"},
      {{"--stop-words="}, "an empty name for '--stop-words'"},
      {{"--total=1"}, "option '--total' doesn't allow an argument"},
      // Partial counts keep every word and nothing else, for --merge.
      {{"--min-count=2", "--format=tsv"},
       "'--min-count' would make partial counts (--format=tsv) inexact"},
      {{"--format=tsv", "--merge", "--total"},
       "'--total' does not go with partial counts (--format=tsv): they hold entries alone"},
      {{"--ngrams=2", "--merge", "P.TSV"},
       "'--ngrams' does not go with '--merge': partial counts hold their n-grams already"},
      {{"--stop-words=-"}, "standard input cannot be both the stop words and an input"},
      {{"--stop-words=-", "a.txt", "-"},
       "standard input cannot be both the stop words and an input"},
      {{"--segment=words"}, "invalid argument 'words' for '--segment' (uax29)"},
      {{"--normalize=nfd"}, "invalid argument 'nfd' for '--normalize' (nfc or nfkc)"},
      {{"--normalize"}, "option '--normalize' requires an argument"},
      {{"--encoding=UTF-9"},
       "invalid argument 'UTF-9' for '--encoding' (an encoding such as ISO-8859-1, windows-1252 "
       "or UTF-16)"},
      {{"--encoding="},
       "invalid argument '' for '--encoding' (an encoding such as ISO-8859-1, windows-1252 or "
       "UTF-16)"},
      {{"--memory=0"}, "invalid argument '0' for '--memory'"},
      {{"--memory=1.5G"}, "invalid argument '1.5G' for '--memory'"},
      {{"--memory=1X"}, "invalid argument '1X' for '--memory'"},
      {{"--memory=101%"}, "invalid argument '101%' for '--memory'"},
      {{"--memory=99999999999T"}, "invalid argument '99999999999T' for '--memory'"},
      {{"--temporary-directory="}, "an empty name for '--temporary-directory'"},
  };
  for (const Case& c : cases) {
    try {
      // Each list holds a single fault, since parsing ends at the first it meets. `--memory=1.5G`
      // fails because more than one character follows the digits, `1X` because X is no unit, and
      // `99999999999T` because the bytes go beyond 64 bits.
      ParseOptions(c.args);
      // Reached only when nothing was raised; the loop then goes on, so that one run shows every
      // case wrongly accepted.
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const MessageError& error) {
      EXPECT_EQ(error.reason(), c.message);
    }
  }
}

// New options come after the older ones that begin as they do, so that an
// abbreviation that named an older option still names it.
TEST(OptionsTest, AbbreviationsOfTheOlderOptionsKeepTheirMeaning) {
  // Each row sets by hand what the argument should change. `--m` names --merge, the first in the
  // table that begins so, and `--mem` is the shortest that names --memory; likewise `--s` names
  // --sort and `--st` is needed for --stop-words.
  struct Case {
    const char* arg;
    void (*set)(Options&);  // what the option sets
  } cases[] = {
      {"--t=1", [](Options& o) { o.top = 1; }},
      {"--to=1", [](Options& o) { o.top = 1; }},
      {"--tot", [](Options& o) { o.total = true; }},
      {"--s=freq", [](Options& o) { o.order = Order::kFreq; }},
      {"--st=x", [](Options& o) { o.stop_words.emplace("x"); }},
      {"--m", [](Options& o) { o.merge = true; }},
      {"--mi=2", [](Options& o) { o.min_count = 2; }},
      {"--me", [](Options& o) { o.merge = true; }},
      {"--mem=1G",
       [](Options& o) {
         o.memory = MemorySize{uint64_t{1} << 30, false};
       }},
      {"--te=/t", [](Options& o) { o.temporary_directory = "/t"; }},
      {"--n", [](Options& o) { o.progress = ProgressMode::kOff; }},
      {"--ng=2", [](Options& o) { o.ngrams = 2; }},
  };
  for (const Case& c : cases) {
    Options expected;
    c.set(expected);
    // Comparing the whole Options also shows that no other field was touched.
    EXPECT_TRUE(ParseOptions({c.arg}) == expected) << c.arg;
  }
  // Allowed because a file is named, so standard input is free for the stop words; without `a.txt`
  // the same option is refused.
  EXPECT_EQ(ParseOptions({"--stop-words=-", "a.txt"}).stop_words, "-");
}

// An abbreviation names what it named before --segment and --normalize
// began as --sort and --no-progress do.
TEST(OptionsTest, AbbreviationsOfTheWordRulesKeepTheirMeaning) {
  // Each row is two command lines that must give equal options, the abbreviated and the full.
  // `--s` stays with --sort and `--se` is the first to reach --segment; `--no` stays with
  // --no-progress and `--nor` reaches --normalize.
  const std::vector<std::string> cases[][2] = {
      {{"--s=freq"}, {"--sort=freq"}},       {{"--so", "freq"}, {"--sort=freq"}},
      {{"--se=uax29"}, {"--segment=uax29"}}, {{"--n"}, {"--no-progress"}},
      {{"--no"}, {"--no-progress"}},         {{"--nor=nfc"}, {"--normalize=nfc"}},
  };
  for (const auto& [abbreviated, full] : cases) {
    EXPECT_TRUE(ParseOptions(abbreviated) == ParseOptions(full)) << abbreviated[0];
  }
}

// A value that an option without choices takes: a number, a file's name,
// or an encoding's.
std::string AnyValueOf(const OptionEntry& entry) {
  // An empty string means that no value is passed. `2` will do as a number or a file name and
  // differs from the defaults, as the table test needs; an encoding must be one that ParseEncoding
  // knows.
  if (entry.value.empty()) return "";
  return entry.value == "NAME" ? "ISO-8859-1" : "2";
}

TEST(OptionsTest, MemorySizesAsSortTakesThem) {
  // The larger sizes are written as shifts, 10 bits for each power of 1024: `3G` is 3 << 30.
  struct Case {
    const char* text;
    uint64_t bytes;
  } cases[] = {
      {"1", 1024},  // no unit: KiB
      {"100b", 100},
      {"64K", 64 << 10},
      {"64k", 64 << 10},
      {"512M", uint64_t{512} << 20},
      {"3G", uint64_t{3} << 30},
      {"1T", uint64_t{1} << 40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseMemorySize("--memory", c.text), (MemorySize{c.bytes, false})) << c.text;
  }
  // 100 is the largest share taken; 101% is among the refused.
  EXPECT_EQ(ParseMemorySize("--memory", "100%"), (MemorySize{100, true}));
}

// Every spelling of the option table is read, with each of its choices, and
// changes what the options hold (a choice other than the default does): no
// option that the --help text, the manual page and the completion offer
// goes unread.
TEST(OptionsTest, EverySpellingOfTheTableIsRead) {
  for (const OptionEntry& entry : CntwordsTable().entries) {
    if (entry.reading != Reading::kOption) continue;
    std::vector<std::string> values;
    for (const Choice& choice : entry.choices) values.emplace_back(choice.word);
    // A flag has no choices and gets one empty value, so that the loop below still runs once for
    // it.
    if (values.empty()) values.push_back(AnyValueOf(entry));
    for (std::string_view spelling : Spellings(entry)) {
      for (const std::string& value : values) {
        // The value is an argument of its own, the form that suits both long and short spellings:
        // `-o=2` would name the file `=2`.
        std::vector<std::string> args{std::string(spelling)};
        if (!value.empty()) args.push_back(value);
        SCOPED_TRACE(args[0] + " " + value);
        Options options;
        EXPECT_NO_THROW(options = ParseOptions(args));
        // Only the last choice is compared, as an earlier one may be the default, such as cnt for
        // --format, and change nothing. The table must therefore not list a default choice last.
        if (value == values.back()) {
          EXPECT_FALSE(options == Options{});
        }
      }
    }
  }
}

}  // namespace
}  // namespace qm::words
