/*
 * Runs CountWords on small text files and compares the outcome with its console text, the count
 * file, the returned result and the events the host recorded. A case first puts its input file and
 * makes a fresh RecordingHost, then runs the count through Run, whose Outcome tells a return, an
 * ended program and an error apart. Failing cases also check which files exist afterwards.
 */
#include "engine/count.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "testing/recordinghost.h"

namespace qm::testing {
namespace {

using Count = ProcedureTest;

constexpr int16_t kField = 1002;

// The interactive program shows the name and the box; a tool writes the same
// file and console lines without them.
TEST_F(Count, VariantsShareTheFileAndTheConsole) {
  Put("THE.TXT", "the The THE\r\n");
  const struct {
    bool interactive;
    std::vector<std::string> events;
  } cases[] = {
      {false, {"handler"}},
      {true,
       {"handler", "text 1002: THE.CNT",
        "box Word Count 2000: Total Number of Words=  3\rNumber of Distinct Words=  1"}},
  };
  for (const auto& c : cases) {
    RecordingHost host(c.interactive);
    // Set for the tool's host too, whose events must still hold no "text 1002" entry.
    host.name_field = kField;
    WordCount result;
    EXPECT_EQ(Run([&] { result = CountWords("THE.TXT", host); }),
              ReturnedWith("Total Number of Words=  3 \r\nNumber of Different Words is=  1 \r\n"));
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(result.count_name, "THE.CNT");
    EXPECT_EQ(result.distinct_words, 1);
    EXPECT_EQ(Get("THE.CNT"), Lines({"THE, 3"}));
  }
}

TEST_F(Count, WritesOneUpperCasedEntryPerWord) {
  // ORDER.TXT pins the collation: apostrophe before hyphen before letters, so DON'T, DON-T, DONT.
  // A.B.TXT is cut at its first dot, and its text after \x1a is not counted.
  const struct {
    const char* name;
    std::string text;
    std::string count_name;
    std::string entries;
  } cases[] = {
      {"ONE.TXT", "word", "ONE.CNT", Lines({"WORD, 1"})},
      {"ORDER.TXT", "dont Don't b don-t ab A a\r\n", "ORDER.CNT",
       Lines({"A, 2", "AB, 1", "B, 1", "DON'T, 1", "DON-T, 1", "DONT, 1"})},
      {"NOTES", "'a comment line\r\nx y x\r\n'and the last one", "NOTES.CNT",
       Lines({"X, 2", "Y, 1"})},
      {"A.B.TXT",
       "LF\nline ends\rand CR\r\nend\x1a"
       "after",
       "A.CNT", Lines({"AND, 1", "CR, 1", "END, 1", "ENDS, 1", "LF, 1", "LINE, 1"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(c.name, c.text);
    RecordingHost host(false);
    WordCount result;
    EXPECT_EQ(Run([&] { result = CountWords(c.name, host); }).kind, Outcome::Returned);
    EXPECT_EQ(result.count_name, c.count_name);
    EXPECT_EQ(Get(c.count_name), c.entries);
    // Each entry ends in one newline, so counting newlines counts entries.
    EXPECT_EQ(result.distinct_words,
              static_cast<int16_t>(std::count(c.entries.begin(), c.entries.end(), '\n')));
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST_F(Count, FailuresWriteNoCountFile) {
  std::string most;
  // Breaking after every 500 words keeps lines below the 502 that fail on their own. 20001 words
  // make 40 full lines and one word on the next, where the appended "w" is the 20002nd.
  for (int i = 0; i < 20001; ++i) most += (i % 500 == 499) ? "w\r\n" : "w ";
  const struct {
    const char* what;
    std::string text;
    Outcome outcome;
  } cases[] = {
      {"no words", "1999, 2000.\r\n'words in a comment\r\n", EndedWith(1, "No Words Found\r\n")},
      {"an empty file", "", EndedWith(1, "No Words Found\r\n")},
      {"20002 words", most + "w", FailedWith(kSubscriptOutOfRange)},
      {"502 words on a line", Repeated("w ", 502), FailedWith(kSubscriptOutOfRange)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put("T.TXT", c.text);
    RecordingHost host(false);
    EXPECT_EQ(Run([&] { CountWords("T.TXT", host); }), c.outcome);
    EXPECT_EQ(host.events, std::vector<std::string>{"handler"});
    // Words are read and checked before the count file is opened for writing, so a failure leaves
    // only the input.
    EXPECT_EQ(Names(), std::vector<std::string>{"T.TXT"});
  }
  RecordingHost host(true);
  EXPECT_EQ(Run([&] { CountWords("MISSING.TXT", host); }), FailedWith(kFileNotFound));
  // The handler is installed before the text file is opened, so even a missing file records it.
  EXPECT_EQ(host.events, std::vector<std::string>{"handler"});
}

TEST_F(Count, HoldsTwentyThousandAndOneWords) {
  std::string text;
  // Even i from 0 to 20000 give 10001 times "a", odd ones 10000 times "B".
  for (int i = 0; i < 20001; ++i) text += (i % 2 == 0) ? "a\r\n" : "B\r\n";
  Put("T.TXT", text);
  RecordingHost host(false);
  WordCount result;
  EXPECT_EQ(
      Run([&] { result = CountWords("T.TXT", host); }),
      ReturnedWith("Total Number of Words=  20001 \r\nNumber of Different Words is=  2 \r\n"));
  EXPECT_EQ(Get("T.CNT"), Lines({"A, 10001", "B, 10000"}));
}

}  // namespace
}  // namespace qm::testing
