#include "bridge/filenames.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qm {

namespace {

unsigned char Fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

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

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // Greedy matching with a return to the last "*": linear in practice.
  size_t n = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern) {
  std::vector<std::string> names = RegularFiles(folder);
  std::erase_if(names, [pattern](const std::string& n) { return !MatchesPattern(n, pattern); });
  return names;
}

std::string FindFileNoCase(const std::string& folder, std::string_view name) {
  namespace fs = std::filesystem;
  if (name.empty()) return "";
  std::string exact = Join(folder, name);
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  for (const std::string& candidate : RegularFiles(folder)) {
    if (SameNameNoCase(candidate, name)) return Join(folder, candidate);
  }
  return "";
}

}  // namespace qm
