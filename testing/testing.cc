/*
 * Gives tests temporary surroundings and plain access to files and text. The two folder classes
 * undo their work in their destructors, so a CurrentFolder inside a ScratchFolder should be
 * destroyed first. Writing reports failure by an exception, while reading gives an empty string,
 * so a missing file and an empty one look the same to the caller.
 */
#include "testing/testing.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/errors.h"

extern char** environ;

namespace qm::testing {

namespace stdfs = std::filesystem;

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::string pattern = (stdfs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the six X in the buffer itself, so afterwards pattern holds the name of the
  // folder made.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a scratch folder " + pattern);
  }
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // The overload with an error code is used because an exception leaving a destructor would end
  // the whole test program.
  std::error_code ignored;
  stdfs::remove_all(path_, ignored);
}

std::string ScratchFolder::Path(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

std::vector<std::string> ScratchFolder::Entries(std::string_view subfolder) const {
  std::vector<std::string> names;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(Path(subfolder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The old directory is read in the initializer, before the body changes it.
CurrentFolder::CurrentFolder(const std::string& path) : previous_(stdfs::current_path().string()) {
  stdfs::current_path(path);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ignored;
  stdfs::current_path(previous_, ignored);
}

int ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const NumberedError& error) {
    return error.number();
  }
  return 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a write that fails only at that point is still seen by
  // the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    // Without a further "\n", find gives npos and the minimum takes the rest. For "a\nb" the first
    // pass takes "a" and drops two characters; the second takes "b" and drops one. The pieces are
    // views, so the text behind them must outlive the result.
    const size_t end = std::min(text.find('\n'), text.size());
    lines.push_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (name.starts_with("QLM_") || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
        name == "QT_QPA_PLATFORM") {
      continue;
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace qm::testing
