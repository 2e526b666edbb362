// A fresh directory for each test of the file units, and helpers that put
// bytes into it and take them out again through plain streams or through
// the numbered line files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "text/errors.h"
#include "text/filesystem.h"
#include "text/linefiles.h"

namespace qm {

// The number of the NumberedError that `action` raised; 0 when it raised none.
inline int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const NumberedError& error) {
    return error.number();
  }
  return 0;
}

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
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "qm-linefiles-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }

  void TearDown() override {
    CloseAllFiles();
    testing::FailFileSystemCall(0, 0);
    std::filesystem::remove_all(dir_);
  }

  std::string Path(std::string_view name) const { return dir_ + "/" + std::string(name); }

  void WriteBytes(std::string_view name, std::string_view bytes) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }

  std::string ReadBytes(std::string_view name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The names in the test directory (temporaries would show here), sorted.
  std::vector<std::string> Entries(std::string_view subdirectory = "") const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(subdirectory))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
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

  std::string dir_;
};

}  // namespace qm
