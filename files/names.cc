// Resolving file names without regard to letter case.

#include "files/names.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "core/ascii.h"
#include "core/errors.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"

namespace qm {

namespace {

// The longest name of one directory entry, and of a whole path, that the
// file system takes.
constexpr size_t kEntryNameLimit = 255;
constexpr size_t kPathLimit = 4095;

// The name with "\" turned into "/", or kBadFileName.
std::string CheckedName(std::string_view name) {
  if (name.empty() || name.size() > kPathLimit ||
      name.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos) {
    RaiseError(kBadFileName);
  }
  std::string checked(name);
  size_t entry_start = 0;
  for (size_t i = 0; i <= checked.size(); ++i) {
    if (i < checked.size() && checked[i] == '\\') checked[i] = '/';
    if (i == checked.size() || checked[i] == '/') {
      if (i - entry_start > kEntryNameLimit) RaiseError(kBadFileName);
      entry_start = i + 1;
    }
  }
  return checked;
}

// Finds `entry` in `directory`: the entry of exactly that name, otherwise the
// first in byte order of the names that differ from it in the case of a to z
// only.  Returns the name found (or `entry` when there is none).
std::string FindEntry(const std::string& directory, const std::string& entry, bool& exists,
                      struct stat& status) {
  exists = false;
  if (fs::Stat(JoinPath(directory, entry), &status) == 0) {
    exists = true;
    return entry;
  }
  if (errno != ENOENT) RaiseFileError(errno);
  std::string best;
  bool found = false;
  const bool listed = fs::ListDirectory(directory, [&](std::string_view candidate) {
    if (EqualIgnoringCase(candidate, entry) && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  });
  // A directory that may be searched but not listed holds no other match
  // that could be found.
  if (!listed && errno != EACCES) RaiseFileError(errno);
  if (!found) return entry;
  if (fs::Stat(JoinPath(directory, best), &status) != 0) {
    if (errno == ENOENT) return entry;  // a link to nothing
    RaiseFileError(errno);
  }
  exists = true;
  return best;
}

ResolvedName Resolve(std::string_view name) {
  const std::string checked = CheckedName(name);
  ResolvedName resolved;
  if (checked.front() == '/') resolved.directory.assign(1, '/');
  std::string part;
  size_t start = 0;
  bool have_part = false;
  for (;;) {
    const size_t end = checked.find('/', start);
    std::string next = checked.substr(start, end == std::string::npos ? end : end - start);
    if (!next.empty()) {
      if (have_part) {
        // `part` is a directory on the way.
        bool exists;
        struct stat status;
        const std::string found = FindEntry(resolved.directory, part, exists, status);
        if (!exists || !S_ISDIR(status.st_mode)) RaiseError(kPathNotFound);
        resolved.directory = JoinPath(resolved.directory, found);
      }
      part = std::move(next);
      have_part = true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!have_part) {
    // The name is the root directory itself.
    resolved.path.assign(1, '/');
    resolved.exists = fs::Stat(resolved.path, &resolved.status) == 0;
    return resolved;
  }
  resolved.entry = FindEntry(resolved.directory, part, resolved.exists, resolved.status);
  resolved.path = JoinPath(resolved.directory, resolved.entry);
  return resolved;
}

// True when `name` reaches no file because it is bad or leads through a
// missing directory; raises any other failure of its resolution.
bool ReachesNoFile(const ResolvedName& name) {
  if (name.error == 0) return false;
  if (name.error == kBadFileName || name.error == kPathNotFound) return true;
  // A failure of the file system is no answer.
  RaiseError(name.error);
}

}  // namespace

std::string JoinPath(const std::string& directory, std::string_view entry) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += entry;
  return path;
}

ResolvedName ResolveName(std::string_view name) {
  try {
    return Resolve(name);
  } catch (const NumberedError& error) {
    ResolvedName failed;
    failed.error = error.number();
    return failed;
  }
}

void RaiseUnresolved(const ResolvedName& name) {
  if (name.error != 0) RaiseError(name.error);
}

bool SameFile(const ResolvedName& a, const ResolvedName& b) {
  if (ReachesNoFile(a) || ReachesNoFile(b)) return false;
  return a.exists && b.exists && a.status.st_dev == b.status.st_dev &&
         a.status.st_ino == b.status.st_ino;
}

bool SameFile(std::string_view a, std::string_view b) {
  // The second name is not looked at when the first reaches no file.
  const ResolvedName first = ResolveName(a);
  if (ReachesNoFile(first)) return false;
  return SameFile(first, ResolveName(b));
}

}  // namespace qm
