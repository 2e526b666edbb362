// Writing a file whole through a temporary beside it.

#include "files/replacingwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/errors.h"
#include "core/paths.h"

namespace qm {

namespace {

// Links followed in one name before it is taken for a loop.
constexpr int kLinkLimit = 40;

// Whether the link `link` standing in `directory` may be followed to write:
// as the kernel's rule for protected links has it, not in a sticky directory
// that everyone may write, unless the link belongs to the caller or to the
// directory's owner.  A link planted there by another user would otherwise
// make the program replace a file of the planter's choosing.
bool MayFollowLink(const std::string& directory, const struct stat& link) {
  struct stat folder;
  if (fs::Stat(directory.empty() ? "." : directory, &folder) != 0) RaiseFileError(errno);
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == fs::UserId() || link.st_uid == folder.st_uid;
}

// The path that `path` reaches with every symbolic link in it followed, one
// entry at a time, each link checked by MayFollowLink (kAccessDenied when one
// may not be followed).  The result holds no link.  A missing last entry is
// the name of a new file.
std::string FollowLinksForWriting(const std::string& path) {
  std::string done = !path.empty() && path.front() == '/' ? "/" : "";
  std::vector<std::string> pending;  // the entries still to walk, last first
  auto push_entries = [&pending](std::string_view text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
      const size_t slash = text.find('/', start);
      const std::string_view entry = text.substr(start, slash - start);
      if (!entry.empty() && entry != ".") entries.emplace_back(entry);
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    pending.insert(pending.end(), entries.rbegin(), entries.rend());
  };
  push_entries(path);
  int links = 0;
  while (!pending.empty()) {
    const std::string next = JoinPath(done, pending.back());
    pending.pop_back();
    struct stat status;
    if (fs::Lstat(next, &status) != 0) {
      if (errno == ENOENT && pending.empty()) return next;
      RaiseFileError(errno);
    }
    if (!S_ISLNK(status.st_mode)) {
      done = next;
      continue;
    }
    if (++links > kLinkLimit) RaiseFileError(ELOOP);
    if (!MayFollowLink(done, status)) RaiseError(kAccessDenied);
    std::string target;
    if (!fs::ReadLink(next, target)) RaiseFileError(errno);
    if (!target.empty() && target.front() == '/') done.assign(1, '/');
    push_entries(target);
  }
  return done;
}

// Gives the new file `fd` the permission bits of `model` and, where the
// caller may set them, its owner and group.  Where the group cannot be kept,
// the new group gets no more than everyone else, so no one gains access.
void TakeAccessRights(int fd, const struct stat& model) {
  struct stat made;
  if (fs::Fstat(fd, &made) != 0) RaiseFileError(errno);
  mode_t mode = model.st_mode & 0777;
  if (made.st_uid != model.st_uid || made.st_gid != model.st_gid) {
    bool group_kept = fs::Fchown(fd, model.st_uid, model.st_gid) == 0;
    // Refused (EPERM, or EINVAL for an id the system cannot map): the caller
    // may still be allowed the group alone.
    if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    if (!group_kept && made.st_gid != model.st_gid) {
      group_kept = fs::Fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
      if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    }
    if (!group_kept && made.st_gid != model.st_gid) {
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & (mode & S_IRWXO) << 3);
    }
  }
  if ((made.st_mode & 07777) != mode && fs::Fchmod(fd, mode) != 0) RaiseFileError(errno);
}

}  // namespace

std::string WriteTarget(const ResolvedName& name) {
  if (name.exists) return FollowLinksForWriting(name.path);
  return JoinPath(FollowLinksForWriting(name.directory), name.entry);
}

ReplacingWriter::ReplacingWriter() {
  buffer_.reserve(kWriteBufferSize);
}

std::unique_ptr<ReplacingWriter> ReplacingWriter::Create(const ResolvedName& name,
                                                         const struct stat* model) {
  RaiseUnresolved(name);
  std::unique_ptr<ReplacingWriter> writer(new ReplacingWriter());
  if (name.exists && S_ISDIR(name.status.st_mode)) RaiseError(kAccessDenied);
  writer->target_ = WriteTarget(name);
  if (name.exists) {
    if (!S_ISREG(name.status.st_mode)) {
      writer->fd_ = fs::Open(writer->target_, O_WRONLY | O_CLOEXEC);
      if (writer->fd_ < 0) RaiseFileError(errno);
      return writer;
    }
    // A file the user may not write stays as it is.
    if (fs::Access(writer->target_, W_OK) != 0) RaiseFileError(errno);
    if (model == nullptr) model = &name.status;
  }
  // A file that takes another's rights is made private until it has them.
  const mode_t first_mode = model != nullptr ? 0600 : 0666;
  int fd = -1;
  Temporary temporary = MakeTemporary(writer->target_, [&](const std::string& path) {
    fd = fs::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, first_mode);
    return fd >= 0;
  });
  if (temporary.slot < 0) RaiseFileError(errno);
  writer->fd_ = fd;
  writer->slot_ = temporary.slot;
  writer->temporary_ = std::move(temporary.path);
  if (model != nullptr) TakeAccessRights(writer->fd_, *model);
  return writer;
}

void ReplacingWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void ReplacingWriter::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = fs::Write(fd_, bytes.data(), bytes.size());
    if (n < 0) Fail(FileErrorNumber(errno));
    if (n == 0) Fail(kDiskFull);  // nothing more fits
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void ReplacingWriter::Fail(int number) {
  failure_ = number;
  Abandon();
  RaiseError(number);
}

void ReplacingWriter::Abandon() {
  fs::CloseQuietly(fd_);
  fd_ = -1;
  if (slot_ >= 0) {
    fs::UnlinkQuietly(temporary_);
    ReleaseTemporary(slot_);
    slot_ = -1;
  }
}

void ReplacingWriter::Commit() {
  if (failure_ != 0) RaiseError(failure_);
  Flush();
  // Late failures of a disk (full, or failing) show here, while the old
  // content can still be kept.
  if (!temporary_.empty() && fs::Fsync(fd_) != 0) Fail(FileErrorNumber(errno));
  const int fd = fd_;
  fd_ = -1;
  if (fs::Close(fd) != 0) Fail(FileErrorNumber(errno));
  if (temporary_.empty()) return;
  if (fs::Rename(temporary_, target_) != 0) Fail(FileErrorNumber(errno));
  ReleaseTemporary(slot_);
  slot_ = -1;
}

}  // namespace qm
