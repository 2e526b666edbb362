// Resolving file names without regard to letter case.

#include "files/names.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/errors.h"
#include "core/paths.h"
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

// What a look-up of one entry takes.
enum class Sought {
  // Any entry, as a name to open is resolved: the first match decides, and
  // one that reaches nothing (a link to nothing) is no match.  A failure of
  // the file system raises its error, but a directory that may be searched
  // and not listed holds no other match.
  kAnyEntry,
  // A regular file or a link to one: matches of another kind are passed
  // over, and what cannot be reached or listed is no match.
  kRegularFile,
};

// A name of `directory` that differs from the one sought in case only, and
// its type as listed.
struct Match {
  std::string name;
  fs::ListedType type;
};

// What a look-up found.
struct FoundEntry {
  std::string name;       // the entry found, or the name as given
  bool exists = false;    // whether an entry was found
  struct stat status {};  // of the entry found, when it was looked at
};

// A failure of the file system in a look-up: raised when the look-up is for
// any entry, passed over when it is for a regular file.
void RaiseFor(Sought sought, int error) {
  if (sought == Sought::kAnyEntry) RaiseFileError(error);
}

// Whether an entry of `status` is the kind sought.
bool Takes(Sought sought, const struct stat& status) {
  return sought == Sought::kAnyEntry || S_ISREG(status.st_mode);
}

// The names of `directory` that differ from `entry` in the case of a to z
// only (itself included), in byte order.  Only these few are kept, which
// keeps a look-up as cheap in a directory of thousands of entries as in one
// of a few.
std::vector<Match> MatchingNames(const std::string& directory, std::string_view entry,
                                 Sought sought) {
  std::vector<Match> matches;
  const bool listed =
      fs::ListDirectory(directory, [&](std::string_view candidate, fs::ListedType type) {
        if (EqualIgnoringCase(candidate, entry)) matches.push_back({std::string(candidate), type});
      });
  // A directory that may be searched but not listed holds no other match
  // that could be found.
  if (!listed && errno != EACCES) RaiseFor(sought, errno);
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.name < b.name; });
  return matches;
}

// Whether `match` is the kind sought; `status` is its status when it was
// looked at.  A listed type that settles the question saves the look.
bool IsSought(const std::string& directory, const Match& match, Sought sought,
              struct stat& status) {
  if (sought == Sought::kRegularFile && match.type == fs::ListedType::kRegularFile) return true;
  if (sought == Sought::kRegularFile && match.type == fs::ListedType::kOther) return false;
  if (fs::Stat(JoinPath(directory, match.name), &status) != 0) {
    if (errno != ENOENT) RaiseFor(sought, errno);
    return false;
  }
  return Takes(sought, status);
}

// Finds `entry` in `directory`: the entry of exactly that name when it is
// the kind sought, otherwise the first in byte order of the names that
// differ from it in the case of a to z only and are; for any entry, the
// first of them decides.
FoundEntry FindEntry(const std::string& directory, std::string_view entry, Sought sought) {
  struct stat status {};
  if (fs::Stat(JoinPath(directory, entry), &status) == 0) {
    if (Takes(sought, status)) return {std::string(entry), true, status};
  } else if (errno != ENOENT) {
    RaiseFor(sought, errno);
  }
  for (const Match& match : MatchingNames(directory, entry, sought)) {
    status = {};
    if (IsSought(directory, match, sought, status)) return {match.name, true, status};
    if (sought == Sought::kAnyEntry) break;
  }
  return {std::string(entry), false, {}};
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
        const FoundEntry found = FindEntry(resolved.directory, part, Sought::kAnyEntry);
        if (!found.exists || !S_ISDIR(found.status.st_mode)) RaiseError(kPathNotFound);
        resolved.directory = JoinPath(resolved.directory, found.name);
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
  FoundEntry found = FindEntry(resolved.directory, part, Sought::kAnyEntry);
  resolved.entry = std::move(found.name);
  resolved.exists = found.exists;
  resolved.status = found.status;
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

std::string FindRegularFile(const std::string& directory, std::string_view entry) {
  const FoundEntry found = FindEntry(directory, entry, Sought::kRegularFile);
  return found.exists ? JoinPath(directory, found.name) : "";
}

}  // namespace qm
