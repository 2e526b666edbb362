#include "bridge/filenames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/ascii.h"

namespace qm {

namespace {

// The names of the regular files of `folder`, in byte order.
std::vector<std::string> RegularFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Join(const std::string& folder, std::string_view name) {
  if (folder.empty() || folder == ".") return std::string(name);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> names = RegularFiles(folder);
  std::erase_if(names, [pattern](const std::string& n) { return !MatchesWildcard(n, pattern); });
  return names;
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty()) return "";
  std::string exact = Join(folder, name);
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  // The folder is read entry by entry, without a list of its names: only the
  // few names equal to `name` but for case are looked at further, which
  // keeps the look-up as cheap in a folder of thousands of files as in one
  // of a few.
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return "";
  std::string first;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view candidate = entry->d_name;
    if (!EqualIgnoringCase(candidate, name)) continue;
    if (!first.empty() && candidate >= first) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat status;
      regular = ::stat(Join(folder, candidate).c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }
    if (regular) first = candidate;
  }
  ::closedir(listing);
  return first.empty() ? "" : Join(folder, first);
}

std::string JoinPath(std::string_view folder, std::string_view path) {
  std::string joined(path);
  if (path.empty() || path[0] != '/') {
    joined = std::string(folder);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += path;
  }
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
    if (name.empty()) continue;
    trailing = last && slash != std::string_view::npos;
    if (name == ".") {
      trailing = last;
    } else if (name == "..") {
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
  if (trailing && !names.empty() && names.back() != "..") normal.push_back('/');
  if (normal.empty()) normal.push_back('.');
  return normal;
}

}  // namespace qm
