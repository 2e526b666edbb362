/*
 * Lists a folder's regular files, sorts them and keeps those that fit a wildcard pattern; a lookup
 * of one name without regard to case is handed on to FindRegularFile. A folder that cannot be
 * opened gives an empty list, not an error.
 */
#include "bridge/filenames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/ascii.h"
#include "files/names.h"

namespace qm {

namespace {

// The names of the regular files of `folder`, in byte order.
std::vector<std::string> RegularFiles(const std::string& folder) {
  namespace stdfs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  stdfs::directory_iterator it(folder.empty() ? stdfs::path(".") : stdfs::path(folder), ec);
  for (; !ec && it != stdfs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // The entry has an error code of its own, apart from `ec`, so that one whose type cannot be
    // read is left out without ending the walk.
    if (it->is_regular_file(type_ec)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> names = RegularFiles(folder);
  std::erase_if(names, [pattern](const std::string& n) { return !MatchesWildcard(n, pattern); });
  return names;
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
  if (name.empty()) return "";
  return FindRegularFile(folder == "." ? "" : folder, name);
}

}  // namespace qm
