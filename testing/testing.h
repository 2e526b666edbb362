// What the tests of every layer share: the files of a folder as a map, a
// scratch folder made fresh and removed at the end, a folder made current
// for a while, the number of the error an action raises, a file's bytes
// written and read back, lines joined or split, and the environment a
// started program is given.  Tests link qm_testing for these.  They go
// through plain streams, never the numbered line files, so they see a file
// as another program would.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// Relative path ("sub/A.CNT"; a folder as "sub/") to the exact bytes of the file.
using Files = std::map<std::string, std::string>;

// A fresh empty folder under the system's temporary folder, named
// "<prefix>-XXXXXX", removed with everything in it when the object goes.
// The constructor throws std::runtime_error when no folder can be made; a
// test or fixture that makes one then fails with that message.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view prefix = "qm-test");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder's absolute path, without a final "/".
  const std::string& path() const { return path_; }

  // path() + "/" + name: a path inside the folder.
  std::string Path(std::string_view name) const;

  // The names in the folder, or in its subfolder `subfolder`, sorted; a
  // temporary file left behind shows here.
  std::vector<std::string> Entries(std::string_view subfolder = "") const;

 private:
  std::string path_;
};

// Makes `path` the current directory for the object's lifetime, then
// returns to the one before.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::string previous_;
};

// The number of the NumberedError that `action` raises; 0 when it raises
// none.  Any other exception passes through.
int ErrorOf(const std::function<void()>& action);

// The exact bytes of the file at `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// Makes the file at `path` hold exactly `bytes`, replacing what it held.
// Throws std::runtime_error when the file cannot be written.
void WriteFile(const std::string& path, std::string_view bytes);

// The lines joined, each ended by CR LF, as the programs write them.
std::string Lines(const std::vector<std::string>& lines);

// The lines of `text`, each without its "\n"; a last line without one
// counts too, and an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// This process's environment as "NAME=VALUE" entries, without QLM_*,
// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM: a program started with it
// finds neither a script nor a desktop unless the test adds one.
std::vector<std::string> ChildEnvironment();

}  // namespace qm::testing
