// Writing a file whole through a new file that takes the target's place.

#include "files/replacingwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "core/errors.h"
#include "files/attributes.h"
#include "files/folder.h"

namespace qm {

namespace {

// Whether the entry of `status` in a folder of `folder_status` was planted
// there by another user: in a sticky folder that everyone may write, an
// entry that belongs to neither the caller nor the folder's owner.  Writing
// into it would hand the caller's data to the planter (a FIFO) or keep the
// planter's owner and mode (a file).
bool PlantedByAnother(const struct stat& folder_status, const struct stat& status) {
  const bool shared =
      (folder_status.st_mode & S_ISVTX) != 0 && (folder_status.st_mode & S_IWOTH) != 0;
  return shared && status.st_uid != fs::UserId() && status.st_uid != folder_status.st_uid;
}

// Gives the new file `fd` the permission bits of `model` and, where the
// caller may set them, its owner and group.  Where the group cannot be kept,
// the new group gets no more than everyone else, so no one gains access.
// Returns whether the group was kept.
bool TakeAccessRights(int fd, const struct stat& model) {
  struct stat made;
  if (fs::Fstat(fd, &made) != 0) RaiseFileError(errno);
  mode_t mode = model.st_mode & 0777;
  bool group_kept = made.st_gid == model.st_gid;
  if (made.st_uid != model.st_uid || !group_kept) {
    group_kept = fs::Fchown(fd, model.st_uid, model.st_gid) == 0;
    // Refused (EPERM, or EINVAL for an id the system cannot map): the caller
    // may still be allowed the group alone.
    if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    if (!group_kept && made.st_gid != model.st_gid) {
      group_kept = fs::Fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
      if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    }
    group_kept = group_kept || made.st_gid == model.st_gid;
    if (!group_kept) {
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & (mode & S_IRWXO) << 3);
    }
  }
  if ((made.st_mode & 07777) != mode && fs::Fchmod(fd, mode) != 0) RaiseFileError(errno);
  return group_kept;
}

}  // namespace

void CheckWriteTarget(const ResolvedName& name, Targets targets) {
  RaiseUnresolved(name);
  if (name.exists && S_ISDIR(name.status.st_mode)) RaiseError(kAccessDenied, EISDIR);
  const WritePlace& place = name.write;
  // Refused as the kernel's rules for protected links and files refuse.
  if (place.refused) RaiseError(kAccessDenied, EACCES);
  if (!place.exists) return;
  if (PlantedByAnother(FolderStatus(*place.folder), place.status)) {
    RaiseError(kAccessDenied, EACCES);
  }
  // A link to nothing is replaced by the new file; it has no rights to keep.
  if (S_ISLNK(place.status.st_mode)) return;
  if (S_ISDIR(place.status.st_mode)) RaiseError(kAccessDenied, EISDIR);
  if (!S_ISREG(place.status.st_mode)) {
    if (targets == Targets::kRegularOnly) RaiseError(kAccessDenied);
    return;
  }
  // A file the user may not write stays as it is.
  if (fs::AccessAt(place.folder->fd(), place.entry, W_OK) != 0) RaiseFileError(errno);
}

ReplacingWriter::ReplacingWriter() {
  buffer_.reserve(kWriteBufferSize);
}

ReplacingWriter::~ReplacingWriter() {
  Abandon();
  fs::CloseQuietly(replaced_fd_);
}

std::unique_ptr<ReplacingWriter> ReplacingWriter::Create(const ResolvedName& name,
                                                         const RightsModel* model,
                                                         Targets targets) {
  CheckWriteTarget(name, targets);
  const WritePlace& place = name.write;
  std::unique_ptr<ReplacingWriter> writer(new ReplacingWriter());
  writer->folder_ = place.folder;
  writer->entry_ = place.entry;
  writer->replaces_ = place.exists;
  const bool regular = place.exists && S_ISREG(place.status.st_mode);
  if (place.exists && !regular && !S_ISLNK(place.status.st_mode)) {
    writer->OpenDirectly(place);
  } else {
    writer->OpenTemporary(place, model);
  }
  return writer;
}

void ReplacingWriter::OpenDirectly(const WritePlace& place) {
  direct_ = true;
  // A FIFO is opened without waiting for a reader: with none the open fails
  // at once (ENXIO) instead of blocking for ever.
  const bool fifo = S_ISFIFO(place.status.st_mode);
  const int follow = place.through_link ? 0 : O_NOFOLLOW;
  fd_ = fs::OpenAt(folder_->fd(), entry_, O_WRONLY | follow | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
  if (fd_ < 0) RaiseError(errno == ENXIO ? kAccessDenied : FileErrorNumber(errno), errno);
  struct stat opened;
  if (fs::Fstat(fd_, &opened) != 0) RaiseFileError(errno);
  if (opened.st_dev != place.status.st_dev || opened.st_ino != place.status.st_ino) {
    RaiseError(kAccessDenied);  // swapped since it was looked at
  }
  if (fifo) {
    // From now on a write waits for the reader, as any writer of a pipe.
    const int flags = fs::Fcntl(fd_, F_GETFL, 0);
    if (flags < 0 || fs::Fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) RaiseFileError(errno);
  }
}

void ReplacingWriter::OpenTemporary(const WritePlace& place, const RightsModel* model) {
  // The rights of the file replaced, when no other model is given, read
  // before the new file is made: one descriptor at a time will do.
  const bool replaces_file = place.exists && S_ISREG(place.status.st_mode);
  RightsModel replaced;
  if (model == nullptr && replaces_file) {
    const int fd = fs::OpenAt(folder_->fd(), entry_, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) RaiseFileError(errno);
    replaced.status = place.status;
    try {
      replaced.attributes = ReadAttributes(fd);
    } catch (...) {
      fs::CloseQuietly(fd);
      throw;
    }
    fs::CloseQuietly(fd);
    model = &replaced;
  }
  // A file that takes another's rights is made private until it has them.
  const mode_t first_mode = model != nullptr ? 0600 : 0666;
  fd_ = fs::OpenAt(folder_->fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, first_mode);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    // No unnamed files on this file system: a hidden temporary, removed on an
    // interrupt (though not after SIGKILL).
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) RaiseFileError(errno);
    temporary_ = MakeTemporary(*folder_, entry_, true, slot_, [&](const std::string& entry) {
      fd_ = fs::OpenAt(folder_->fd(), entry, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, first_mode);
      return fd_ >= 0;
    });
    if (temporary_.empty()) RaiseFileError(errno);
  }
  if (model != nullptr) {
    const bool group_kept = TakeAccessRights(fd_, model->status);
    GiveAttributes(model->attributes, fd_, group_kept);
  }
  if (replaces_file) replaced_fd_ = fs::HoldQuietly(folder_->fd(), entry_);
}

void ReplacingWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void ReplacingWriter::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = fs::Write(fd_, bytes.data(), bytes.size());
    if (n < 0) FailOnSystemError(errno);
    if (n == 0) Fail(kDiskFull);  // nothing more fits
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void ReplacingWriter::Fail(int number, int cause) {
  failure_ = number;
  failure_cause_ = cause;
  Abandon();
  RaiseError(number, cause);
}

void ReplacingWriter::FailOnSystemError(int error) {
  Fail(FileErrorNumber(error), error);
}

void ReplacingWriter::Abandon() {
  // An unnamed file goes with its descriptor.
  fs::CloseQuietly(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    fs::UnlinkAtQuietly(folder_->fd(), temporary_);
    temporary_.clear();
  }
  ReleaseTemporary(slot_);
  slot_ = -1;
}

void ReplacingWriter::Finish() {
  if (failure_ != 0) RaiseError(failure_, failure_cause_);
  Flush();
  // Late failures of a disk (full, or failing) show here, while the old
  // content can still be kept.
  if (!direct_ && fs::Fsync(fd_) != 0) FailOnSystemError(errno);
}

void ReplacingWriter::Commit() {
  Finish();
  Place();
}

void ReplacingWriter::Place(const std::function<void()>& just_before) {
  if (failure_ != 0) RaiseError(failure_, failure_cause_);
  if (direct_) {
    if (just_before) just_before();
    CloseWritten();
    return;
  }
  {
    const StopSignalsBlocked blocked;
    if (just_before) just_before();
    // A name is given only now, and the rename follows at once: what a
    // SIGKILL, which cannot be held back, may leave is as small as can be.
    if (!NameAsNew()) {
      GiveHiddenName();
      RenameIntoPlace();
    }
    // The content was synchronised before: a close after the rename
    // has nothing left to report.
    fs::CloseQuietly(fd_);
    fd_ = -1;
  }
  // The replaced file's data go now, with the signals free again.
  fs::CloseQuietly(replaced_fd_);
  replaced_fd_ = -1;
  // The new file is in place; a failure to make its name last is still a
  // failure of the run.
  SyncFolder(*folder_);
}

void ReplacingWriter::CloseWritten() {
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && fs::Close(fd) != 0) FailOnSystemError(errno);
}

bool ReplacingWriter::NameAsNew() {
  if (!unnamed_ || replaces_) return false;
  if (fs::LinkDescriptor(fd_, folder_->fd(), entry_) != 0) {
    if (errno == EEXIST) return false;  // made meanwhile: replaced as any other
    FailOnSystemError(errno);
  }
  unnamed_ = false;
  return true;
}

void ReplacingWriter::GiveHiddenName() {
  if (!unnamed_) {
    // A hidden temporary from the start, on a file system without unnamed
    // files: closed before its rename, as any named file.
    CloseWritten();
    return;
  }
  temporary_ = MakeTemporary(*folder_, entry_, false, slot_, [&](const std::string& entry) {
    return fs::LinkDescriptor(fd_, folder_->fd(), entry) == 0;
  });
  if (temporary_.empty()) FailOnSystemError(errno);
  unnamed_ = false;
}

void ReplacingWriter::RenameIntoPlace() {
  if (fs::RenameAt(folder_->fd(), temporary_, folder_->fd(), entry_) != 0) {
    FailOnSystemError(errno);
  }
  // A rename between two names of one file leaves both: the target was
  // already this file, and the hidden name must go.
  fs::UnlinkAtQuietly(folder_->fd(), temporary_);
  temporary_.clear();
  ReleaseTemporary(slot_);
  slot_ = -1;
}

}  // namespace qm
