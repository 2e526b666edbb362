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
  const RightsModel model{status, source.fd()};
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
  fs::CloseQuietly(fd_);
  fs::CloseQuietly(replaced_fd_);
}

bool BackupLink::Prepare(const ResolvedName& from, const ResolvedName& to) {
  RaiseUnresolved(from);
  if (!from.exists) RaiseError(kFileNotFound);
  if (!Linkable(from, to)) return false;
  CheckWriteTarget(to, Targets::kRegularOnly);
  const WritePlace& source = from.write;
  const WritePlace& target = to.write;
  folder_ = target.folder;
  entry_ = target.entry;
  replaces_ = target.exists;
  already_ = target.exists && target.status.st_dev == source.status.st_dev &&
             target.status.st_ino == source.status.st_ino;
  if (already_) return true;
  fd_ =
      fs::OpenAt(source.folder->fd(), source.entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) RaiseFileError(errno);
  struct stat opened;
  if (fs::Fstat(fd_, &opened) != 0) RaiseFileError(errno);
  if (opened.st_dev != source.status.st_dev || opened.st_ino != source.status.st_ino ||
      opened.st_nlink != 1) {
    return false;
  }
  if (fs::Fsync(fd_) != 0) RaiseFileError(errno);
  return true;
}

bool BackupLink::Make() {
  if (already_) return true;
  // A new backup is given its name in one step, with no hidden name between.
  if (!replaces_) {
    if (fs::LinkDescriptor(fd_, folder_->fd(), entry_) == 0) return true;
    if (CopiedInstead(errno)) return false;
    if (errno != EEXIST) RaiseFileError(errno);
  }
  bool copied_instead = false;
  int slot = -1;
  const std::string temporary =
      MakeTemporary(*folder_, entry_, true, slot, [&](const std::string& entry) {
        if (fs::LinkDescriptor(fd_, folder_->fd(), entry) == 0) return true;
        copied_instead = CopiedInstead(errno);
        return false;
      });
  if (temporary.empty()) {
    if (copied_instead) return false;
    RaiseFileError(errno);
  }
  const int error = fs::RenameAt(folder_->fd(), temporary, folder_->fd(), entry_) == 0 ? 0 : errno;
  // After a rename between two names of one file the hidden name is still
  // there; after a failed one too.
  fs::UnlinkAtQuietly(folder_->fd(), temporary);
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
