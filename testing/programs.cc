/*
 * Lays out a folder from a map of names to bytes, runs a program in it and reads the folder back
 * into the same kind of map, so one comparison catches changed, missing and leftover files alike.
 * The expected map is the folder before the run with the changes laid over it.
 */
#include "testing/programs.h"

#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

namespace qm::testing {

namespace stdfs = std::filesystem;

void Folder::Put(const Files& files) const {
  for (const auto& [name, bytes] : files) {
    const stdfs::path target = stdfs::path(path()) / name;
    if (!name.empty() && name.back() == '/') {
      stdfs::create_directories(target);
      continue;
    }
    stdfs::create_directories(target.parent_path());
    WriteFile(target.string(), bytes);
  }
}

Files Folder::List() const {
  Files files;
  for (const stdfs::directory_entry& entry : stdfs::recursive_directory_iterator(path())) {
    std::string name = stdfs::relative(entry.path(), path()).generic_string();
    if (entry.is_directory()) {
      // A folder is an entry of its own with empty bytes, so a case that puts sub/A.CNT must list
      // sub/ too, or the comparison finds one entry too many.
      files[name + "/"] = "";
    } else {
      files[name] = ReadFile(entry.path().string());
    }
  }
  return files;
}

void CheckToolCase(const std::string& program, const ToolCase& c) {
  SCOPED_TRACE(c.name);
  Folder folder;
  folder.Put(c.before);
  const ProgramRun run = RunProgram(program, c.args, folder.path(), c.limits);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  Files expected = c.before;
  for (const auto& [name, bytes] : c.changed) expected[name] = bytes;
  EXPECT_EQ(folder.List(), expected);
}

void PrintTo(const ToolCase& c, std::ostream* out) {
  *out << c.name;
}

std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += c;
    } else if (name.empty() || name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

std::string FallingEntries(int n) {
  std::string bytes;
  for (int i = n; i > 0; --i) {
    const std::string number = std::to_string(i);
    // Zeros pad the number to five digits, 42 becoming W00042; n must stay below 100000, since a
    // longer number would wrap the unsigned 5 - number.size().
    bytes.append("W").append(5 - number.size(), '0').append(number).append(", 1\r\n");
  }
  return bytes;
}

}  // namespace qm::testing
