// What the tests of the tools and of the programs' robustness share: fresh
// folders, running a built program in one and looking at what it left
// there, and the tables of cases with readable names.  The scratch folder,
// ReadFile, Lines and the rest of testing/testing.h come with it.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/testing.h"

namespace qm::testing {

// Relative path ("sub/A.CNT"; a folder as "sub/") to the exact bytes of the file.
using Files = std::map<std::string, std::string>;

// A fresh empty folder, removed with everything in it at the end.
class Folder : public ScratchFolder {
 public:
  Folder() : ScratchFolder("qm-tool") {}

  void Put(const Files& files) const;  // a name ending in "/" makes a folder
  Files List() const;                  // every file and folder below path()
};

// Limits a run is held to.
struct Limits {
  long file_size = -1;        // RLIMIT_FSIZE in bytes (SIGXFSZ at its default); -1: none
  int free_descriptors = -1;  // descriptors left beside 0, 1 and 2; -1: no limit
};

struct ProgramRun {
  int status = -1;     // exit status, or -signal when a signal ended it
  std::string out;     // everything written to standard output
  long peak_kib = 0;   // peak resident memory of the program
  double seconds = 0;  // wall-clock time of the run
};

// Runs `program` with `args` in `folder` under `limits`, standard input
// empty and no other descriptor open.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits = {});

// A case of a table: the folder before, the command line, and what must
// come of it.  The folder afterwards holds exactly `before` with `changed`
// written over it.
struct ToolCase {
  const char* name;
  Files before;
  std::vector<std::string> args;
  std::string out;
  int status;
  Files changed;
};

// Runs the case in a fresh folder and checks output, status and files.
void CheckToolCase(const std::string& program, const ToolCase& c);

// A case is printed by its name.
void PrintTo(const ToolCase& c, std::ostream* out);

// `text` as a test name: each run of characters other than letters and
// digits becomes one "_".
std::string CaseName(std::string_view text);

// Names each case of a TEST_P table after its `name` member.
struct NameOfCase {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.name);
  }
};

// n entries "Wnnnnn, 1" in falling order of their words.
std::string FallingEntries(int n);

}  // namespace qm::testing
