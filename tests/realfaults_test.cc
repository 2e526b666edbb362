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

// A tool and a case of its table.
struct Case {
  const char* program;
  ToolCase c;
};

const std::string kBig = FallingEntries(600);  // 8400 bytes, beyond the size limit
constexpr Limits kSizeLimit{.file_size = 4096};
const char kError61[] = "Error 61  Ocurred\r\n";
const char kError75[] = "Error 75  Ocurred\r\n";
const char kError76[] = "Error 76  Ocurred\r\n";

TEST(RealFaultsTest, FileSizeLimit) {
  const Case cases[] = {
      {CNTMERGE_PATH,
       {"merge into one of its inputs",
        {{"A.CNT", kBig}, {"B.CNT", "X, 1\r\n"}},
        {"A.CNT", "B.CNT", "/A.CNT"},
        kError61,
        2,
        {},
        kSizeLimit}},
      {CNTSORT_PATH,
       {"sort: the output does not fit, nor does a copy for the backup",
        {{"W.CNT", kBig}},
        {"W.CNT", "/A"},
        kError61,
        2,
        {},
        kSizeLimit}},
      {CNTSORT_PATH,
       {"sort of another extension: the backup copy does not fit, nothing is sorted",
        {{"W.TXT", kBig}},
        {"W.TXT", "/A"},
        kError61,
        2,
        {},
        kSizeLimit}},
      {CNTCOUNT_PATH,
       {"count over an old count file",
        {{"T.TXT", "one two three four five six seven eight nine ten\r\n"},
         {"T.CNT", "OLD, 1\r\n"}},
        {"T.TXT"},
        kError61,
        2,
        {},
        {.file_size = 40}}},
      {CNTSTAT_PATH,
       {"totals only read",
        {{"W.CNT", kBig}},
        {"W.CNT"},
        "Total number of words=  600 \r\nNumber of different words=  600 \r\n",
        0,
        {},
        kSizeLimit}},
  };
  for (const Case& row : cases) CheckToolCase(row.program, row.c);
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
      {CNTMERGE_PATH,
       {"merge",
        {{"A.CNT", "B, 1\r\n"}, {"B.CNT", "A, 2\r\nB, 3\r\n"}},
        {"A.CNT", "B.CNT", "/C.CNT"},
        "",
        0,
        {{"C.CNT", "A, 2 \r\nB, 4 \r\n"}}}},
      {CNTSORT_PATH,
       {"sort, the backup is a hard link",
        {{"W.CNT", "B, 1\r\nA, 2\r\n"}},
        {"W.CNT", "/A"},
        "",
        0,
        {{"W.BNT", "B, 1\r\nA, 2\r\n"}, {"W.CNT", "A, 2 \r\nB, 1 \r\n"}}}},
      {CNTSORT_PATH,
       {"sort of another extension, the backup copy fails",
        {{"W.TXT", "B, 1\r\nA, 2\r\n"}},
        {"W.TXT", "/A"},
        "Error 67  Ocurred\r\n",
        2,
        {}}},
      {CNTSTAT_PATH,
       {"totals",
        {{"W.CNT", "B, 1\r\nA, 2\r\n"}},
        {"w.cnt"},
        "Total number of words=  3 \r\nNumber of different words=  2 \r\n",
        0,
        {}}},
      {CNTCOUNT_PATH,
       {"count",
        {{"T.TXT", "b a b\r\n"}},
        {"T.TXT"},
        "Total Number of Words=  3 \r\nNumber of Different Words is=  2 \r\n",
        0,
        {{"T.CNT", "A, 1\r\nB, 2\r\n"}}}},
  };
  for (Case row : cases) {
    row.c.limits.free_descriptors = 1;
    CheckToolCase(row.program, row.c);
  }
}

TEST(RealFaultsTest, WrongKindsOfPath) {
  const Files two = {{"A.CNT", "A, 1\r\n"}, {"B.CNT", "B, 1\r\n"}};
  Files with_dir = two;
  with_dir["D/"] = "";
  const Case cases[] = {
      // A directory where a file to read belongs.
      {CNTSTAT_PATH, {"totals of a directory", with_dir, {"D"}, kError75, 2, {}}},
      {CNTSORT_PATH, {"sort of a directory", with_dir, {"D", "/A"}, kError75, 2, {}}},
      {CNTMERGE_PATH,
       {"merge of a directory", with_dir, {"A.CNT", "D", "/OUT.CNT"}, kError75, 2, {}}},
      {CNTCOUNT_PATH, {"count of a directory", with_dir, {"D"}, kError75, 2, {}}},
      // A directory where the output belongs.
      {CNTMERGE_PATH,
       {"merge into a directory", with_dir, {"A.CNT", "B.CNT", "/D"}, kError75, 2, {}}},
      // A regular file used as a directory.
      {CNTSTAT_PATH, {"totals through a file", two, {"A.CNT/X.CNT"}, kError76, 2, {}}},
      {CNTSORT_PATH, {"sort through a file", two, {"A.CNT/X.CNT", "/F"}, kError76, 2, {}}},
      {CNTMERGE_PATH,
       {"merge output through a file", two, {"A.CNT", "B.CNT", "/A.CNT/OUT.CNT"}, kError76, 2, {}}},
      // A directory that does not exist.
      {CNTMERGE_PATH,
       {"merge output in a missing directory",
        two,
        {"A.CNT", "B.CNT", "/NODIR/OUT.CNT"},
        kError76,
        2,
        {}}},
      {CNTCOUNT_PATH,
       {"count of a text in a missing directory", two, {"NODIR/T.TXT"}, kError76, 2, {}}},
  };
  for (const Case& row : cases) CheckToolCase(row.program, row.c);
}

}  // namespace
}  // namespace qm::testing
