#include "engine/sort.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "testing/recordinghost.h"

namespace qm::testing {
namespace {

using Sort = ProcedureTest;

// Both programs decide on the backup before their handler is in force and
// sort the same way; the interactive program uses the number of entries.
// The backup of another file is a copy made first; that of the file the
// sort replaces is made at the end, as the old data's own name, so it
// shares its data with no other name.
TEST_F(Sort, BothVariantsKeepTheBackupThenInstallTheHandlerThenSort) {
  const std::string words = Lines({"A, 1", "B, 1", "C, 1", "D, 2"});
  const struct {
    const char* input;
    bool backup_at_install;
  } cases[] = {{"WORDS.CNT", false}, {"WORDS.TXT", true}};
  for (bool interactive : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(interactive ? "interactive " : "tool ") + c.input);
      Put(c.input, words);
      std::filesystem::remove("WORDS.BNT");
      RecordingHost host(interactive);
      bool backup_made = false;
      host.on_install = [&] { backup_made = Get("WORDS.BNT") == words; };
      int16_t entries = 0;
      EXPECT_EQ(Run([&] { entries = SortCountFile(c.input, host); }), ReturnedWith());
      EXPECT_EQ(entries, 4);
      EXPECT_EQ(backup_made, c.backup_at_install);
      EXPECT_EQ(host.events, std::vector<std::string>{"handler"});
      EXPECT_EQ(Get("WORDS.CNT"), Lines({"D, 2 ", "A, 1 ", "C, 1 ", "B, 1 "}));
      EXPECT_EQ(Get("WORDS.BNT"), words);
      struct stat backup;
      ASSERT_EQ(stat("WORDS.BNT", &backup), 0);
      EXPECT_EQ(backup.st_nlink, 1u);
    }
  }
}

// An empty name ends the program before the handler is installed. A missing file passes the backup
// step without an error and fails when it is opened, by which time "handler" has been recorded.
// Neither may leave a ".BNT" or ".CNT" file behind.
TEST_F(Sort, EndsOrFailsWithTheHandlerInForceOnlyAfterTheNameCheck) {
  const struct {
    const char* request;
    Outcome outcome;
    std::vector<std::string> events;
  } cases[] = {
      {"", EndedWith(1, "No FileName Present on Command Line.\r\n"), {}},
      {"MISSING.CNT /A", FailedWith(kFileNotFound), {"handler"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    RecordingHost host(false);
    EXPECT_EQ(Run([&] { SortCountFile(c.request, host); }), c.outcome);
    EXPECT_EQ(host.events, c.events);
    EXPECT_EQ(Names(), std::vector<std::string>{});
  }
}

// A backup that cannot be made stops the sort with its error, once the
// handler is in force, in both programs; the input is not read.  A missing
// input is left to its open, which reports it.
TEST_F(Sort, AFailedBackupStopsTheSortOnceTheHandlerIsInForce) {
  const std::string words = Lines({"B, 1", "A, 2"});
  const struct {
    const char* name;
    // Called again for every variant, because the folder is emptied after each case.
    std::function<void()> prepare;
    Outcome outcome;
  } cases[] = {
      {"a folder of the backup's name",
       [&] {
         Put("W.CNT", words);
         std::filesystem::create_directory("W.BNT");
       },
       FailedWith(kAccessDenied)},
      {"a pipe as the input", [] { ASSERT_EQ(mkfifo("W.CNT", 0644), 0); },
       FailedWith(kAccessDenied)},
      {"a missing input", [] {}, FailedWith(kFileNotFound)},
  };
  for (bool interactive : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(interactive ? "interactive: " : "tool: ") + c.name);
      c.prepare();
      RecordingHost host(interactive);
      EXPECT_EQ(Run([&] { SortCountFile("W.CNT /A", host); }), c.outcome);
      EXPECT_EQ(host.events, std::vector<std::string>{"handler"});
      // Handles the case where the backup's name is a folder, and does nothing when there is no
      // such entry.
      std::filesystem::remove_all("W.BNT");
      // Only the first case has text to compare; the others have a pipe or nothing under this
      // name.
      if (std::filesystem::is_regular_file("W.CNT")) {
        EXPECT_EQ(Get("W.CNT"), words);
      }
      std::filesystem::remove("W.CNT");
      EXPECT_EQ(Names(), std::vector<std::string>{});
    }
  }
}

TEST_F(Sort, TableBound) {
  const struct {
    int entries;
    Outcome outcome;
  } cases[] = {
      {20001, ReturnedWith()},
      {20002, FailedWith(kSubscriptOutOfRange)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entries);
    // Reversed, so that the alphabetic sort has work to do.
    const std::string entries = NumberedEntries(c.entries);
    std::string reversed;
    // Takes whole lines from the back, which works because every entry is exactly 11 bytes: the
    // length is a multiple of 11, so end reaches 0 and does not step past it.
    for (size_t end = entries.size(); end > 0; end -= 11) reversed += entries.substr(end - 11, 11);
    Put("W.CNT", reversed);
    RecordingHost host(false);
    int16_t written = 0;
    EXPECT_EQ(Run([&] { written = SortCountFile("W.CNT /A", host); }), c.outcome);
    // Holds for the failing case too, since the backup is made before the entries are read.
    EXPECT_EQ(Get("W.BNT"), reversed);
    if (c.outcome.kind == Outcome::Returned) {
      EXPECT_EQ(written, c.entries);
      const std::string sorted = Get("W.CNT");
      // The output has 12 bytes an entry, one more than the input, for the blank written after
      // each count.
      ASSERT_EQ(sorted.size(), static_cast<size_t>(c.entries) * 12);
      EXPECT_EQ(sorted.substr(0, 24), "W00000, 1 \r\nW00001, 1 \r\n");
    } else {
      // The entry beyond the bound stops the reading, before the output is opened, so the input
      // keeps its unsorted text.
      EXPECT_EQ(Get("W.CNT"), reversed);
    }
  }
}

}  // namespace
}  // namespace qm::testing
