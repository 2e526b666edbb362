// Whole files copied or hard-linked.

#include "files/filecopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "core/errors.h"
#include "files/blockreader.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"
#include "files/folder.h"
#include "files/replacingwriter.h"

namespace qm {

namespace {

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
  int fd;
  ~DescriptorCloser() { fs::CloseQuietly(fd); }
};

// Whether a failed link is one the caller copies instead of: no link across
// file systems, or on one that has none, or beyond the file's limit of links.
bool CopiedInstead(int error) {
  return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP ||
         error == ENOSYS;
}

// Copies the rest of `source`, whose status is `status`, to a new file that
// replaces `target` whole and takes the source's rights.
void CopyBytes(BlockReader& source, const struct stat& status, const ResolvedName& target) {
  const RightsModel model{status, ReadAttributes(source.fd())};
  const std::unique_ptr<ReplacingWriter> copy =
      ReplacingWriter::Create(target, &model, Targets::kRegularOnly);
  std::string_view bytes;
  while (source.TakeBlock(bytes)) copy->Append(bytes);
  copy->Commit();
}

}  // namespace

void CopyFile(const ResolvedName& from, const ResolvedName& to) {
  struct stat source_status;
  const std::unique_ptr<BlockReader> source = OpenBlockReader(from, source_status, true);
  RaiseUnresolved(to);
  if (to.exists && to.status.st_dev == source_status.st_dev &&
      to.status.st_ino == source_status.st_ino) {
    return;
  }
  CopyBytes(*source, source_status, to);
}

void UnshareFile(std::string_view name) {
  const ResolvedName resolved = ResolveName(name);
  struct stat status;
  const std::unique_ptr<BlockReader> source = OpenBlockReader(resolved, status, true);
  CopyBytes(*source, status, resolved);
}

void CopyFile(std::string_view from, std::string_view to) {
  CopyFile(ResolveName(from), ResolveName(to));
}

bool Linkable(const ResolvedName& from, const ResolvedName& to) {
  RaiseUnresolved(from);
  RaiseUnresolved(to);
  const WritePlace& source = from.write;
  // The data must have this one name, reached without a link, for the new
  // name to become its only one once the source is replaced.
  if (!from.exists || !source.exists || !S_ISREG(source.status.st_mode) ||
      source.status.st_nlink != 1) {
    return false;
  }
  return FolderStatus(*to.write.folder).st_dev == source.status.st_dev;
}

BackupLink::~BackupLink() {
  fs::CloseQuietly(held_);
}

bool BackupLink::Prepare(const ResolvedName& from, const ResolvedName& to) {
  RaiseUnresolved(from);
  if (!from.exists) RaiseError(kFileNotFound);
  if (!Linkable(from, to)) return false;
  CheckWriteTarget(to, Targets::kRegularOnly);
  source_ = from.write;
  target_ = to.write;
  already_ = target_.exists && target_.status.st_dev == source_.status.st_dev &&
             target_.status.st_ino == source_.status.st_ino;
  if (already_) return true;
  const int fd = fs::OpenAt(source_.folder->fd(), source_.entry,
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) RaiseFileError(errno);
  const DescriptorCloser closer{fd};
  struct stat opened;
  if (fs::Fstat(fd, &opened) != 0) RaiseFileError(errno);
  if (opened.st_dev != source_.status.st_dev || opened.st_ino != source_.status.st_ino ||
      opened.st_nlink != 1) {
    return false;
  }
  if (fs::Fsync(fd) != 0) RaiseFileError(errno);
  return true;
}

bool BackupLink::LinkAs(const std::string& entry) {
  if (fs::LinkAt(source_.folder->fd(), source_.entry, target_.folder->fd(), entry) != 0) {
    return false;
  }
  struct stat linked;
  if (fs::StatAt(target_.folder->fd(), entry, &linked, AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    fs::UnlinkAtQuietly(target_.folder->fd(), entry);
    RaiseFileError(error);
  }
  if (linked.st_dev == source_.status.st_dev && linked.st_ino == source_.status.st_ino) {
    return true;
  }
  // The source's name reached another file meanwhile: no link to it.
  fs::UnlinkAtQuietly(target_.folder->fd(), entry);
  errno = EXDEV;
  return false;
}

bool BackupLink::Make() {
  if (already_) return true;
  const int folder = target_.folder->fd();
  // A new backup is given its name in one step, with no hidden name between.
  if (!target_.exists) {
    if (LinkAs(target_.entry)) return true;
    if (CopiedInstead(errno)) return false;
    if (errno != EEXIST) RaiseFileError(errno);
  }
  bool copied_instead = false;
  int slot = -1;
  const std::string temporary =
      MakeTemporary(*target_.folder, target_.entry, true, slot, [&](const std::string& entry) {
        if (LinkAs(entry)) return true;
        copied_instead = CopiedInstead(errno);
        return false;
      });
  if (temporary.empty()) {
    if (copied_instead) return false;
    RaiseFileError(errno);
  }
  // The old backup's data are let go later, so that the rename stays short.
  held_ = fs::HoldQuietly(folder, target_.entry);
  const int error = fs::RenameAt(folder, temporary, folder, target_.entry) == 0 ? 0 : errno;
  // After a rename between two names of one file the hidden name is still
  // there; after a failed one too.
  fs::UnlinkAtQuietly(folder, temporary);
  ReleaseTemporary(slot);
  if (error != 0) RaiseFileError(error);
  return true;
}

bool LinkFile(const ResolvedName& from, const ResolvedName& to) {
  BackupLink link;
  if (!link.Prepare(from, to) || !link.Make()) return false;
  SyncFolder(*to.write.folder);
  return true;
}

bool LinkFile(std::string_view from, std::string_view to) {
  return LinkFile(ResolveName(from), ResolveName(to));
}

}  // namespace qm
