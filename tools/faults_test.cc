// Failing file-system calls, one at a time: each workload of the tools runs
// in-process, as its program runs it, once cleanly to count the calls it
// makes and then once for every k from 1 to that count with call k failing.
// Whatever call fails, the run must end with the error line of the mapped
// number and status 2, every file that was there before must hold its old
// bytes (but after the last two calls, the synchronisation of the folder
// once the new file is in place), and no temporary may be left in the
// folder.
// cntsort's backup may then be whole, absent or the old one, never partial.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "run/runmain.h"
#include "testing/programs.h"
#include "tools/cntcount/cntcount.h"
#include "tools/cntmerge/cntmerge.h"
#include "tools/cntsort/cntsort.h"
#include "tools/cntstat/cntstat.h"
#include "tools/common/usage.h"

namespace qm {
namespace {

using qm::testing::Files;

// n entries with long words, so that a few thousand fill several read
// blocks and several writes of the output; counts 1 to `top`.
std::string ManyEntries(int n, int seed, int top = 5) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    const int key = (i * 7919 + seed) % n;
    bytes += "Word-of-some-length-" + std::to_string(key) + ", " +
             std::to_string(1 + (i + seed) % top) + "\r\n";
  }
  return bytes;
}

std::string ManyWords(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    text += (i % 3 == 0 ? "Alpha" : "beta") + std::string(1, static_cast<char>('a' + i % 26));
    text += i % 10 == 9 ? "\r\n" : " ";
  }
  return text;
}

struct Workload {
  const char* name;
  const char* program;
  int (*body)(std::string_view command_tail);
  std::vector<std::string> args;
  Files before;
  const char* backup;  // the backup's name, or nullptr
};

// ctest names a case by its name; a failure shows the command line too.
void PrintTo(const Workload& w, std::ostream* out) {
  *out << w.name << ": " << w.program;
  for (const std::string& arg : w.args) *out << " " << arg;
}

struct Outcome {
  int status = -1;
  std::string out;
  int calls = 0;  // file-system calls made
  Files after;
};

// Runs the workload in a fresh folder with call `k` failing (k = 0: none).
Outcome RunWorkload(const Workload& w, int k, int error_number) {
  const qm::testing::Folder folder;
  folder.Put(w.before);
  const qm::testing::CurrentFolder in_folder(folder.path());
  std::vector<const char*> argv{w.program};
  for (const std::string& arg : w.args) argv.push_back(arg.c_str());
  Outcome run;
  FlushConsole();
  ::testing::internal::CaptureStdout();
  qm::testing::FailFileSystemCall(k, error_number);
  run.status = RunMain(*ToolTable(w.program), static_cast<int>(argv.size()), argv.data(), w.body);
  run.calls = qm::testing::FileSystemCallCount();
  qm::testing::FailFileSystemCall(0, 0);
  FlushConsole();
  run.out = ::testing::internal::GetCapturedStdout();
  run.after = folder.List();
  return run;
}

const Workload kWorkloads[] = {
    {"merge into one of its inputs",
     "cntmerge",
     RunCntmerge,
     {"A.CNT", "B.CNT", "/A.CNT"},
     {{"A.CNT", ManyEntries(4000, 1)}, {"B.CNT", ManyEntries(3000, 2)}},
     nullptr},
    {"merge into an existing other file",
     "cntmerge",
     RunCntmerge,
     {"A.CNT", "b.cnt", "/c.cnt"},
     {{"A.CNT", ManyEntries(3000, 3)}, {"B.CNT", ManyEntries(3000, 4)}, {"C.CNT", "OLD, 1\r\n"}},
     nullptr},
    {"sort alphabetically, no backup yet",
     "cntsort",
     RunCntsort,
     {"W.CNT", "/A"},
     {{"W.CNT", ManyEntries(3000, 5)}},
     "W.BNT"},
    {"sort by frequency over an old backup",
     "cntsort",
     RunCntsort,
     {"W.CNT", "/F"},
     {{"W.CNT", ManyEntries(3000, 6)}, {"W.BNT", "OLD, 1\r\n"}},
     "W.BNT"},
    {"sort another file: the backup is a copy",
     "cntsort",
     RunCntsort,
     {"W.TXT", "/F"},
     {{"W.TXT", ManyEntries(3000, 8)}, {"W.BNT", "OLD, 1\r\n"}},
     "W.BNT"},
    {"totals", "cntstat", RunCntstat, {"W.CNT"}, {{"W.CNT", ManyEntries(6000, 7, 2)}}, nullptr},
    {"count over an old count file",
     "cntcount",
     RunCntcount,
     {"T.TXT"},
     {{"T.TXT", ManyWords(12000)}, {"T.CNT", "OLD, 1\r\n"}},
     nullptr},
};

struct Fault {
  int error;  // errno of the failing call
  const char* line;
};
const Fault kFaults[] = {
    {EIO, "Error 57  Ocurred\r\n"},
    {ENOSPC, "Error 61  Ocurred\r\n"},
    {EMFILE, "Error 67  Ocurred\r\n"},
};

class FaultsTest : public ::testing::TestWithParam<Workload> {
 protected:
  void TearDown() override {
    qm::testing::FailFileSystemCall(0, 0);
    CloseAllFiles();
  }
};

TEST_P(FaultsTest, EveryFailingCallLeavesTheFilesAsTheyWere) {
  const Workload& w = GetParam();
  const Outcome clean = RunWorkload(w, 0, 0);
  ASSERT_EQ(clean.status, kStatusSuccess) << clean.out;
  ASSERT_GT(clean.calls, 3);
  RecordProperty("calls", clean.calls);
  if (w.backup != nullptr) {
    ASSERT_EQ(clean.after.at(w.backup), w.before.at(w.args[0]));
  }

  for (const Fault& fault : kFaults) {
    for (int k = 1; k <= clean.calls; ++k) {
      SCOPED_TRACE("call " + std::to_string(k) + " of " + std::to_string(clean.calls) +
                   " failing with errno " + std::to_string(fault.error));
      const Outcome run = RunWorkload(w, k, fault.error);
      Files after = run.after;
      if (w.backup != nullptr) {
        // The backup may be whole, absent, or still the old one; never partial.
        const auto backup = after.find(w.backup);
        const auto old = w.before.find(w.backup);
        if (backup != after.end()) {
          const bool whole = backup->second == w.before.at(w.args[0]);
          const bool unchanged = old != w.before.end() && backup->second == old->second;
          EXPECT_TRUE(whole || unchanged) << "partial backup";
          after.erase(backup);
        }
      }
      // The last two calls open and synchronise the folder once the new file
      // is in its place: their failure is reported all the same, over the
      // new files.
      Files expected = k >= clean.calls - 1 ? clean.after : w.before;
      if (w.backup != nullptr) expected.erase(w.backup);
      EXPECT_EQ(run.status, kStatusError);
      EXPECT_EQ(run.out, fault.line);
      EXPECT_EQ(after, expected);  // same names (no temporary) and same bytes
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Workloads, FaultsTest, ::testing::ValuesIn(kWorkloads),
                         qm::testing::NameOfCase());

}  // namespace
}  // namespace qm
