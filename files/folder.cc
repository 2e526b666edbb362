// Folders held open by their descriptors.

#include "files/folder.h"

#include <cerrno>

#include "files/fileerrors.h"
#include "files/filesystem.h"

namespace qm {

HeldFolder::~HeldFolder() {
  // AT_FDCWD is a marker value, not an open descriptor, so there is nothing to close.
  if (fd_ != AT_FDCWD) fs::CloseQuietly(fd_);
}

FolderRef CurrentFolder() {
  return std::make_shared<const HeldFolder>(AT_FDCWD);
}

struct stat FolderStatus(const HeldFolder& folder) {
  struct stat status {};
  if (fs::StatAt(folder.fd(), ".", &status, 0) != 0) RaiseFileError(errno);
  return status;
}

void SyncFolder(const HeldFolder& folder) {
  // The held descriptor may be O_PATH, which fsync refuses, so the folder is opened afresh for
  // reading, through "." and not its path.
  const int fd = fs::OpenAt(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EACCES) return;
    RaiseFileError(errno);
  }
  // errno is saved before the close, which may overwrite it.
  const int error = fs::Fsync(fd) == 0 ? 0 : errno;
  fs::CloseQuietly(fd);
  if (error != 0) RaiseFileError(error);
}

bool SameFolder(const HeldFolder& a, const HeldFolder& b) {
  // Equal descriptors, two AT_FDCWD included, need no system call.
  if (a.fd() == b.fd()) return true;
  const struct stat x = FolderStatus(a);
  const struct stat y = FolderStatus(b);
  return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

}  // namespace qm
