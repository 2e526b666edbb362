// Sorted runs: written to files that have no name, read back whole or in
// parts from their marks, merged down to a few; a folder that cannot take
// them is one failure naming it.

#include "tools/cntwords/runs.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/filesystem.h"
#include "testing/testing.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {
namespace {

// Entries in order, the words long enough that a run has many marks; one
// word larger than a read.
std::vector<Entry> ManyEntries() {
  // The numbers 100000 to 119999 all have six digits, so the words are made in alphabetical order,
  // as a run needs them.
  std::vector<Entry> entries;
  for (int i = 0; i < 20000; ++i) {
    // Appended, not added up: GCC 12 warns wrongly of overlapping copies.
    std::string word = "W";
    word.append(std::to_string(100000 + i)).append(40, 'X');
    // The digits settle the order before any Y is compared, so the 600 KiB word still sorts
    // between W106999 and W107001.
    if (i == 7000) word += std::string(600 << 10, 'Y');
    entries.push_back({word, static_cast<uint64_t>(i % 7 + 1)});
  }
  return entries;
}

RunFile Written(const std::vector<Entry>& entries, TemporaryFolder& folder) {
  RunWriter writer(folder);
  for (const Entry& e : entries) writer.Add(e.word, e.count);
  return writer.Finish();
}

// Joins the parts in turn, so the result equals the whole only if no entry is lost, doubled or
// misplaced where two parts meet.
std::vector<Entry> InParts(EntrySource& source, size_t n) {
  std::vector<Entry> all;
  for (const auto& part : source.SplitAt(source.Samples(n))) {
    for (Entry& e : CollectEntries(*part)) all.push_back(std::move(e));
  }
  return all;
}

TEST(RunsTest, ReadBackWholeAgainAndInParts) {
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed files" : "hidden names removed at once");
    testing::RefuseUnnamedFiles(!unnamed);
    const testing::ScratchFolder scratch;
    TemporaryFolder folder(scratch.path());
    const std::vector<Entry> entries = ManyEntries();
    const RunFile run = Written(entries, folder);
    // The run is still open here, yet its file has no name left in the folder.
    EXPECT_EQ(scratch.Entries(), std::vector<std::string>{});
    // The words of 47 bytes alone make 20000 * 47 = 940000 bytes, about 14 stretches of 64 KiB.
    EXPECT_GT(run.marks().size(), 10u);
    EXPECT_EQ(CollectEntries(*RunEntries(run, folder, Order::kAlpha)), entries);
    // A second source on the same descriptor must start from the first entry again, whatever the
    // one before it has read.
    EXPECT_EQ(CollectEntries(*RunEntries(run, folder, Order::kAlpha)), entries);
    // At a mark about every 64 KiB, a run of some 1.5 MB has far fewer than 100 to split at.
    for (size_t n : {1u, 7u, 100u}) {
      const std::unique_ptr<EntrySource> source = RunEntries(run, folder, Order::kAlpha);
      ASSERT_TRUE(source->CanSplit());
      EXPECT_EQ(InParts(*source, n), entries) << n << " parts";
    }
  }
  // The last pass left unnamed files refused; the tests after this one are to have them again.
  testing::RefuseUnnamedFiles(false);
}

TEST(RunsTest, ManyRunsMergeDownToAFew) {
  const testing::ScratchFolder scratch;
  TemporaryFolder folder(scratch.path());
  std::vector<RunFile> runs;
  std::vector<Entry> expected;
  for (int r = 0; r < 40; ++r) {
    std::vector<Entry> entries;
    // Runs overlap, so equal words meet in the merges: W1003 is in runs 0, 1 and 3, but not in run
    // 2, which goes from 2 to 5.
    for (int i = r; i < 400; i += 1 + r % 3) {
      entries.push_back({std::string("W").append(std::to_string(1000 + i)), 1});
    }
    runs.push_back(Written(entries, folder));
  }
  std::vector<std::unique_ptr<EntrySource>> all;
  for (const RunFile& run : runs) all.push_back(RunEntries(run, folder, Order::kAlpha));
  // One merge of all 40 runs gives the reference, read before ReduceRuns closes the runs it
  // merges.
  expected = CollectEntries(*MergedEntries(std::move(all), Order::kAlpha));
  ReduceRuns(runs, Order::kAlpha, 6, folder);
  EXPECT_LE(runs.size(), 6u);
  std::vector<std::unique_ptr<EntrySource>> reduced;
  for (const RunFile& run : runs) reduced.push_back(RunEntries(run, folder, Order::kAlpha));
  EXPECT_EQ(CollectEntries(*MergedEntries(std::move(reduced), Order::kAlpha)), expected);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{});
}

TEST(RunsTest, AFolderThatTakesNoFilesIsNamed) {
  const testing::ScratchFolder scratch;
  testing::WriteFile(scratch.Path("file"), "x");
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {scratch.Path("missing"), scratch.Path("missing") + ": No such file or directory"},
      {scratch.Path("file"), scratch.Path("file") + ": Not a directory"},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder(c.path);
    try {
      // The constructor only takes the path; the folder is first opened here, so the failure
      // belongs inside the try.
      folder.Check();
      ADD_FAILURE() << "taken: " << c.path;
    } catch (const MessageError& error) {
      EXPECT_EQ(error.reason(), c.reason);
    }
  }
  // Null and empty both count as not given, and the option wins over TMPDIR.
  EXPECT_EQ(TemporaryFolder::PathFor("", nullptr), "/tmp");
  EXPECT_EQ(TemporaryFolder::PathFor("", ""), "/tmp");
  EXPECT_EQ(TemporaryFolder::PathFor("", "/var/tmp"), "/var/tmp");
  EXPECT_EQ(TemporaryFolder::PathFor("D", "/var/tmp"), "D");
}

}  // namespace
}  // namespace qm::words
