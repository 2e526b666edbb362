// A fresh directory for each test of the file units, and helpers that put
// bytes into it and take them out again through plain streams or through
// the numbered line files.  Built on the shared helpers of testing/testing.h.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "testing/testing.h"

namespace qm {

using testing::ErrorOf;

// A relative path of `size` characters, through directories that do not
// exist, no name in it longer than 201 characters.
inline std::string LongPath(size_t size) {
  std::string path;
  while (path.size() + 201 < size) path += std::string(200, 'd') + "/";
  path += std::string(size - path.size(), 'f');
  return path;
}

class FileFolderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CloseAllFiles();
    testing::FailFileSystemCall(0, 0);
    // The folder itself goes with the fixture.
  }

  std::string Path(std::string_view name) const { return folder_.Path(name); }

  void WriteBytes(std::string_view name, std::string_view bytes) const {
    testing::WriteFile(Path(name), bytes);
  }

  std::string ReadBytes(std::string_view name) const { return testing::ReadFile(Path(name)); }

  // The names in the test directory (temporaries would show here), sorted.
  std::vector<std::string> Entries(std::string_view subdirectory = "") const {
    return folder_.Entries(subdirectory);
  }

  // The lines a reader takes from `name`: ReadLine while AtEndOfData is false.
  std::vector<std::string> ReadLines(std::string_view name) {
    std::vector<std::string> lines;
    OpenFile(1, Path(name), FileMode::Reading);
    std::string line;
    while (!AtEndOfData(1)) {
      ReadLine(1, line);
      lines.push_back(line);
    }
    CloseFile(1);
    return lines;
  }

  // Writes `text` to `name` through file 1.
  void WriteText(std::string_view name, std::string_view text) {
    OpenFile(1, Path(name), FileMode::Writing);
    PrintText(1, text);
    CloseFile(1);
  }

  testing::ScratchFolder folder_{"qm-linefiles"};
  std::string dir_ = folder_.path();
};

}  // namespace qm
