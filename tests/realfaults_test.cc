// Real failures of the file system, without the test seam: the built tools
// run under a file-size limit and with few descriptors, and are given a
// directory where a file belongs, a path through a regular file and an
// output in a missing directory.  Each run's console line, exit status and
// the folder afterwards are checked: files that were there keep their bytes,
// nothing half-written or temporary is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/programs.h"

namespace qm::testing {
namespace {

struct Case {
  const char* name;
  const char* program;
  Files before;
  std::vector<std::string> args;
  Limits limits;
  std::string out;
  int status;
  Files changed;  // written over `before` for the folder afterwards
};

void Check(const Case& c) {
  SCOPED_TRACE(c.name);
  Folder folder;
  folder.Put(c.before);
  const ProgramRun run = RunProgram(c.program, c.args, folder.path(), c.limits);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  Files expected = c.before;
  for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
  EXPECT_EQ(folder.List(), expected);
}

const std::string kBig = FallingEntries(600);  // 8400 bytes, beyond the size limit
constexpr long kSizeLimit = 4096;

TEST(RealFaultsTest, FileSizeLimit) {
  const Case cases[] = {
      {"merge into one of its inputs",
       CNTMERGE_PATH,
       {{"A.CNT", kBig}, {"B.CNT", "X, 1\r\n"}},
       {"A.CNT", "B.CNT", "/A.CNT"},
       {kSizeLimit, -1},
       "Error 61  Ocurred\r\n",
       2,
       {}},
      {"sort: the backup is a hard link, the output does not fit",
       CNTSORT_PATH,
       {{"W.CNT", kBig}},
       {"W.CNT", "/A"},
       {kSizeLimit, -1},
       "Error 61  Ocurred\r\n",
       2,
       {{"W.BNT", kBig}}},
      {"sort of another extension: the backup copy does not fit, nothing is sorted",
       CNTSORT_PATH,
       {{"W.TXT", kBig}},
       {"W.TXT", "/A"},
       {kSizeLimit, -1},
       "Error 61  Ocurred\r\n",
       2,
       {}},
      {"count over an old count file",
       CNTCOUNT_PATH,
       {{"T.TXT", "one two three four five six seven eight nine ten\r\n"}, {"T.CNT", "OLD, 1\r\n"}},
       {"T.TXT"},
       {40, -1},
       "Error 61  Ocurred\r\n",
       2,
       {}},
      {"totals only read",
       CNTSTAT_PATH,
       {{"W.CNT", kBig}},
       {"W.CNT"},
       {kSizeLimit, -1},
       "Total number of words=  600 \r\nNumber of different words=  600 \r\n",
       0,
       {}},
  };
  for (const Case& c : cases) Check(c);
}

// Beside standard input and output only one descriptor is free.  The tools
// hold one file open at a time, so they work, and so does cntsort's backup
// as a hard link to a .CNT file; a backup copy needs two descriptors, and
// its failure stops the sort.
// The sanitizers' run-time needs descriptors of its own (it probes memory
// through a pipe), so this runs in the builds without them.
TEST(RealFaultsTest, OneFreeDescriptor) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
  GTEST_SKIP() << "the sanitizer run-time needs free descriptors of its own";
#endif
  const Case cases[] = {
      {"merge",
       CNTMERGE_PATH,
       {{"A.CNT", "B, 1\r\n"}, {"B.CNT", "A, 2\r\nB, 3\r\n"}},
       {"A.CNT", "B.CNT", "/C.CNT"},
       {-1, 1},
       "",
       0,
       {{"C.CNT", "A, 2 \r\nB, 4 \r\n"}}},
      {"sort, the backup is a hard link",
       CNTSORT_PATH,
       {{"W.CNT", "B, 1\r\nA, 2\r\n"}},
       {"W.CNT", "/A"},
       {-1, 1},
       "",
       0,
       {{"W.BNT", "B, 1\r\nA, 2\r\n"}, {"W.CNT", "A, 2 \r\nB, 1 \r\n"}}},
      {"sort of another extension, the backup copy fails",
       CNTSORT_PATH,
       {{"W.TXT", "B, 1\r\nA, 2\r\n"}},
       {"W.TXT", "/A"},
       {-1, 1},
       "Error 67  Ocurred\r\n",
       2,
       {}},
      {"totals",
       CNTSTAT_PATH,
       {{"W.CNT", "B, 1\r\nA, 2\r\n"}},
       {"w.cnt"},
       {-1, 1},
       "Total number of words=  3 \r\nNumber of different words=  2 \r\n",
       0,
       {}},
      {"count",
       CNTCOUNT_PATH,
       {{"T.TXT", "b a b\r\n"}},
       {"T.TXT"},
       {-1, 1},
       "Total Number of Words=  3 \r\nNumber of Different Words is=  2 \r\n",
       0,
       {{"T.CNT", "A, 1\r\nB, 2\r\n"}}},
  };
  for (const Case& c : cases) Check(c);
}

TEST(RealFaultsTest, WrongKindsOfPath) {
  const Files two = {{"A.CNT", "A, 1\r\n"}, {"B.CNT", "B, 1\r\n"}};
  Files with_dir = two;
  with_dir["D/"] = "";
  const Case cases[] = {
      // A directory where a file to read belongs.
      {"totals of a directory", CNTSTAT_PATH, with_dir, {"D"}, {}, "Error 75  Ocurred\r\n", 2, {}},
      {"sort of a directory",
       CNTSORT_PATH,
       with_dir,
       {"D", "/A"},
       {},
       "Error 75  Ocurred\r\n",
       2,
       {}},
      {"merge of a directory",
       CNTMERGE_PATH,
       with_dir,
       {"A.CNT", "D", "/OUT.CNT"},
       {},
       "Error 75  Ocurred\r\n",
       2,
       {}},
      {"count of a directory", CNTCOUNT_PATH, with_dir, {"D"}, {}, "Error 75  Ocurred\r\n", 2, {}},
      // A directory where the output belongs.
      {"merge into a directory",
       CNTMERGE_PATH,
       with_dir,
       {"A.CNT", "B.CNT", "/D"},
       {},
       "Error 75  Ocurred\r\n",
       2,
       {}},
      // A regular file used as a directory.
      {"totals through a file",
       CNTSTAT_PATH,
       two,
       {"A.CNT/X.CNT"},
       {},
       "Error 76  Ocurred\r\n",
       2,
       {}},
      {"sort through a file",
       CNTSORT_PATH,
       two,
       {"A.CNT/X.CNT", "/F"},
       {},
       "Error 76  Ocurred\r\n",
       2,
       {}},
      {"merge output through a file",
       CNTMERGE_PATH,
       two,
       {"A.CNT", "B.CNT", "/A.CNT/OUT.CNT"},
       {},
       "Error 76  Ocurred\r\n",
       2,
       {}},
      // A directory that does not exist.
      {"merge output in a missing directory",
       CNTMERGE_PATH,
       two,
       {"A.CNT", "B.CNT", "/NODIR/OUT.CNT"},
       {},
       "Error 76  Ocurred\r\n",
       2,
       {}},
      {"count of a text in a missing directory",
       CNTCOUNT_PATH,
       two,
       {"NODIR/T.TXT"},
       {},
       "Error 76  Ocurred\r\n",
       2,
       {}},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace qm::testing
