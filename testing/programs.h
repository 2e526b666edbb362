// What the tests of the tools and of the programs' robustness share: fresh
// folders, running a built program in one and looking at what it left
// there, and the tables of cases with readable names.  The runner of
// testing/process.h, the scratch folder, ReadFile, Lines and the rest of
// testing/testing.h come with it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "testing/process.h"
#include "testing/testing.h"

namespace qm::testing {

// A fresh empty folder, removed with everything in it at the end.
class Folder : public ScratchFolder {
 public:
  Folder() : ScratchFolder("qm-tool") {}

  void Put(const Files& files) const;  // a name ending in "/" makes a folder
  Files List() const;                  // every file and folder below path()
};

// A case of a table: the folder before, the command line and its limits,
// and what must come of it.  The folder afterwards holds exactly `before`
// with `changed` written over it.
struct ToolCase {
  const char* name;
  Files before;
  std::vector<std::string> args;
  std::string out;
  int status;
  Files changed;
  Limits limits = {};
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
