// Resolving file names without regard to letter case.

#include "files/names.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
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

// What a look at one entry found.
struct Look {
  bool present = false;    // an entry of the name is there
  bool reaches = false;    // and reaches a file (a link to nothing does not)
  struct stat own {};      // of the entry itself, a link not followed
  struct stat reached {};  // of the file it reaches
};

// Looks at `entry` of `folder`.  0, or the errno of a failure other than a
// missing entry.
int LookAt(const HeldFolder& folder, const std::string& entry, Look& look) {
  if (fs::StatAt(folder.fd(), entry, &look.own, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  look.present = true;
  if (!S_ISLNK(look.own.st_mode)) {
    look.reached = look.own;
  } else if (fs::StatAt(folder.fd(), entry, &look.reached, 0) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  look.reaches = true;
  return 0;
}

// What a look-up found.
struct FoundEntry {
  std::string name;     // the entry found, or the name as given
  bool exists = false;  // whether an entry was found that reaches a file
  Look look;            // of `name`, when it was looked at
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

// The names of `folder` that differ from `entry` in the case of a to z
// only (itself included), in byte order.  Only these few are kept, which
// keeps a look-up as cheap in a folder of thousands of entries as in one
// of a few.
std::vector<Match> MatchingNames(const HeldFolder& folder, std::string_view entry, Sought sought) {
  std::vector<Match> matches;
  const bool listed =
      fs::ListFolder(folder.fd(), [&](std::string_view candidate, fs::ListedType type) {
        if (EqualIgnoringCase(candidate, entry)) matches.push_back({std::string(candidate), type});
      });
  // A folder that may be searched but not listed holds no other match that
  // could be found.
  if (!listed && errno != EACCES) RaiseFor(sought, errno);
  std::sort(matches.begin(), matches.end(),
            [](const Match& a, const Match& b) { return a.name < b.name; });
  return matches;
}

// Whether `match` is the kind sought; `look` is what a look at it found,
// when it was looked at.  A listed type that settles the question saves the
// look.
bool IsSought(const HeldFolder& folder, const Match& match, Sought sought, Look& look) {
  if (sought == Sought::kRegularFile && match.type == fs::ListedType::kRegularFile) return true;
  if (sought == Sought::kRegularFile && match.type == fs::ListedType::kOther) return false;
  const int error = LookAt(folder, match.name, look);
  if (error != 0) RaiseFor(sought, error);
  return error == 0 && look.reaches && Takes(sought, look.reached);
}

// Finds `entry` in `folder`: the entry of exactly that name when it is the
// kind sought, otherwise the first in byte order of the names that differ
// from it in the case of a to z only and are; for any entry, the first of
// them decides.
FoundEntry FindEntry(const HeldFolder& folder, std::string_view entry, Sought sought) {
  FoundEntry exact{std::string(entry), false, {}};
  const int error = LookAt(folder, exact.name, exact.look);
  if (error != 0) RaiseFor(sought, error);
  if (error == 0 && exact.look.reaches && Takes(sought, exact.look.reached)) {
    exact.exists = true;
    return exact;
  }
  for (const Match& match : MatchingNames(folder, entry, sought)) {
    Look look;
    if (IsSought(folder, match, sought, look)) return {match.name, true, look};
    if (sought == Sought::kAnyEntry) break;
  }
  return exact;
}

// --- walking a name from folder to folder ---

// Links followed in one name before it is taken for a loop.
constexpr int kLinkLimit = 40;

// Where a walk along a name stands.
struct Walk {
  FolderRef folder;
  int links = 0;         // followed so far
  bool refused = false;  // one of them may not be followed to write
};

// The non-empty entries of `text`, split at "/".
std::vector<std::string> EntriesOf(std::string_view text) {
  std::vector<std::string> entries;
  size_t start = 0;
  for (;;) {
    const size_t slash = text.find('/', start);
    const std::string_view entry = text.substr(start, slash - start);
    if (!entry.empty()) entries.emplace_back(entry);
    if (slash == std::string_view::npos) return entries;
    start = slash + 1;
  }
}

FolderRef OpenRoot() {
  const int fd = fs::OpenAt(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) RaiseFileError(errno);
  return std::make_shared<const HeldFolder>(fd);
}

// Whether the link of `link_status` standing in `folder` may be followed to
// write: as the kernel's rule for protected links has it, not in a sticky
// folder that everyone may write, unless the link belongs to the caller or
// to the folder's owner.
bool MayFollowLink(const HeldFolder& folder, const struct stat& link_status) {
  const struct stat status = FolderStatus(folder);
  const bool shared = (status.st_mode & S_ISVTX) != 0 && (status.st_mode & S_IWOTH) != 0;
  return !shared || link_status.st_uid == fs::UserId() || link_status.st_uid == status.st_uid;
}

std::string FollowLink(Walk& walk, const HeldFolder& link, const struct stat& link_status);

// Opens the entry `entry` of the walk's folder, which must be a folder or a
// link to one, and stands in it.
void EnterFolder(Walk& walk, const std::string& entry) {
  const int fd = fs::OpenAt(walk.folder->fd(), entry, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) RaiseError(kPathNotFound);
    RaiseFileError(errno);
  }
  const auto opened = std::make_shared<const HeldFolder>(fd);
  struct stat status;
  if (fs::Fstat(fd, &status) != 0) RaiseFileError(errno);
  if (S_ISDIR(status.st_mode)) {
    walk.folder = opened;
    return;
  }
  if (!S_ISLNK(status.st_mode)) RaiseError(kPathNotFound);
  const std::string last = FollowLink(walk, *opened, status);
  if (!last.empty()) EnterFolder(walk, last);
}

// Walks the entries of `text` but the last, exactly as spelled, from the
// walk's folder (from the root when `text` begins with "/"); returns the
// last ("" when there is none).
std::string WalkAllButLast(Walk& walk, std::string_view text) {
  if (!text.empty() && text.front() == '/') walk.folder = OpenRoot();
  const std::vector<std::string> entries = EntriesOf(text);
  if (entries.empty()) return "";
  for (size_t i = 0; i + 1 < entries.size(); ++i) EnterFolder(walk, entries[i]);
  return entries.back();
}

// Follows the link open as `link` (O_PATH | O_NOFOLLOW), an entry of the
// walk's folder: notes whether it may be followed to write, and walks its
// text but the last entry, which it returns.
std::string FollowLink(Walk& walk, const HeldFolder& link, const struct stat& link_status) {
  if (++walk.links > kLinkLimit) RaiseFileError(ELOOP);
  if (!MayFollowLink(*walk.folder, link_status)) walk.refused = true;
  std::string text;
  if (!fs::ReadLinkAt(link.fd(), "", text)) RaiseFileError(errno);
  return WalkAllButLast(walk, text);
}

// Whether a link whose text led to no entry still reached `reached`: a link
// of /proc/PID/fd to an open pipe, socket or device, whose text
// ("pipe:[1234]") names no path.
bool ReachedByNoPath(const FoundEntry& found) {
  const mode_t type = found.look.reached.st_mode;
  return found.exists && !S_ISREG(type) && !S_ISDIR(type);
}

// Where a write of `found`, an entry of the walk's folder, goes: a link that
// reaches a file is followed to that file's entry, link by link; anything
// else is written under its own entry.
WritePlace PlaceOf(Walk walk, const FoundEntry& found) {
  WritePlace place{walk.folder, found.name, found.look.present, found.look.own, walk.refused};
  if (!found.exists || !S_ISLNK(found.look.own.st_mode)) return place;
  std::string entry = found.name;
  FolderRef link_folder = walk.folder;
  std::string link_entry = entry;
  for (;;) {
    const int fd = fs::OpenAt(walk.folder->fd(), entry, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT) RaiseFileError(errno);
    if (fd < 0 && ReachedByNoPath(found)) {
      return {link_folder, link_entry, true, found.look.reached, walk.refused, true};
    }
    if (fd < 0) return {walk.folder, entry, false, {}, walk.refused};
    const HeldFolder opened(fd);
    struct stat status;
    if (fs::Fstat(fd, &status) != 0) RaiseFileError(errno);
    if (!S_ISLNK(status.st_mode)) return {walk.folder, entry, true, status, walk.refused};
    link_folder = walk.folder;
    link_entry = entry;
    entry = FollowLink(walk, opened, status);
    if (entry.empty()) entry.assign(1, '.');  // the link reaches a folder
  }
}

ResolvedName Resolve(std::string_view name) {
  const std::string checked = CheckedName(name);
  ResolvedName resolved;
  Walk walk{CurrentFolder()};
  if (checked.front() == '/') {
    resolved.directory.assign(1, '/');
    walk.folder = OpenRoot();
  }
  const std::vector<std::string> entries = EntriesOf(checked);
  if (entries.empty()) {
    // The name is the root folder itself.
    resolved.path.assign(1, '/');
    resolved.folder = walk.folder;
    resolved.exists = fs::StatAt(walk.folder->fd(), ".", &resolved.status, 0) == 0;
    resolved.write = {walk.folder, ".", resolved.exists, resolved.status, false};
    return resolved;
  }
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    // A folder on the way.
    const FoundEntry found = FindEntry(*walk.folder, entries[i], Sought::kAnyEntry);
    if (!found.exists || !S_ISDIR(found.look.reached.st_mode)) RaiseError(kPathNotFound);
    EnterFolder(walk, found.name);
    resolved.directory = JoinPath(resolved.directory, found.name);
  }
  const FoundEntry found = FindEntry(*walk.folder, entries.back(), Sought::kAnyEntry);
  resolved.entry = found.name;
  resolved.exists = found.exists;
  if (found.exists) resolved.status = found.look.reached;
  resolved.path = JoinPath(resolved.directory, resolved.entry);
  resolved.folder = walk.folder;
  resolved.write = PlaceOf(walk, found);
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
    failed.error_cause = error.cause();
    return failed;
  }
}

void RaiseUnresolved(const ResolvedName& name) {
  if (name.error != 0) RaiseError(name.error, name.error_cause);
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
  FolderRef folder = CurrentFolder();
  if (!directory.empty()) {
    const int fd = fs::OpenAt(AT_FDCWD, directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "";
    folder = std::make_shared<const HeldFolder>(fd);
  }
  const FoundEntry found = FindEntry(*folder, entry, Sought::kRegularFile);
  return found.exists ? JoinPath(directory, found.name) : "";
}

}  // namespace qm
