#include "bridge/buildtree.h"

#include <unistd.h>

#include "bridge/filetext.h"

namespace qm {

BuildTreePaths ParseBuildTree(std::string_view text) {
  BuildTreePaths paths;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t blank = line.find(' ');
    if (blank == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, blank);
    const std::string value(line.substr(blank + 1));
    if (key == "resources") paths.resources = value;
    if (key == "module") paths.module = value;
  }
  return paths;
}

std::string ProgramFolder() {
  // The kernel's link names the program by its absolute path.  It is read
  // with the system call itself: the first use of the library's file-system
  // code costs a run from a script more than the rest of its start.
  std::string program(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", program.data(), program.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < program.size()) {
      program.resize(static_cast<size_t>(n));
      break;
    }
    program.resize(program.size() * 2);
  }
  const size_t slash = program.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : program.substr(0, slash);
}

BuildTreePaths BuildTreeOfProgram() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  std::string text;
  if (!ReadFileText(folder + "/" + std::string(kBuildTreeFileName), text)) return {};
  return ParseBuildTree(text);
}

}  // namespace qm
