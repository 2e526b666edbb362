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
  EXPECT_TRUE(o.files.empty());

  o = parse({"a.txt", "--format=tsv", "-", "--sort", "freq", "--top=10", "-o", "OUT", "-j3",
             "--no-progress", "b.txt"});
  EXPECT_EQ(o.format, Format::kTsv);
  EXPECT_EQ(o.order, Order::kFreq);
  EXPECT_EQ(o.top, 10u);
  EXPECT_EQ(o.output, "OUT");
  EXPECT_EQ(o.jobs, 3);
  EXPECT_EQ(o.progress, ProgressMode::kOff);
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "-", "b.txt"}));

  o = parse({"--merge", "--form", "json", "--output=x", "--jobs", "2", "--progress", "--", "-o",
             "--help"});
  EXPECT_TRUE(o.merge);
  EXPECT_EQ(o.format, Format::kJson);
  EXPECT_EQ(o.output, "x");
  EXPECT_EQ(o.jobs, 2);
  EXPECT_EQ(o.progress, ProgressMode::kOn);
  EXPECT_EQ(o.files, (std::vector<std::string>{"-o", "--help"}));
  EXPECT_FALSE(o.help);

  o = parse({"--memory=512M", "--temporary-directory", "/var/tmp", "--mem", "25%"});
  EXPECT_EQ(o.memory, (MemorySize{25, true}));
  EXPECT_EQ(o.temporary_directory, "/var/tmp");
  EXPECT_EQ(parse({"--memory", "2g"}).memory, (MemorySize{uint64_t{2} << 30, false}));

  EXPECT_TRUE(parse({"x", "--help"}).help);
  EXPECT_TRUE(parse({"--vers"}).version);
  EXPECT_EQ(parse({"-oOUT", "--top=0"}).output, "OUT");
}

TEST(OptionsTest, Refused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--bogus"}, "unrecognized option '--bogus'"},
      {{"-x"}, "invalid option -- 'x'"},
      {{"--format=xml"}, "invalid argument 'xml' for '--format' (cnt, tsv or json)"},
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
      {{"--me"}, "option '--me' is ambiguous; possibilities: '--merge' '--memory'"},
      {{"--memory=0"}, "invalid argument '0' for '--memory'"},
      {{"--memory=1.5G"}, "invalid argument '1.5G' for '--memory'"},
      {{"--memory=1X"}, "invalid argument '1X' for '--memory'"},
      {{"--memory=101%"}, "invalid argument '101%' for '--memory'"},
      {{"--memory=99999999999T"}, "invalid argument '99999999999T' for '--memory'"},
      {{"--temporary-directory="}, "an empty name for '--temporary-directory'"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const MessageError& error) {
      EXPECT_EQ(error.reason(), c.message);
    }
  }
}

TEST(OptionsTest, MemorySizesAsSortTakesThem) {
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
    if (values.empty()) values.emplace_back(entry.value.empty() ? "" : "2");
    for (std::string_view spelling : Spellings(entry)) {
      for (const std::string& value : values) {
        std::vector<std::string> args{std::string(spelling)};
        if (!value.empty()) args.push_back(value);
        SCOPED_TRACE(args[0] + " " + value);
        Options options;
        EXPECT_NO_THROW(options = ParseOptions(args));
        if (value == values.back()) {
          EXPECT_FALSE(options == Options{});
        }
      }
    }
  }
}

}  // namespace
}  // namespace qm::words
