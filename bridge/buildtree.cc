#include "bridge/buildtree.h"

#include "bridge/filetext.h"
#include "core/paths.h"
#include "files/filesystem.h"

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
  // without the library's file-system code, whose first use costs a run
  // from a script more than the rest of its start.
  std::string program;
  if (!fs::ReadLink("/proc/self/exe", program)) return "";
  return DirectoryOf(program);
}

BuildTreePaths BuildTreeOfProgram() {
  const std::string folder = ProgramFolder();
  if (folder.empty()) return {};
  std::string text;
  if (!ReadFileText(folder + "/" + std::string(kBuildTreeFileName), text)) return {};
  return ParseBuildTree(text);
}

}  // namespace qm
