/*
 * Splits and joins path text at "/". For a path without doubled separators, JoinPath puts back
 * together what DirectoryOf and EntryOf take apart. NormalPath joins first, then walks the names
 * from left to right with a stack and writes out what is left.
 */
#include "core/paths.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

std::string JoinPath(std::string_view directory, std::string_view entry) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += entry;
  return path;
}

std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  // "/x" must give "/", since cutting before the slash would leave "", the current directory.
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// The result points into `path` and must not outlive its text.
std::string_view EntryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string NormalPath(std::string_view folder, std::string_view path) {
  // The names collected below are views into this string, so it must stay unchanged until the
  // result is built.
  const std::string joined =
      !path.empty() && path[0] == '/' ? std::string(path) : JoinPath(folder, path);
  const bool absolute = !joined.empty() && joined[0] == '/';
  // The names between separators; a "." goes, a ".." takes the name before
  // it with it (or goes, at the root), and a path that ends in a separator,
  // "." or such a ".." ends in a separator.
  std::vector<std::string_view> names;
  bool trailing = false;
  std::string_view rest = joined;
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    const std::string_view name = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    const bool last =
        slash == std::string_view::npos || rest.find_first_not_of('/') == std::string_view::npos;
    // Skipped before `trailing` is set, so the extra slash in "a//" does not undo what "a"
    // decided.
    if (name.empty()) continue;
    trailing = last && slash != std::string_view::npos;
    if (name == ".") {
      trailing = last;
    } else if (name == "..") {
      // A kept ".." cannot be taken back: "a" with "../../.." drops "a" and then keeps two, giving
      // "../..".
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
        trailing = last;
      } else if (!absolute) {
        names.push_back(name);
        trailing = false;
      }
    } else {
      names.push_back(name);
    }
  }
  std::string normal;
  normal.reserve(joined.size() + 1);
  if (absolute) normal.push_back('/');
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal.push_back('/');
    normal.append(names[i].data(), names[i].size());
  }
  // A closing ".." takes no separator: "a" with "../../x/../" sets `trailing` when "x" goes, yet
  // gives "..".
  if (trailing && !names.empty() && names.back() != "..") normal.push_back('/');
  if (normal.empty()) normal.push_back('.');
  return normal;
}

}  // namespace qm
