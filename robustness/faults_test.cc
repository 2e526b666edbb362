// Failing file-system calls, one at a time: each workload of the tools runs
// in-process, as its program runs it, once cleanly to count the calls it
// makes and then once for every k from 1 to that count with call k failing.
// Whatever call fails, the run must end with the error line of the mapped
// number and status 2, every file that was there before must hold its old
// bytes, and no temporary may be left in the folder.  cntsort's backup, made
// before its input is read, may then be whole, absent or the old one, never
// partial.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/count.h"
#include "engine/merge.h"
#include "engine/requests.h"
#include "engine/sort.h"
#include "engine/totals.h"
#include "text/errors.h"
#include "text/filesystem.h"
#include "text/linefiles.h"
#include "tools/common/conventions.h"
#include "tools/common/toolhost.h"

namespace qm {
namespace {

namespace stdfs = std::filesystem;
using Files = std::map<std::string, std::string>;

// The tools' bodies, as their main() functions give them to RunTool.
void MergeBody(std::string_view request) {
  ToolHost host;
  MergeCountFiles(request, host);
}
void SortBody(std::string_view request) {
  ToolHost host;
  SortCountFile(request, host);
}
void TotalsBody(std::string_view request) {
  ToolHost host;
  CountFileTotals(request, host);
}
void CountBody(std::string_view request) {
  const FileAndOption split = SplitFileAndOption(request);
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");
  ToolHost host;
  CountWords(split.file, 0, host);
}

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
  void (*body)(std::string_view request);
  std::vector<std::string> args;
  Files before;
  const char* backup;  // the backup's name, or nullptr
};

// A fresh folder made the current directory for one run.
class Workspace {
 public:
  explicit Workspace(const Files& files) {
    std::string pattern = (stdfs::temp_directory_path() / "qm-faults-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
    previous_ = stdfs::current_path();
    for (const auto& [name, bytes] : files)
      std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
    stdfs::current_path(path_);
  }
  ~Workspace() {
    stdfs::current_path(previous_);
    std::error_code ignored;
    stdfs::remove_all(path_, ignored);
  }
  Files List() const {
    Files files;
    for (const auto& entry : stdfs::directory_iterator(path_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      files[entry.path().filename().string()] = bytes.str();
    }
    return files;
  }

 private:
  std::string path_;
  stdfs::path previous_;
};

struct Outcome {
  int status = -1;
  std::string out;
  int calls = 0;  // file-system calls made
  Files after;
};

// Runs the workload in a fresh folder with call `k` failing (k = 0: none).
Outcome RunWorkload(const Workload& w, int k, int error_number) {
  Workspace workspace(w.before);
  std::vector<const char*> argv{w.program};
  for (const std::string& arg : w.args) argv.push_back(arg.c_str());
  Outcome run;
  FlushConsole();
  ::testing::internal::CaptureStdout();
  qm::testing::FailFileSystemCall(k, error_number);
  run.status = RunTool(w.program, static_cast<int>(argv.size()), argv.data(), w.body);
  run.calls = qm::testing::FileSystemCallCount();
  qm::testing::FailFileSystemCall(0, 0);
  FlushConsole();
  run.out = ::testing::internal::GetCapturedStdout();
  InstallErrorHandler(nullptr);
  run.after = workspace.List();
  return run;
}

const Workload kWorkloads[] = {
    {"merge into one of its inputs",
     "cntmerge",
     MergeBody,
     {"A.CNT", "B.CNT", "/A.CNT"},
     {{"A.CNT", ManyEntries(4000, 1)}, {"B.CNT", ManyEntries(3000, 2)}},
     nullptr},
    {"merge into an existing other file",
     "cntmerge",
     MergeBody,
     {"A.CNT", "b.cnt", "/c.cnt"},
     {{"A.CNT", ManyEntries(3000, 3)}, {"B.CNT", ManyEntries(3000, 4)}, {"C.CNT", "OLD, 1\r\n"}},
     nullptr},
    {"sort alphabetically, no backup yet",
     "cntsort",
     SortBody,
     {"W.CNT", "/A"},
     {{"W.CNT", ManyEntries(3000, 5)}},
     "W.BNT"},
    {"sort by frequency over an old backup",
     "cntsort",
     SortBody,
     {"W.CNT", "/F"},
     {{"W.CNT", ManyEntries(3000, 6)}, {"W.BNT", "OLD, 1\r\n"}},
     "W.BNT"},
    {"sort another file: the backup is a copy",
     "cntsort",
     SortBody,
     {"W.TXT", "/F"},
     {{"W.TXT", ManyEntries(3000, 8)}, {"W.BNT", "OLD, 1\r\n"}},
     "W.BNT"},
    {"totals", "cntstat", TotalsBody, {"W.CNT"}, {{"W.CNT", ManyEntries(6000, 7, 2)}}, nullptr},
    {"count over an old count file",
     "cntcount",
     CountBody,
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
    InstallErrorHandler(nullptr);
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
      Files expected = w.before;
      if (w.backup != nullptr) expected.erase(w.backup);
      EXPECT_EQ(run.status, kStatusError);
      EXPECT_EQ(run.out, fault.line);
      EXPECT_EQ(after, expected);  // same names (no temporary) and same bytes
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Workloads, FaultsTest, ::testing::ValuesIn(kWorkloads),
                         [](const ::testing::TestParamInfo<Workload>& param) {
                           std::string name = param.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace qm
