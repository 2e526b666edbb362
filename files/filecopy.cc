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
#include "files/replacingwriter.h"
#include "run/temporaries.h"

namespace qm {

namespace {

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
  int fd;
  ~DescriptorCloser() { fs::CloseQuietly(fd); }
};

// Copies the rest of `source` to a new file that replaces `target` whole and
// takes the rights of `model`.
void CopyBytes(BlockReader& source, const ResolvedName& target, const struct stat& model) {
  const std::unique_ptr<ReplacingWriter> copy = ReplacingWriter::Create(target, &model);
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
  CopyBytes(*source, to, source_status);
}

void CopyFile(std::string_view from, std::string_view to) {
  CopyFile(ResolveName(from), ResolveName(to));
}

void UnshareFile(std::string_view name) {
  const ResolvedName resolved = ResolveName(name);
  struct stat status;
  const std::unique_ptr<BlockReader> source = OpenBlockReader(resolved, status, true);
  CopyBytes(*source, resolved, status);
}

bool LinkFile(const ResolvedName& source, const ResolvedName& target) {
  RaiseUnresolved(source);
  if (!source.exists) RaiseError(kFileNotFound);
  struct stat entry;
  if (fs::Lstat(source.path, &entry) != 0) RaiseFileError(errno);
  // The file must have no other hard link and be reached without a
  // symbolic link, for the new link to be its only one once the source is
  // replaced.
  if (!S_ISREG(entry.st_mode) || entry.st_nlink != 1) return false;
  RaiseUnresolved(target);
  if (target.exists) {
    if (S_ISDIR(target.status.st_mode)) RaiseError(kAccessDenied);
    if (!S_ISREG(target.status.st_mode)) return false;
    if (target.status.st_dev == entry.st_dev && target.status.st_ino == entry.st_ino) return true;
  }
  const std::string target_path = WriteTarget(target);
  if (target.exists && fs::Access(target_path, W_OK) != 0) RaiseFileError(errno);

  const int fd = fs::Open(source.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RaiseFileError(errno);
  const DescriptorCloser closer{fd};
  struct stat opened;
  if (fs::Fstat(fd, &opened) != 0) RaiseFileError(errno);
  if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino) return false;
  // The data become the backup's alone once the source is replaced: they
  // must be on the disk before that (the copy would synchronise its own).
  if (fs::Fsync(fd) != 0) RaiseFileError(errno);

  bool refused = false;
  const Temporary temporary = MakeTemporary(target_path, [&](const std::string& path) {
    if (fs::Link(source.path, path) == 0) return true;
    // No link across file systems, or on one that has none, or beyond the
    // file's limit of links: the caller copies instead.
    refused = errno == EXDEV || errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP ||
              errno == ENOSYS;
    return false;
  });
  if (temporary.slot < 0) {
    if (refused) return false;
    RaiseFileError(errno);
  }
  const int error = fs::Rename(temporary.path, target_path) == 0 ? 0 : errno;
  if (error != 0) fs::UnlinkQuietly(temporary.path);
  ReleaseTemporary(temporary.slot);
  if (error != 0) RaiseFileError(error);
  return true;
}

bool LinkFile(std::string_view from, std::string_view to) {
  return LinkFile(ResolveName(from), ResolveName(to));
}

}  // namespace qm
