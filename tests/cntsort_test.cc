// cntsort as a user runs it: the command line, the console, the exit status,
// the backup copy and the sorted file.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/programs.h"

namespace qm::testing {
namespace {

const std::string kWords = Lines({"A, 1", "B, 1", "C, 1", "D, 2"});
const std::string kByFrequency = Lines({"D, 2 ", "A, 1 ", "C, 1 ", "B, 1 "});
const std::string kMixed = Lines({"b, 1", "A, 2", "a, 3", "B, 4"});
const std::string kAlphabetic = Lines({"a, 3 ", "A, 2 ", "b, 1 ", "B, 4 "});
const char kUnclear[] = "Input Command is Unclear not /A or /F\r\n";

const ToolCase kCases[] = {
    {"no option: by frequency",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT"},
     "",
     0,
     {{"WORDS.BNT", kWords}, {"WORDS.CNT", kByFrequency}}},
    {"/F",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/F"},
     "",
     0,
     {{"WORDS.BNT", kWords}, {"WORDS.CNT", kByFrequency}}},
    {"/f",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/f"},
     "",
     0,
     {{"WORDS.BNT", kWords}, {"WORDS.CNT", kByFrequency}}},
    {"-A holds no slash: by frequency",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "-A"},
     "",
     0,
     {{"WORDS.BNT", kWords}, {"WORDS.CNT", kByFrequency}}},
    {"words between the name and the option",
     {{"WORDS.CNT", kMixed}},
     {"WORDS.CNT", "junk", "/A"},
     "",
     0,
     {{"WORDS.BNT", kMixed}, {"WORDS.CNT", kAlphabetic}}},
    {"/A",
     {{"WORDS.CNT", kMixed}},
     {"WORDS.CNT", "/A"},
     "",
     0,
     {{"WORDS.BNT", kMixed}, {"WORDS.CNT", kAlphabetic}}},
    {"/a",
     {{"WORDS.CNT", kMixed}},
     {"WORDS.CNT", "/a"},
     "",
     0,
     {{"WORDS.BNT", kMixed}, {"WORDS.CNT", kAlphabetic}}},
    {"sorted again: unchanged",
     {{"WORDS.CNT", kAlphabetic}},
     {"WORDS.CNT", "/A"},
     "",
     0,
     {{"WORDS.BNT", kAlphabetic}}},
    {"duplicates stay, comments go",
     {{"W.CNT", "X, 1\r\n'note\r\nX, 2\r\n"}},
     {"W.CNT", "/A"},
     "",
     0,
     {{"W.BNT", "X, 1\r\n'note\r\nX, 2\r\n"}, {"W.CNT", Lines({"X, 1 ", "X, 2 "})}}},
    {"a counted file gains the trailing blank",
     {{"W.CNT", Lines({"THE, 12", "A, 3"})}},
     {"W.CNT", "/F"},
     "",
     0,
     {{"W.BNT", Lines({"THE, 12", "A, 3"})}, {"W.CNT", Lines({"THE, 12 ", "A, 3 "})}}},
    {"an older backup is replaced",
     {{"W.CNT", kWords}, {"W.BNT", "old"}},
     {"W.CNT"},
     "",
     0,
     {{"W.BNT", kWords}, {"W.CNT", kByFrequency}}},
    {"a backup of another letter case is replaced",
     {{"W.CNT", kWords}, {"w.bnt", "old"}},
     {"W.CNT"},
     "",
     0,
     {{"w.bnt", kWords}, {"W.CNT", kByFrequency}}},
    {"another extension: the input stays",
     {{"WORDS.TXT", kMixed}},
     {"WORDS.TXT", "/F"},
     "",
     0,
     {{"WORDS.BNT", kMixed}, {"WORDS.CNT", Lines({"B, 4 ", "a, 3 ", "A, 2 ", "b, 1 "})}}},
    {"no extension",
     {{"WORDS", kWords}},
     {"WORDS", "/F"},
     "",
     0,
     {{"WORDS.BNT", kWords}, {"WORDS.CNT", kByFrequency}}},
    {"a backup file: no copy of itself",
     {{"WORDS.BNT", kWords}},
     {"WORDS.BNT", "/F"},
     "",
     0,
     {{"WORDS.CNT", kByFrequency}}},
    {"a backup file of another letter case",
     {{"words.bnt", kWords}},
     {"words.bnt", "/F"},
     "",
     0,
     {{"words.CNT", kByFrequency}}},
    {"the base name stops at the first dot",
     {{"WORK.1/", ""}, {"WORK.1/WORDS.CNT", kWords}},
     {"WORK.1\\WORDS.CNT", "/F"},
     "",
     0,
     {{"WORK.BNT", kWords}, {"WORK.CNT", kByFrequency}}},
    {"a folder path",
     {{"sub/", ""}, {"sub/W.CNT", kWords}},
     {"sub\\W.CNT"},
     "",
     0,
     {{"sub/W.BNT", kWords}, {"sub/W.CNT", kByFrequency}}},

    {"no arguments", {}, {}, "No FileName Present on Command Line.\r\n", 1, {}},
    {"a missing file: no backup", {}, {"MISSING.CNT", "/A"}, "Input File Not Found\r\n", 2, {}},
    {"an unclear option",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/X"},
     kUnclear,
     1,
     {{"WORDS.BNT", kWords}}},
    {"a blank after the option",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/A "},
     kUnclear,
     1,
     {{"WORDS.BNT", kWords}}},
    {"a longer option",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT", "/Alpha"},
     kUnclear,
     1,
     {{"WORDS.BNT", kWords}}},
    {"one entry, whatever the option",
     {{"W.CNT", Lines({"X, 1"})}},
     {"W.CNT", "/X"},
     "File has less than two lines.\r\n",
     1,
     {{"W.BNT", Lines({"X, 1"})}}},
    {"no blank before the option",
     {{"WORDS.CNT", kWords}},
     {"WORDS.CNT/A"},
     "Error 76  Ocurred\r\n",
     2,
     {}},
    {"a count beyond 32767",
     {{"W.CNT", Lines({"X, 1", "Y, 32768"})}},
     {"W.CNT", "/A"},
     "Error 6  Ocurred\r\n",
     2,
     {{"W.BNT", Lines({"X, 1", "Y, 32768"})}}},
    {"a wildcard in the name", {}, {"W*.CNT"}, "Error 64  Ocurred\r\n", 2, {}},
    {"a folder of the backup's name: no sort without a backup",
     {{"WORDS.CNT", kWords}, {"WORDS.BNT/", ""}},
     {"WORDS.CNT", "/A"},
     "Error 75  Ocurred\r\n",
     2,
     {}},
};

class CntsortTable : public ::testing::TestWithParam<ToolCase> {};

TEST_P(CntsortTable, Case) {
  CheckToolCase(CNTSORT_PATH, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, CntsortTable, ::testing::ValuesIn(kCases), NameOfCase());

// On a disk too full for the sorted file, the sort fails.  The backup of a
// .CNT file, a hard link made only once the sorted file is whole, is then a
// copy, which does not fit either; a backup copy of another file does not
// fit and stops the sort before anything is written.  No input loses a
// byte and neither a partial file nor a temporary is left.
TEST(Cntsort, FullDiskLeavesTheInputAsItWas) {
  std::string words;
  for (int i = 0; i < 100; ++i) words += "WORD" + std::to_string(1000 + i) + ", 1\r\n";
  const struct {
    const char* input;
    Files after;
  } cases[] = {
      {"WORDS.CNT", {{"WORDS.CNT", words}}},
      {"WORDS.TXT", {{"WORDS.TXT", words}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    Folder folder;
    folder.Put({{c.input, words}});
    const ProgramRun run = RunProgram(CNTSORT_PATH, {c.input, "/A"}, folder.path(),
                                      {.file_size = static_cast<long>(words.size() / 2)});
    EXPECT_EQ(run.out, "Error 61  Ocurred\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(folder.List(), c.after);
  }
}

// The backup of a .CNT file is made a hard link to it only once the sorted
// file is whole, just before that replaces the file; when the sort stops
// before and the file stays as it was, the backup is a copy.  Either way it
// shares its data with no other name: a later change of the file in place
// must not reach it.
TEST(Cntsort, TheBackupNeverSharesTheDataOfAFileLeftInPlace) {
  const struct {
    const char* name;
    std::string words;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"sorted", kWords, {"W.CNT", "/A"}, 0},
      {"an unclear option", kWords, {"W.CNT", "/X"}, 1},
      {"one entry", Lines({"X, 1"}), {"W.CNT"}, 1},
      {"a count beyond 32767", Lines({"X, 1", "Y, 32768"}), {"W.CNT", "/F"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.Put({{"W.CNT", c.words}});
    EXPECT_EQ(RunProgram(CNTSORT_PATH, c.args, folder.path()).status, c.status);
    const std::string input = folder.path() + "/W.CNT";
    EXPECT_EQ(std::filesystem::hard_link_count(input), 1u);
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() + "/W.BNT"), 1u);
    std::ofstream(input, std::ios::app) << "Z, 9\r\n";
    EXPECT_EQ(folder.List().at("W.BNT"), c.words);
  }
}

}  // namespace
}  // namespace qm::testing
